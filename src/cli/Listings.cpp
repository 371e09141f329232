/*
 * Writes the answers of the modes that convert nothing to Out, either as tab-separated text or as
 * one JSON object per line. ListProfiles pads the ids to the longest one so that the extension and
 * name columns line up. ProbeFiles loads the media libraries, then describes each file in request
 * order with the converter's probe. For each file it writes a summary line, then a line per audio
 * and subtitle track, all carrying the file's zero-based index. A file the probe cannot read sets
 * the exit status to NotAllDone, but the other files are still probed.
 */
#include "Listings.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ChoiceOptions.h"
#include "ExitStatus.h"
#include "FileMessage.h"
#include "FileRows.h"
#include "JsonLine.h"
#include "MediaConverter.h"
#include "ProgramFolder.h"
#include "ProfileTable.h"
#include "SourceDescription.h"

namespace {

void Write(const std::string &Text, std::FILE *Out)
{
    std::fwrite(Text.data(), 1, Text.size(), Out);
}

std::string ProbeLine(TOutputStyle Style, int Index, const TSourceDescription &Source)
{
    const TFileRow &row = Source.Row;
    if (Style == TOutputStyle::Json) {
        TJsonLine line;
        line.Text("event", "probe").Number("index", Index).Text("file", row.FileName);
        // An unreadable file gets its row's progress text as the status and the probe's message
        // with the repeated path taken off.
        if (!Source.Readable)
            return line.Text("status", row.Progress).Text("message", WithoutFileName(Source.Error, row.FileName)).Line();
        return line.Text("status", "OK")
            .Text("size", VideoSizeColumn(row))
            .Text("frame_rate", FrameRateColumn(row, "."))
            .Text("duration", DurationColumn(row))
            .Line();
    }
    if (!Source.Readable)
        return row.FileName + "\t" + row.Progress + "\t" + WithoutFileName(Source.Error, row.FileName) + "\n";
    // The command line writes its numbers with a decimal point, whatever the locale.
    return row.FileName + "\t" + VideoSizeColumn(row) + "\t" + FrameRateColumn(row, ".") + "\t" +
           DurationColumn(row) + "\n";
}

// Each audio and subtitle track under its file's line: "\taudio 1 eng \"English\" aac 2 ch
// default", numbered as --audio-tracks, --subtitle-tracks and --burn-subtitles take them.
std::string TrackLines(TOutputStyle Style, int Index, const TSourceDescription &Source)
{
    std::string lines;
    if (!Source.Readable)
        return lines;
    const TFileRow &row = Source.Row;
    // Audio tracks are listed before subtitle tracks; the pairs hold pointers to the row's two
    // lists.
    for (const auto &[kind, tracks] : {std::pair{"audio", &row.AudioTracks}, std::pair{"subtitle", &row.SubtitleTracks}})
        for (const TTrackLabel &track : *tracks) {
            if (Style != TOutputStyle::Json) {
                lines += std::string("\t") + kind + " " + TrackLabelText(track) + "\n";
                continue;
            }
            TJsonLine line;
            line.Text("event", "track").Number("index", Index).Text("file", row.FileName).Text("kind", kind);
            line.Number("number", track.Number).Text("language", track.Language).Text("title", track.Title);
            line.Text("codec", track.Codec);
            // Audio lines carry a channel count, and subtitle lines carry a pictures flag taken
            // from Bitmap instead.
            if (std::string_view(kind) == "audio")
                line.Number("channels", track.Channels);
            else
                line.Boolean("pictures", track.Bitmap);
            lines += line.Boolean("default", track.Default).Line();
        }
    return lines;
}

} // namespace

// Id, extension and display name in three columns: the id is what scripts are best
// written with, the name what the window shows.
void ListProfiles(TOutputStyle Style, std::FILE *Out)
{
    const std::vector<const TheAVCodec *> profiles = OfferedProfileRows();
    size_t idWidth = 0;
    for (const TheAVCodec *profile : profiles)
        idWidth = std::max(idWidth, profile->Id.size());
    for (const TheAVCodec *profile : profiles) {
        const std::string_view name = profile->DisplayName;
        const std::string id(profile->Id);
        const std::string extension(profile->Extension);
        // In text, the id is padded to the longest id plus two spaces and the extension to five
        // columns, so an extension of four bytes or more gets one space. Example: with ids up to 6
        // long, id "h264" gets 4 spaces and "mp4" 2.
        if (Style == TOutputStyle::Json)
            Write(TJsonLine()
                      .Text("id", id)
                      .Text("profile", name)
                      .Text("extension", extension)
                      .Boolean("audio_only", IsAudioOnlyProfile(*profile))
                      .Line(),
                  Out);
        else
            Write(id + std::string(idWidth + 2 - id.size(), ' ') + extension +
                      std::string(5 - std::min<size_t>(extension.size(), 4), ' ') + std::string(name) + "\n",
                  Out);
    }
}

int ProbeFiles(const TCliRequest &Request, std::FILE *Out)
{
    TMediaConverter converter;
    // Without the libraries nothing can be probed, so the mode ends with LibrariesMissing before
    // the header line is written.
    if (!converter.InitLibraries(MediaLibraryFolder())) {
        std::fprintf(stderr, "quillon-cli: %s\n", converter.LastErrorMessage().c_str());
        return exit_status::LibrariesMissing;
    }
    if (Request.Style != TOutputStyle::Json)
        Write("File\tVideo Size\tFrameRate\tDuration\n", Out);
    // Starts at AllDone and drops to NotAllDone once any file is unreadable; a later readable file
    // does not raise it back.
    int status = exit_status::AllDone;
    for (size_t i = 0; i < Request.Files.size(); ++i) {
        const TSourceDescription source = DescribeSource(converter.MediaProbe(), Request.Files[i]);
        if (!source.Readable)
            status = exit_status::NotAllDone;
        Write(ProbeLine(Request.Style, static_cast<int>(i), source), Out);
        Write(TrackLines(Request.Style, static_cast<int>(i), source), Out);
    }
    return status;
}
