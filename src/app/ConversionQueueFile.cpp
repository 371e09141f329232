#include "ConversionQueueFile.h"

#include <QCoreApplication>

#include <algorithm>
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "ConversionQueue.h"
#include "FileRowSettings.h"
#include "FileRows.h"
#include "ProfileTable.h"
#include "QtText.h"

namespace fs = std::filesystem;

namespace {

constexpr int QueueFileVersion = 1;
constexpr char StateFolderName[] = "quillon";
constexpr char QueueFileName[] = "queue.json";

// The states as the file names them.
struct TStateName {
    TRowState State;
    const char *Name;
};
constexpr TStateName StateNames[] = {
    {TRowState::Idle, "waiting"},   {TRowState::ProbeError, "error"}, {TRowState::Loading, "loading"},
    {TRowState::Running, "running"}, {TRowState::Done, "done"},       {TRowState::Fail, "fail"},
    {TRowState::Abort, "abort"},
};

const char *NameOf(TRowState State)
{
    for (const TStateName &entry : StateNames)
        if (entry.State == State)
            return entry.Name;
    return "waiting";
}

bool StateNamed(const QString &Name, TRowState &State)
{
    for (const TStateName &entry : StateNames)
        if (Name == QLatin1String(entry.Name)) {
            State = entry.State;
            return true;
        }
    return false;
}

std::string S(const QJsonValue &Value)
{
    return StdStringOf(Value.toString());
}

// A field of a record (a row, its settings, its trim or track choice) by its name in the file.
template <typename TRecord, typename TValue>
struct TNamedField {
    const char *Name;
    TValue TRecord::*Field;
};

// The row's text fields, by their names in the file.
using TTextField = TNamedField<TFileRow, std::string>;
constexpr TTextField TextFields[] = {
    {"message", &TFileRow::Message}, {"output_file", &TFileRow::OutputFile},
    {"output", &TFileRow::Output},   {"frames", &TFileRow::Frames},
};
// The probe's numbers are the row's own; the file also holds them as the list showed
// them ("video_size", "frame_rate", "duration"), which is all that lists written before
// the numbers were kept have, and all an older program reads.
constexpr char SizeText[] = "video_size";
constexpr char RateText[] = "frame_rate";
constexpr char DurationTextName[] = "duration";
using TSettingText = TNamedField<TRowSettings, std::string>;
constexpr TSettingText SettingTexts[] = {
    {"video_quality", &TRowSettings::VideoQuality},
    {"video_size", &TRowSettings::VideoSize},      {"frame_rate", &TRowSettings::FrameRate},
    {"audio_quality", &TRowSettings::AudioQuality}, {"channels", &TRowSettings::Channels},
    {"output_folder", &TRowSettings::OutputFolder},
};
using TSettingNumber = TNamedField<TRowSettings, int>;
constexpr TSettingNumber SettingNumbers[] = {
    {"letter_box", &TRowSettings::LetterBox},
    {"aspect_ratio", &TRowSettings::AspectRatio},
    {"volume", &TRowSettings::VolumePosition},
};

// The row's trim in milliseconds (-1: not cut there).
using TTrimField = TNamedField<TTrimRange, int64_t>;
constexpr TTrimField TrimFields[] = {
    {"trim_start_ms", &TTrimRange::StartMs},
    {"trim_end_ms", &TTrimRange::EndMs},
};
// The row's track choices in their command-line texts ("1,eng", "none"); absent: none.
using TTrackField = TNamedField<TTrackChoices, TTrackChoice>;
constexpr TTrackField TrackFields[] = {
    {"audio_tracks", &TTrackChoices::Audio},
    {"subtitle_tracks", &TTrackChoices::Subtitles},
};
constexpr char BurnField[] = "burn_subtitles";

// The profile by its id, and by its display name for programs that read only that (and
// for lists written before the id was kept, which have only the name).
constexpr char ProfileIdField[] = "profile_id";
constexpr char ProfileNameField[] = "profile";

QJsonObject SettingsObject(const TRowSettings &Settings)
{
    QJsonObject settings;
    settings[ProfileIdField] = QStringOf(Settings.Profile);
    settings[ProfileNameField] = QStringOf(ProfileDisplayName(Settings.Profile));
    for (const TSettingText &field : SettingTexts)
        settings[field.Name] = QStringOf(Settings.*field.Field);
    for (const TSettingNumber &field : SettingNumbers)
        settings[field.Name] = Settings.*field.Field;
    for (const TTrimField &field : TrimFields)
        if (Settings.Trim.*field.Field >= 0)
            settings[field.Name] = static_cast<double>(Settings.Trim.*field.Field);
    for (const TTrackField &field : TrackFields)
        if ((Settings.Tracks.*field.Field).Given())
            settings[field.Name] = QStringOf(TrackChoiceText(Settings.Tracks.*field.Field));
    if (Settings.Tracks.Burn)
        settings[BurnField] = QStringOf(PickText(*Settings.Tracks.Burn));
    return settings;
}

// A list written before these fields existed has none of them: the row then converts
// whole, with the profile's own tracks. A field that cannot be read is left unset too.
void ReadSettings(const QJsonObject &Object, TRowSettings &Settings)
{
    const std::string id = S(Object[ProfileIdField]);
    const std::string name = S(Object[ProfileNameField]);
    const TheAVCodec *profile = FindProfileById(id);
    if (!profile)
        profile = FindProfile(name);
    // A profile this program does not offer keeps its name: the row then converts with
    // the first-run profile, as before.
    Settings.Profile = profile && !profile->Id.empty() ? std::string(profile->Id) : (id.empty() ? name : id);
    for (const TSettingText &field : SettingTexts)
        Settings.*field.Field = S(Object[field.Name]);
    for (const TSettingNumber &field : SettingNumbers)
        if (Object[field.Name].isDouble())
            Settings.*field.Field = Object[field.Name].toInt();
    for (const TTrimField &field : TrimFields)
        if (Object[field.Name].isDouble() && Object[field.Name].toDouble() >= 0)
            Settings.Trim.*field.Field = static_cast<int64_t>(Object[field.Name].toDouble());
    std::string problem;
    for (const TTrackField &field : TrackFields)
        if (Object[field.Name].isString())
            if (const std::optional<TTrackChoice> choice = ParseTrackChoice(S(Object[field.Name]), problem))
                Settings.Tracks.*field.Field = *choice;
    if (Object[BurnField].isString())
        Settings.Tracks.Burn = ParseTrackPick(S(Object[BurnField]), problem);
}

QJsonObject RowObject(const TFileRow &Row)
{
    QJsonObject row;
    row["file"] = QStringOf(Row.FileName);
    row["checked"] = Row.Checked;
    row["state"] = QLatin1String(NameOf(Row.State));
    for (const TTextField &field : TextFields)
        row[field.Name] = QStringOf(Row.*field.Field);
    row[SizeText] = QStringOf(VideoSizeColumn(Row));
    row[RateText] = QStringOf(FrameRateColumn(Row, "."));
    row[DurationTextName] = QStringOf(DurationColumn(Row));
    row["duration_us"] = static_cast<qint64>(Row.DurationUs);
    row["bit_depth"] = Row.VideoBitDepth;
    row["width"] = Row.Width;
    row["height"] = Row.Height;
    row["rate_num"] = Row.FrameRate.Num;
    row["rate_den"] = Row.FrameRate.Den;
    // Pictures a second, for programs that read only this.
    row["fps"] = Row.FrameRate.Num > 0 && Row.FrameRate.Den > 0
                     ? static_cast<double>(Row.FrameRate.Num) / Row.FrameRate.Den : 0.0;
    row["settings"] = SettingsObject(Row.Settings);
    return row;
}

// "01:02:05" as microseconds; -1 for "Unknown" or anything else.
int64_t DurationOfText(const std::string &Text)
{
    int hours = 0, minutes = 0, seconds = 0;
    char end = 0;
    if (std::sscanf(Text.c_str(), "%d:%d:%d%c", &hours, &minutes, &seconds, &end) != 3 || hours < 0 ||
        minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
        return -1;
    return ((int64_t{hours} * 60 + minutes) * 60 + seconds) * 1000000;
}

// The probe's numbers of a stored row: as written, or for a list written before they were
// kept, read back from the texts the list showed (the rate with the point of the locale
// it ran under).
void ReadProbeNumbers(const QJsonObject &Object, TFileRow &Row)
{
    TFrameSize size;
    if (Object["width"].isDouble() && Object["height"].isDouble())
        size = {Object["width"].toInt(0), Object["height"].toInt(0)};
    else
        ReadFrameSize(S(Object[SizeText]), size);
    Row.Width = std::max(size.Width, 0);
    Row.Height = std::max(size.Height, 0);
    Row.DurationUs = Object["duration_us"].isDouble() ? Object["duration_us"].toInteger(-1)
                                                      : DurationOfText(S(Object[DurationTextName]));
    Row.DurationUs = std::max<int64_t>(Row.DurationUs, -1);
    TFrameRate rate{Object["rate_num"].toInt(0), Object["rate_den"].toInt(0)};
    if (rate.Num <= 0 || rate.Den <= 0) {
        std::string text = S(Object[RateText]);
        std::replace(text.begin(), text.end(), ',', '.');
        if (!ReadFrameRate(text, rate))
            rate = TFrameRate{};
    }
    Row.FrameRate = rate;
}

// False when the object is not a row this program wrote.
bool ReadRow(const QJsonValue &Value, TFileRow &Row)
{
    if (!Value.isObject())
        return false;
    const QJsonObject row = Value.toObject();
    if (!row["file"].isString() || row["file"].toString().isEmpty() || !StateNamed(row["state"].toString(), Row.State))
        return false;
    Row.FileName = S(row["file"]);
    Row.Checked = row["checked"].toBool(true);
    for (const TTextField &field : TextFields)
        Row.*field.Field = S(row[field.Name]);
    Row.VideoBitDepth = row["bit_depth"].toInt(0);
    ReadProbeNumbers(row, Row);
    ReadSettings(row["settings"].toObject(), Row.Settings);
    if (Row.State == TRowState::ProbeError)
        Row.Progress = row_text::ProbeError;
    else
        Row.Progress = OutcomeText(Row.State);
    return true;
}

// The row was converting when the program ended: it waits again, and the output it was
// writing goes (it has no valid end); never the source.
void RecoverInterrupted(TFileRow &Row)
{
    const std::string partial = Row.OutputFile;
    if (!partial.empty() && ComparablePath(partial) != ComparablePath(Row.FileName)) {
        std::error_code error;
        fs::remove(partial, error);
    }
    Row.State = TRowState::Idle;
    Row.Progress.clear();
    Row.Frames.clear();
    Row.OutputFile.clear();
    Row.Message = std::string(InterruptedMessage);
}

std::string DamagedName(const std::string &Path)
{
    return Path + ".damaged-" +
           StdStringOf(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

TQueueRestore Damaged(const std::string &Path, const std::string &Why)
{
    TQueueRestore restore;
    std::string aside = DamagedName(Path);
    std::error_code error;
    fs::rename(Path, aside, error);
    if (error)
        aside.clear();
    restore.KeptAside = aside;
    const QString why = QStringOf(Why);
    restore.Problem = StdStringOf(aside.empty() ? QCoreApplication::translate("ConversionQueueFile",
                                                                   "The list of files kept from the last run could not "
                                                                   "be read (%1); it was left where it is. The list "
                                                                   "starts empty.")
                                           .arg(why)
                                     : QCoreApplication::translate("ConversionQueueFile",
                                                                   "The list of files kept from the last run could not "
                                                                   "be read (%1); it was kept as \"%2\". The list "
                                                                   "starts empty.")
                                           .arg(why, QStringOf(aside)));
    return restore;
}

} // namespace

std::string StateFolder()
{
    const char *state = std::getenv("XDG_STATE_HOME");
    if (state && *state == '/')
        return std::string(state) + "/" + StateFolderName;
    const char *home = std::getenv("HOME");
    const std::string homeFolder = home && *home ? std::string(home) : StdStringOf(QDir::homePath());
    return homeFolder + "/.local/state/" + StateFolderName;
}

std::string QueueFilePath()
{
    return StateFolder() + "/" + QueueFileName;
}

bool SaveQueueFile(const std::string &Path, const std::vector<TFileRow> &Rows, const std::vector<TWatchOrder> &Watches,
                   std::string &Error)
{
    std::error_code made;
    fs::create_directories(fs::path(Path).parent_path(), made);
    QJsonArray rows;
    for (const TFileRow &row : Rows)
        rows.append(RowObject(row));
    QJsonObject queue;
    queue["version"] = QueueFileVersion;
    queue["rows"] = rows;
    QJsonArray watches;
    for (const TWatchOrder &watch : Watches)
        watches.append(QJsonObject{{"folder", QStringOf(watch.Folder)}, {"settings", SettingsObject(watch.Settings)}});
    queue["watches"] = watches;
    QSaveFile file(QStringOf(Path));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(queue).toJson(QJsonDocument::Compact)) < 0 ||
        !file.commit()) {
        Error = StdStringOf(file.errorString());
        return false;
    }
    return true;
}

TQueueRestore LoadQueueFile(const std::string &Path)
{
    TQueueRestore restore;
    QFile file(QStringOf(Path));
    if (!file.exists())
        return restore;
    if (!file.open(QIODevice::ReadOnly))
        return Damaged(Path, StdStringOf(file.errorString()));
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
    file.close();
    if (parse.error != QJsonParseError::NoError)
        return Damaged(Path, StdStringOf(parse.errorString()));
    const QJsonObject queue = document.object();
    if (!document.isObject() || queue["version"].toInt() != QueueFileVersion || !queue["rows"].isArray())
        return Damaged(Path, "not a list this version writes");
    for (const QJsonValue &value : queue["rows"].toArray()) {
        TFileRow row;
        if (!ReadRow(value, row))
            return Damaged(Path, "a row without its file or state");
        if (IsBusy(row))
            RecoverInterrupted(row);
        restore.Rows.push_back(std::move(row));
    }
    for (const QJsonValue &value : queue["watches"].toArray()) {
        TWatchOrder watch;
        watch.Folder = S(value.toObject()["folder"]);
        ReadSettings(value.toObject()["settings"].toObject(), watch.Settings);
        if (!watch.Folder.empty())
            restore.Watches.push_back(std::move(watch));
    }
    return restore;
}
