// Outputs that keep their tracks: one output stream for every audio and subtitle stream
// of the inputs (not only the first of each kind), each taking its own source stream,
// with the source's language and title.
#include <cstring>
#include <fstream>
#include <vector>

#include "EngineText.h"
#include "Mp4Boxes.h"
#include "Mp4TrackFlags.h"
#include "Mp4TrackTitles.h"
#include "RunRecords.h"
#include "StreamKinds.h"
#include "TrackLabels.h"

using engine_text::Printf;

namespace {

// The MP4/QuickTime muxers: they show a track's name from its handler description rather
// than a title tag, and enable the first track of a kind that has none marked default.
const char *const Mp4FamilyMuxers[] = {"mp4", "mov", "ipod", "3gp", "3g2", "psp", "ismv"};

bool IsMp4Family(const AVOutputFormat *Format)
{
    for (const char *name : Mp4FamilyMuxers)
        if (std::strcmp(Format->name, name) == 0)
            return true;
    return false;
}

// The settings a stream's creation consumes, kept so that every track of a kind gets them.
class TKeptCodecName {
public:
    explicit TKeptCodecName(char *&Setting) : Setting(Setting), Name(Setting) { Setting = nullptr; }
    ~TKeptCodecName() { ff.av_freep(&Name); }
    TKeptCodecName(const TKeptCodecName &) = delete;
    TKeptCodecName &operator=(const TKeptCodecName &) = delete;
    // Puts a fresh copy back into the setting for the next stream to consume.
    void Restore()
    {
        ff.av_freep(&Setting);
        Setting = Name ? ff.av_strdup(Name) : nullptr;
        if (Name && !Setting)
            throw TranscodeException("av_strdup fail");
    }

private:
    char *&Setting;
    char *Name;
};

} // namespace

void TCustomTranscoder::NewAudioTracks(AVFormatContext *Output)
{
    // Audio tracks take the audio codec-name setting and audio copy flag, which NewTracks restores
    // before each stream so that every audio track is made with the same settings.
    NewTracks(Output, AVMEDIA_TYPE_AUDIO, AudioCodecName, AudioStreamCopy, &TCustomTranscoder::NewAudioStream);
}

void TCustomTranscoder::NewSubtitleTracks(AVFormatContext *Output)
{
    // Subtitle tracks go through the same per-track creation as audio, using the subtitle
    // codec-name setting and copy flag.
    NewTracks(Output, AVMEDIA_TYPE_SUBTITLE, SubtitleCodecName, SubtitleStreamCopy,
              &TCustomTranscoder::NewSubtitleStream);
    // LeaveOutSubtitles runs only after every subtitle track has been made and recorded by
    // NewTracks.
    LeaveOutSubtitles();
}

// Makes one output stream per chosen source track of Kind, in the order ChosenTracks returns them,
// and records each new stream's source in TrackSources. Create must append exactly one stream to
// Output, because the source is recorded at the last stream index.
void TCustomTranscoder::NewTracks(AVFormatContext *Output, AVMediaType Kind, char *&CodecName, int32_t &StreamCopy,
                                  void (TCustomTranscoder::*Create)(AVFormatContext *))
{
    const std::vector<TChosenTrack> sources = ChosenTracks(Kind);
    // With no track chosen, one stream is still made, but only when the user gave no track choice
    // and no subtitle is burnt in. That stream gets no TrackSources entry here.
    if (sources.empty()) {
        const TTrackChoice &choice = Kind == AVMEDIA_TYPE_AUDIO ? AudioTracks : SubtitleTracks;
        if (!choice.Given() && !BurnSubtitle)
            (this->*Create)(Output);
        return;
    }
    const int fileIndex = OutputFileIndexOf(Output);
    // The codec name is taken out of the setting once. Each pass then puts a fresh copy back,
    // because creating a stream consumes the setting.
    TKeptCodecName codecName(CodecName);
    const int32_t copy = StreamCopy;
    for (const TChosenTrack &source : sources) {
        codecName.Restore();
        // The copy flag is also reset to its value from before the first creation, so a change
        // made while creating one track does not carry into the next.
        StreamCopy = copy;
        // The fit is judged with the settings the stream would be made with.
        if (Kind == AVMEDIA_TYPE_SUBTITLE &&
            !SubtitleFits(Output, source.File, InputFiles[source.File]->streams[source.Stream]))
            continue;
        // Tracks past the cap are logged and skipped rather than ending the loop, so every
        // left-out track is reported.
        if (Output->nb_streams >= MaxStreams) {
            Log(1, Printf("Input stream #%d.%d left out: the output holds %d streams at most", source.File,
                          source.Stream, MaxStreams));
            continue;
        }
        (this->*Create)(Output);
        // The new stream is the last one in Output. Its input file and stream pair is stored by
        // output file and stream index, where KeptTrackSource later reads it back.
        TrackSources[fileIndex][Output->nb_streams - 1] = TTrackSource{source.File, source.Stream};
    }
}

// Lists every track of Kind across all inputs and matches the user's audio or subtitle choice
// against their labels; the first input's URL goes to the matcher for its messages. Match numbers
// are 1-based positions in that list: numbers {2, 3} pick tracks[1] and tracks[2].
std::vector<TCustomTranscoder::TChosenTrack> TCustomTranscoder::ChosenTracks(AVMediaType Kind) const
{
    const std::vector<TSourceTrack> tracks = SourceTracks(InputFiles, InputFileCount, Kind, MaxStreams);
    const bool audio = Kind == AVMEDIA_TYPE_AUDIO;
    // With no inputs, an empty name is passed.
    const std::string file = InputFileCount > 0 ? InputFiles[0]->url : "";
    const TTrackMatch match = MatchTracks(audio ? AudioTracks : SubtitleTracks, LabelsOf(tracks),
                                          audio ? "audio" : "subtitle", file);
    if (!match.Problem.empty())
        throw TranscodeException(match.Problem);
    // A subtitle that is burnt into the picture is dropped from the chosen list, so it is not also
    // kept as a track.
    const std::optional<TChosenTrack> burnt = audio ? std::nullopt : BurntTrack();
    std::vector<TChosenTrack> chosen;
    for (int number : match.Numbers) {
        const TSourceTrack &track = tracks[static_cast<size_t>(number - 1)];
        if (!burnt || burnt->File != track.File || burnt->Stream != track.Stream)
            chosen.push_back({track.File, track.Stream});
    }
    return chosen;
}

// Resolves the burn-in choice against the same subtitle list ChosenTracks uses, so the two agree
// on which track is which. Only the first match number is used.
std::optional<TCustomTranscoder::TChosenTrack> TCustomTranscoder::BurntTrack() const
{
    if (!BurnSubtitle)
        return std::nullopt;
    const std::vector<TSourceTrack> tracks = SourceTracks(InputFiles, InputFileCount, AVMEDIA_TYPE_SUBTITLE, MaxStreams);
    const TTrackMatch match =
        MatchTrack(*BurnSubtitle, LabelsOf(tracks), "subtitle", InputFileCount > 0 ? InputFiles[0]->url : "");
    if (!match.Problem.empty())
        throw TranscodeException("Cannot burn in the subtitles: " + match.Problem);
    const TSourceTrack &track = tracks[static_cast<size_t>(match.Numbers.front() - 1)];
    return TChosenTrack{track.File, track.Stream};
}

// Creates one stream and ties it to the first chosen track, if there is one. Any later tracks in
// Chosen are not used here.
void TCustomTranscoder::NewChosenStream(AVFormatContext *Output, const std::vector<TChosenTrack> &Chosen,
                                        void (TCustomTranscoder::*Create)(AVFormatContext *))
{
    (this->*Create)(Output);
    if (!Chosen.empty())
        TrackSources[OutputFileIndexOf(Output)][Output->nb_streams - 1] = TTrackSource{Chosen[0].File, Chosen[0].Stream};
}

// Turns the pair recorded by NewTracks into an index in Run->InputStreams, computed as StreamBase
// plus Stream. For example, file 1 with StreamBase 3 and stream 2 gives 5. It returns -1 when
// there is no run, when an index is out of range, or when the recorded file is not among the run's
// files. It also returns -1 when the recorded stream lies past the streams the run counted for
// that file.
int TCustomTranscoder::KeptTrackSource(int OutputFile, int OutputStream) const
{
    if (!Run || OutputFile < 0 || OutputFile >= MaxFiles || OutputStream < 0 || OutputStream >= MaxStreams)
        return -1;
    const TTrackSource &source = TrackSources[OutputFile][OutputStream];
    if (source.File < 0 || source.File >= static_cast<int>(Run->Files.size()) ||
        source.Stream >= Run->Files[source.File].StreamCount)
        return -1;
    return Run->Files[source.File].StreamBase + source.Stream;
}

// Copies the source title only when the source has one and the output stream has none, so a title
// set for the output wins. MP4-family outputs also get it as handler_name, which those muxers show
// as the track's name.
void TCustomTranscoder::CopyTrackTags(OutputStream &Ost, const InputStream &Ist)
{
    const AVDictionaryEntry *title = ff.av_dict_get(Ist.Stream->metadata, "title", nullptr, 0);
    if (!title || ff.av_dict_get(Ost.Stream->metadata, "title", nullptr, 0))
        return;
    ff.av_dict_set(&Ost.Stream->metadata, "title", title->value, 0);
    if (IsMp4Family(OutputFiles[Ost.FileIndex]->oformat))
        ff.av_dict_set(&Ost.Stream->metadata, "handler_name", title->value, 0);
}

void TCustomTranscoder::CheckCopiedCodec(const OutputStream &Ost) const
{
    const AVOutputFormat *format = OutputFiles[Ost.FileIndex]->oformat;
    const AVCodecID codec = Ost.Stream->codecpar->codec_id;
    // avformat_query_codec returns 1 when the format can hold the codec, 0 when it cannot, and a
    // negative value when it does not know. Only a definite 0 stops the copy.
    if (ff.avformat_query_codec(format, codec, FF_COMPLIANCE_NORMAL) != 0)
        return;
    const InputStream &source = *Run->InputStreams[Ost.SourceIndex];
    throw TranscodeException(Printf("The %s format cannot hold %s (input stream #%d.%d): it cannot be copied there",
                                    format->name, ff.avcodec_get_name(codec), source.FileIndex, source.Index));
}

// For each output file, the first video stream and the first audio stream are marked default when
// no stream of that kind already is. The kind comes from the encoder context. Subtitles are left
// as they are, so FinishMp4Tracks switches off every subtitle not marked default.
void TCustomTranscoder::MarkDefaultTracks()
{
    for (int i = 0; i < OutputFileCount; ++i)
        for (AVMediaType kind : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO}) {
            AVStream *first = nullptr;
            bool marked = false;
            for (auto &ost : Run->OutputStreams) {
                if (ost->FileIndex != i || ost->Encoder->codec_type != kind)
                    continue;
                if (!first)
                    first = ost->Stream;
                marked = marked || (ost->Stream->disposition & AV_DISPOSITION_DEFAULT);
            }
            if (first && !marked)
                first->disposition |= AV_DISPOSITION_DEFAULT;
        }
}

// Runs after the output files are closed. It reopens each local MP4-family output and rewrites its
// movie box to disable non-default subtitle tracks and add track titles for players. Every failure
// is only logged, so a finished file is never lost over these touches.
void TCustomTranscoder::FinishMp4Tracks()
{
    for (int i = 0; i < OutputFileCount; ++i) {
        const AVFormatContext *output = OutputFiles[i];
        if (!IsMp4Family(output->oformat) || !OutputFileStates[i].LocalFile)
            continue;
        // The muxer numbers the tracks of the streams from 1, in the streams' order.
        std::vector<uint32_t> switchedOff;
        // Stream j becomes track j + 1. For example, a non-default subtitle at stream index 2
        // disables track 3.
        for (unsigned j = 0; j < output->nb_streams; ++j) {
            const AVStream *stream = output->streams[j];
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE && !(stream->disposition & AV_DISPOSITION_DEFAULT))
                switchedOff.push_back(j + 1);
        }
        std::fstream file;
        mp4_boxes::TMovieBox movie;
        if (const std::string failure = mp4_boxes::OpenMovieBox(output->url, file, movie); !failure.empty()) {
            Log(elInfo, "Switched-off subtitles may show and some players may show no track titles: " + failure);
            continue;
        }
        const bool flagsChanged = mp4_track_flags::DisableTracks(movie.Bytes, switchedOff);
        // The AddPlayerTitles call sets grown to how many bytes the movie box gained.
        uint64_t grown = 0;
        if (const std::string failure = mp4_track_titles::AddPlayerTitles(movie, grown); !failure.empty())
            Log(elInfo, "Some players may show no track titles: " + failure);
        // The box is written back only when flags changed or titles were added.
        if (!flagsChanged && grown == 0)
            continue;
        if (const std::string failure = mp4_boxes::WriteMovieBox(file, output->url, movie, grown); !failure.empty())
            Log(elInfo, "Switched-off subtitles may show and some players may show no track titles: " + failure);
    }
}
