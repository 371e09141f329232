// Opening input files: probing, one decoder context per stream, and the option state that
// the output set-up inherits from the source.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "EngineText.h"
#include "MediaLimits.h"
#include "StreamKinds.h"
#include "Transcoder.h"

using engine_text::Printf;

namespace {

std::string FormatRational(AVRational Rate)
{
    return std::to_string(Rate.num) + "/" + std::to_string(Rate.den);
}

// True when Extension (lower case, with its dot) is a leading part of ".rmvb".
bool IsRealMediaExtension(const std::string &FileName)
{
    // Only a dot after the last slash starts an extension, so a dot in a folder name is not taken
    // for one.
    size_t dot = FileName.find_last_of('.');
    size_t slash = FileName.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string extension = FileName.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    // This matches when the lower-cased extension is a prefix of ".rmvb", so "a.RM", ".rmvb" and
    // ".r" all match, while ".rmvbx" does not because it is longer.
    return std::string(".rmvb").compare(0, extension.size(), extension) == 0;
}

} // namespace

// These options apply only to the input that follows them, so they are cleared after each open,
// whether it succeeded or failed; av_freep also sets the name pointers to null.
void TCustomTranscoder::ResetPerInputSettings()
{
    InputFormat = nullptr;
    OutputFormat = nullptr;
    VideoChannel = 0;
    RateEmu = 0;
    ff.av_freep(&VideoCodecName);
    ff.av_freep(&AudioCodecName);
    ff.av_freep(&SubtitleCodecName);
}

// Records Message as LastError and undoes a partial open. A context that avformat_open_input has
// opened (iformat set) needs avformat_close_input, while one that was only allocated needs
// avformat_free_context. It returns false so that callers can return its result directly.
bool TCustomTranscoder::FailInputOpen(AVFormatContext *&Context, const std::string &Message)
{
    LastError = Message;
    if (Context && Context->iformat)
        ff.avformat_close_input(&Context);
    else if (Context)
        ff.avformat_free_context(Context);
    Context = nullptr;
    for (AVCodecContext *&codec : InputCodecs[InputFileCount < MaxFiles ? InputFileCount : 0])
        ff.avcodec_free_context(&codec);
    ResetPerInputSettings();
    return false;
}

// The stream's frame rate as the demuxer guessed it, unless damage made it nonsense (0, one
// picture in hours, a million a second): then its measured average, else none, so that
// the output's rate (the profile's, or 25) is used.
AVRational TCustomTranscoder::PlausibleFrameRate(const AVStream *Stream)
{
    const AVRational guessed = Stream->r_frame_rate;
    if (media_limits::PlausibleFrameRate(guessed))
        return guessed;
    const AVRational average = Stream->avg_frame_rate;
    const bool useAverage = media_limits::PlausibleFrameRate(average);
    std::string replacement = useAverage ? Printf("its average %d/%d", average.num, average.den)
                                         : std::string("the output's frame rate");
    // InputFileCount is the number of the file being opened, because it is only increased once the
    // open succeeds.
    Log(elInfo, Printf("Input stream #%d.%d: frame rate %d/%d is not plausible, using %s", InputFileCount, Stream->index,
                  guessed.num, guessed.den, replacement.c_str()));
    return useAverage ? average : AVRational{0, 0};
}

void TCustomTranscoder::ConfigureVideoInput(AVStream *Stream, AVCodecContext *Decoder, const std::string &FileName)
{
    AVCodecParameters *par = Stream->codecpar;
    // When the demuxer reports no pixel format for a file whose name looks like RealMedia, YUV
    // 4:2:0 is set on both the parameters and the decoder, so that the later set-up has a format
    // to work from.
    if (par->format == AV_PIX_FMT_NONE && IsRealMediaExtension(FileName)) {
        par->format = AV_PIX_FMT_YUV420P;
        Decoder->pix_fmt = AV_PIX_FMT_YUV420P;
    }
    RecordVideoSource(Stream, par);
    NoteSourceTurn(Stream);
    // VideoDisable drops every packet of the stream; otherwise a nonzero VideoDiscard is used as
    // the discard level.
    if (VideoDisable)
        Stream->discard = AVDISCARD_ALL;
    else if (VideoDiscard)
        Stream->discard = static_cast<AVDiscard>(VideoDiscard);
}

void TCustomTranscoder::ConfigureInputStreams(int FileIndex, const std::string &FileName)
{
    AVFormatContext *context = InputFiles[FileIndex];
    // Streams past MaxStreams get no decoder context and no configuration.
    unsigned count = std::min<unsigned>(context->nb_streams, MaxStreams);
    for (unsigned i = 0; i < count; ++i) {
        AVStream *stream = context->streams[i];
        AVCodecParameters *par = stream->codecpar;
        const AVCodec *decoder = ff.avcodec_find_decoder(par->codec_id);
        // The context is allocated even when no decoder was found. If allocation fails, the
        // exception reaches OpenInputFile, which restores Source and closes the file.
        AVCodecContext *codec = ff.avcodec_alloc_context3(decoder);
        if (!codec)
            throw TranscodeException("av_mallocz fail");
        InputCodecs[FileIndex][i] = codec;
        ff.avcodec_parameters_to_context(codec, par);
        codec->pkt_timebase = stream->time_base;
        UseDecoderThreads(codec);
        switch (SourceKind(stream)) {
        case AVMEDIA_TYPE_AUDIO:
            Library.ApplyTo(codec, AVMEDIA_TYPE_AUDIO, AV_OPT_FLAG_DECODING_PARAM | AV_OPT_FLAG_AUDIO_PARAM);
            RecordAudioSource(par);
            if (AudioDisable)
                stream->discard = AVDISCARD_ALL;
            break;
        case AVMEDIA_TYPE_VIDEO:
            Library.ApplyTo(codec, AVMEDIA_TYPE_VIDEO, AV_OPT_FLAG_DECODING_PARAM | AV_OPT_FLAG_VIDEO_PARAM);
            ConfigureVideoInput(stream, codec, FileName);
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            if (SubtitleDisable)
                stream->discard = AVDISCARD_ALL;
            break;
        case AVMEDIA_TYPE_DATA:
        case AVMEDIA_TYPE_ATTACHMENT:
        case AVMEDIA_TYPE_UNKNOWN:
            break;
        default:
            // Any other media type value stops the open with an exception.
            throw TranscodeException("invalid codec_type");
        }
    }
}

bool TCustomTranscoder::OpenInputFile(const std::string &FileName)
{
    AVFormatContext *context = nullptr;
    if (InputFileCount >= MaxFiles)
        return FailInputOpen(context, "Too many input files");
    context = ff.avformat_alloc_context();
    if (!context)
        return FailInputOpen(context, MediaErrorText(FileName, AVERROR(ENOMEM)));

    // Parameters for demuxers that cannot find them in the file (raw streams, devices).
    AVDictionary *demuxerOptions = nullptr;
    // Each option is set only when it was given, so that a file that stores its own parameters
    // keeps them.
    if (FrameRate.num > 0 && FrameRate.den > 0)
        ff.av_dict_set(&demuxerOptions, "framerate", FormatRational(FrameRate).c_str(), 0);
    if (AudioSampleRate > 0)
        ff.av_dict_set(&demuxerOptions, "sample_rate", std::to_string(AudioSampleRate).c_str(), 0);
    if (AudioChannels > 0)
        ff.av_dict_set(&demuxerOptions, "channels", std::to_string(AudioChannels).c_str(), 0);
    // The size includes the padding: 640x480 with 8 pixels of padding on the left and on the right
    // asks for 656x480.
    int width = FrameWidth + FramePadLeft + FramePadRight, height = FrameHeight + FramePadTop + FramePadBottom;
    if (width > 0 && height > 0)
        ff.av_dict_set(&demuxerOptions, "video_size", (std::to_string(width) + "x" + std::to_string(height)).c_str(), 0);
    if (FramePixelFormat >= 0)
        if (const char *name = ff.av_get_pix_fmt_name(static_cast<AVPixelFormat>(FramePixelFormat)))
            ff.av_dict_set(&demuxerOptions, "pixel_format", name, 0);
    if (VideoChannel)
        ff.av_dict_set(&demuxerOptions, "channel", std::to_string(VideoChannel).c_str(), 0);
    if (VideoStandard)
        ff.av_dict_set(&demuxerOptions, "standard", VideoStandard, 0);

    AVCodecID videoId = AV_CODEC_ID_NONE, audioId = AV_CODEC_ID_NONE, subtitleId = AV_CODEC_ID_NONE;
    try {
        videoId = NamedCodecId(VideoCodecName, AVMEDIA_TYPE_VIDEO, false);
        audioId = NamedCodecId(AudioCodecName, AVMEDIA_TYPE_AUDIO, false);
        subtitleId = NamedCodecId(SubtitleCodecName, AVMEDIA_TYPE_SUBTITLE, false);
    } catch (const TranscodeException &error) {
        ff.av_dict_free(&demuxerOptions);
        return FailInputOpen(context, error.what());
    }
    // An image sequence with no named video codec is decoded as PGMYUV.
    if (UsingImage2 && videoId == AV_CODEC_ID_NONE)
        videoId = AV_CODEC_ID_PGMYUV;
    Library.ApplyTo(context, AV_OPT_FLAG_DECODING_PARAM);
    context->video_codec_id = videoId;
    context->audio_codec_id = audioId;
    context->subtitle_codec_id = subtitleId;

    // On failure avformat_open_input frees the context and sets it to null, so FailInputOpen then
    // only resets the settings.
    int result = ff.avformat_open_input(&context, FileName.c_str(), InputFormat, &demuxerOptions);
    ff.av_dict_free(&demuxerOptions);
    // A format given by the caller means the file was not a matter of recognition, so
    // OpenErrorText reports a header error rather than an unknown format.
    if (result < 0)
        return FailInputOpen(context, OpenErrorText(FileName, result, InputFormat != nullptr));

    // Only the program whose id was asked for is kept; every other program is discarded.
    if (OptProgramId)
        for (unsigned i = 0; i < context->nb_programs; ++i)
            if (context->programs[i]->id != OptProgramId)
                context->programs[i]->discard = AVDISCARD_ALL;

    {
        // Stream analysis is done while holding the shared codec lock, so it runs one at a time
        // with other holders of that lock.
        std::lock_guard<std::recursive_mutex> lock(CodecLock());
        result = ff.avformat_find_stream_info(context, nullptr);
    }
    // A file none of whose streams could be analysed cannot be converted, whatever the
    // log level (the media probe refuses it the same way).
    if (result < 0)
        return FailInputOpen(context, Printf("%s: could not find codec parameters", FileName.c_str()));

    // The requested start is offset by the file's own start time: a file that starts at 1.4 s with
    // StartTime at 10 s seeks to 11.4 s, landing on the key frame at or before it.
    int64_t startTimestamp = StartTime;
    if (context->start_time != AV_NOPTS_VALUE)
        startTimestamp += context->start_time;
    int index = InputFileCount;
    InputCutUs[index] = 0;
    if (StartTime != 0) {
        ff.av_seek_frame(context, -1, startTimestamp, AVSEEK_FLAG_BACKWARD);
        InputCutUs[index] = StartTime;
        // StartTime is cleared so that the next input does not inherit the cut.
        StartTime = 0;
    }

    InputFiles[index] = context;
    const TSourceValues openedBefore = Source;
    try {
        ConfigureInputStreams(index, FileName);
    } catch (...) {
        // The slot is emptied before FailInputOpen closes the context, so it never points at a
        // freed file; the exception is then passed on to the caller.
        Source = openedBefore;   // a file that could not be opened says nothing
        InputFiles[index] = nullptr;
        FailInputOpen(context, "");
        throw;
    }

    // TotalDuration is kept in milliseconds as the longest input seen so far: a duration of
    // 90500000 us becomes 90500.
    if (context->duration != AV_NOPTS_VALUE && context->duration / 1000 > TotalDuration)
        TotalDuration = static_cast<int32_t>(context->duration / 1000);
    // Without CopyTs the start timestamp is subtracted so that the output starts near zero: with
    // an offset of 0 and a start of 11.4 s, the offset becomes -11.4 s.
    InputTsOffsets[index] = CopyTs ? InputTsOffset : InputTsOffset - startTimestamp;
    InputRateEmu[index] = RateEmu != 0;
    if (Verbose >= elError)
        ff.av_dump_format(context, index, FileName.c_str(), 0);
    // The count rises only after the file is fully set up, so a failed open leaves the slot free
    // for the next attempt.
    InputFileCount++;
    ResetPerInputSettings();
    return true;
}
