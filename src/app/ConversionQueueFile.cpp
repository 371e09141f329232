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

#include <cstdlib>
#include <filesystem>

#include "ConversionQueue.h"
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
    return Value.toString().toStdString();
}

// A field of a record (a row, its settings, its trim or track choice) by its name in the file.
template <typename TRecord, typename TValue>
struct TNamedField {
    const char *Name;
    TValue TRecord::*Field;
};

// The row's text and number fields, by their names in the file.
using TTextField = TNamedField<TFileRow, std::string>;
constexpr TTextField TextFields[] = {
    {"message", &TFileRow::Message},       {"output_file", &TFileRow::OutputFile},
    {"video_size", &TFileRow::VideoSize},  {"frame_rate", &TFileRow::FrameRate},
    {"duration", &TFileRow::Duration},     {"output", &TFileRow::Output},
    {"frames", &TFileRow::Frames},
};
using TSettingText = TNamedField<TRowSettings, std::string>;
constexpr TSettingText SettingTexts[] = {
    {"profile", &TRowSettings::Profile},           {"video_quality", &TRowSettings::VideoQuality},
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

QJsonObject SettingsObject(const TRowSettings &Settings)
{
    QJsonObject settings;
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
    row["duration_us"] = static_cast<qint64>(Row.DurationUs);
    row["bit_depth"] = Row.VideoBitDepth;
    row["width"] = Row.Width;
    row["height"] = Row.Height;
    row["fps"] = Row.FramesPerSecond;
    row["settings"] = SettingsObject(Row.Settings);
    return row;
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
    Row.DurationUs = row["duration_us"].toInteger(-1);
    Row.VideoBitDepth = row["bit_depth"].toInt(0);
    Row.Width = std::max(row["width"].toInt(0), 0);
    Row.Height = std::max(row["height"].toInt(0), 0);
    Row.FramesPerSecond = std::max(row["fps"].toDouble(0), 0.0);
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
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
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
    const QString why = QString::fromStdString(Why);
    restore.Problem = (aside.empty() ? QCoreApplication::translate("ConversionQueueFile",
                                                                   "The list of files kept from the last run could not "
                                                                   "be read (%1); it was left where it is. The list "
                                                                   "starts empty.")
                                           .arg(why)
                                     : QCoreApplication::translate("ConversionQueueFile",
                                                                   "The list of files kept from the last run could not "
                                                                   "be read (%1); it was kept as \"%2\". The list "
                                                                   "starts empty.")
                                           .arg(why, QString::fromStdString(aside)))
                          .toStdString();
    return restore;
}

} // namespace

std::string StateFolder()
{
    const char *state = std::getenv("XDG_STATE_HOME");
    if (state && *state == '/')
        return std::string(state) + "/" + StateFolderName;
    const char *home = std::getenv("HOME");
    const std::string homeFolder = home && *home ? std::string(home) : QDir::homePath().toStdString();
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
        Error = file.errorString().toStdString();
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
        return Damaged(Path, file.errorString().toStdString());
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parse);
    file.close();
    if (parse.error != QJsonParseError::NoError)
        return Damaged(Path, parse.errorString().toStdString());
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
