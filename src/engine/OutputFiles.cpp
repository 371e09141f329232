// Opening output files and creating their video, audio and subtitle streams from the
// option state (which, after an input was opened, holds the source's values).
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "EncoderLimits.h"
#include "EngineText.h"
#include "PixelFormatChoice.h"
#include "StreamKinds.h"
#include "Transcoder.h"

using engine_text::Printf;

namespace {

// Muxers whose default video codec only carries an attached cover picture: a moving
// picture source must not become one still image per frame there.
const char *const CoverArtMuxers[] = {"mp3", "flac", "aiff"};

AVCodecID DefaultVideoCodec(const AVOutputFormat *Format)
{
    // This only affects OpenOutputFile's default wish for video; a named codec or stream copy
    // still adds a video stream.
    for (const char *name : CoverArtMuxers)
        if (std::strcmp(Format->name, name) == 0)
            return AV_CODEC_ID_NONE;
    return Format->video_codec;
}

// The encoder named by the user when the libraries have it under that name and it is not
// experimental; otherwise the libraries' preferred encoder for the codec.
const AVCodec *ChooseEncoder(const char *Name, AVCodecID Id)
{
    const AVCodec *named = Name ? ff.avcodec_find_encoder_by_name(Name) : nullptr;
    // The named encoder counts only if it encodes Id and is not experimental.
    if (named && named->id == Id && !(named->capabilities & AV_CODEC_CAP_EXPERIMENTAL))
        return named;
    const AVCodec *preferred = ff.avcodec_find_encoder(Id);
    // The libraries' default for Id comes next; the named encoder is the fallback only when there
    // is none. A null Name with no default gives null.
    return preferred ? preferred : named;
}

// A ratio as a fraction whose terms do not exceed 255.
AVRational SmallFraction(double Value)
{
    // The rounded exponent, at least zero, shrinks the denominator from 2^29 for large values, so
    // Value*denominator stays near 2^29. The tiny addend keeps log2 finite at zero.
    int exponent = std::max(0, static_cast<int>(std::lround(std::log2(std::fabs(Value) + 1e-20))));
    int64_t denominator = int64_t(1) << (29 - std::min(exponent, 29));
    AVRational result = {0, 1};
    // av_reduce finds the nearest fraction with terms up to 255. For 4/3, the numerator 715827883
    // over 2^29 reduces back to 4/3.
    ff.av_reduce(&result.num, &result.den, static_cast<int64_t>(Value * denominator + 0.5), denominator, 255);
    return result;
}

// Decoded audio reaches the encoders as signed 16-bit samples, so that format is kept
// wherever the encoder takes it.
AVSampleFormat SupportedSampleFormat(const AVCodec *Encoder)
{
    // With no encoder or no format list, S16 is assumed.
    if (!Encoder || !Encoder->sample_fmts)
        return AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat *format = Encoder->sample_fmts; *format != AV_SAMPLE_FMT_NONE; ++format)
        if (*format == AV_SAMPLE_FMT_S16)
            return *format;
    // An encoder without S16 gets its first listed format.
    return Encoder->sample_fmts[0];
}

uint16_t *CopyMatrix(const uint16_t *Matrix)
{
    // Each encoder context gets its own 64-entry copy, so it never shares the option's matrix,
    // which OptMatrix frees and replaces.
    auto *copy = static_cast<uint16_t *>(ff.av_malloc(64 * sizeof(uint16_t)));
    if (!copy)
        throw TranscodeException("av_mallocz fail");   // an encoder without its matrix is not what was asked
    std::memcpy(copy, Matrix, 64 * sizeof(uint16_t));
    return copy;
}

void SetLanguage(AVStream *Stream, std::string &Language)
{
    if (Language.empty())
        return;
    char code[4] = {};
    // The buffer holds three characters and the terminator, so "english" is stored as "eng".
    ff.av_strlcpy(code, Language.c_str(), sizeof code);
    ff.av_dict_set(&Stream->metadata, "language", code, 0);
    // Clearing the text makes a language apply to one stream only.
    Language.clear();
}

} // namespace

int TCustomTranscoder::OutputFileIndexOf(AVFormatContext *Output) const
{
    for (int i = 0; i < OutputFileCount; ++i)
        if (OutputFiles[i] == Output)
            return i;
    // OpenOutputFile registers a context only after its streams are made, so during stream
    // creation the new file's index is OutputFileCount.
    return OutputFileCount;   // the file being opened
}

void TCustomTranscoder::CheckInputStreamKinds(bool &HasVideo, bool &HasAudio, bool &HasSubtitle) const
{
    HasVideo = HasAudio = HasSubtitle = false;
    for (int i = 0; i < InputFileCount; ++i)
        for (unsigned j = 0; j < InputFiles[i]->nb_streams; ++j)
            switch (SourceKind(InputFiles[i]->streams[j])) {
            case AVMEDIA_TYPE_VIDEO: HasVideo = true; break;
            case AVMEDIA_TYPE_AUDIO: HasAudio = true; break;
            case AVMEDIA_TYPE_SUBTITLE: HasSubtitle = true; break;
            case AVMEDIA_TYPE_DATA:
            case AVMEDIA_TYPE_ATTACHMENT:
            case AVMEDIA_TYPE_UNKNOWN: break;
            // Any other kind throws; OpenOutputFile turns the exception into its failure message.
            default: throw TranscodeException("invalid codec_type of input file");
            }
}

// Writing over a source would destroy it before it is read.
bool TCustomTranscoder::OutputIsAnInput(const std::string &FileName, std::string &Message) const
{
    struct stat output;
    // A file that does not exist yet cannot be an input.
    if (stat(FileName.c_str(), &output) != 0)
        return false;
    for (int i = 0; i < InputFileCount; ++i) {
        struct stat input;
        // Matching device and inode also catches the same file reached by another path or a hard
        // link. Inputs without a url, or that cannot be stat-ed, are skipped.
        if (InputFiles[i] && InputFiles[i]->url && stat(InputFiles[i]->url, &input) == 0 &&
            input.st_dev == output.st_dev && input.st_ino == output.st_ino) {
            Message = Printf("Output file '%s' is the same file as an input file", FileName.c_str());
            return true;
        }
    }
    return false;
}

AVStream *TCustomTranscoder::AddOutputStream(AVFormatContext *Output, const AVCodec *Encoder, AVMediaType Kind,
                                             AVCodecContext *&Codec)
{
    int fileIndex = OutputFileIndexOf(Output);
    // A stream is made only while the file has fewer than MaxStreams streams and its index fits
    // the tables; otherwise Codec stays null and the exception below is raised.
    AVStream *stream = Output->nb_streams < MaxStreams && fileIndex < MaxFiles ? ff.avformat_new_stream(Output, nullptr) : nullptr;
    Codec = stream ? ff.avcodec_alloc_context3(Encoder) : nullptr;
    if (!Codec)
        throw TranscodeException("Could not alloc stream");
    // A context still held in this slot is freed before the new one is stored. The slot's copy
    // flag, quality and track source are reset so nothing carries over from an earlier stream at
    // the same position.
    ff.avcodec_free_context(&OutputCodecs[fileIndex][stream->index]);
    OutputCodecs[fileIndex][stream->index] = Codec;
    OutputStreamCopy[fileIndex][stream->index] = false;
    OutputStreamQuality[fileIndex][stream->index] = 0.0f;
    TrackSources[fileIndex][stream->index] = TTrackSource{};
    Codec->codec_type = Kind;
    UseEncoderThreads(Codec);
    return stream;
}

void TCustomTranscoder::ApplyRcOverride(AVCodecContext *Codec)
{
    if (!VideoRcOverrideString)
        return;
    // Groups are "start,end,q" separated by "/", e.g. "0,99,2/100,199,-150".
    const char *text = VideoRcOverrideString;
    int count = 0;
    while (text) {
        int values[3];
        for (int k = 0; k < 3; ++k) {
            char *end = nullptr;
            values[k] = static_cast<int>(std::strtol(text, &end, 10));
            // The first two numbers must each be followed by a character, which is skipped
            // whatever it is; a group that ends after two numbers is refused.
            if (k < 2 && (end == text || *end == '\0'))
                throw TranscodeException("error parsing rc_override");
            text = (k < 2) ? end + 1 : end;
        }
        // The array grows by one entry per group.
        auto *grown = static_cast<RcOverride *>(ff.av_realloc(Codec->rc_override, sizeof(RcOverride) * (count + 1)));
        if (!grown)
            throw TranscodeException("error parsing rc_override");
        Codec->rc_override = grown;
        RcOverride &entry = grown[count++];
        entry.start_frame = values[0];
        entry.end_frame = values[1];
        // A positive q is a fixed quantiser with factor 1. Zero or negative gives factor -q/100,
        // so "-150" gives qscale 0 and quality_factor 1.5.
        entry.qscale = values[2] > 0 ? values[2] : 0;
        entry.quality_factor = values[2] > 0 ? 1.0f : -values[2] / 100.0f;
        // Parsing continues after the next "/"; without one the loop ends.
        text = std::strchr(text, '/');
        if (text)
            ++text;
    }
    Codec->rc_override_count = count;
}

// The requested frame rate (25 when none), or the nearest the encoder takes.
AVRational TCustomTranscoder::SupportedFrameRate(const AVCodec *Encoder, int Strictness, AVRational Rate)
{
    const AVRational requested = Rate.num ? Rate : AVRational{25, 1};
    AVRational chosen;
    // When encoder_limits gives no choice, the requested rate stands unlogged.
    if (!encoder_limits::FrameRate(Encoder, Strictness, requested, chosen))
        return requested;
    // av_cmp_q compares exactly, so replacing 30000/1001 with 30/1 is logged.
    if (av_cmp_q(chosen, requested) != 0)
        Log(elInfo, Printf("Frame rate %.5g fps is not supported by %s, using %.5g fps", av_q2d(requested), Encoder->name,
                      av_q2d(chosen)));
    return chosen;
}

encoder_limits::FrameSize TCustomTranscoder::SupportedFrameSize(const AVCodec *Encoder,
                                                                encoder_limits::FrameSize Requested)
{
    const encoder_limits::FrameSize size = encoder_limits::VideoFrameSize(Encoder, Requested);
    if (!(size == Requested))
        Log(elInfo, Printf("Frame size %dx%d is not supported by %s, using %dx%d", Requested.Width, Requested.Height,
                      Encoder->name, size.Width, size.Height));
    return size;
}

int TCustomTranscoder::SupportedSampleRate(const AVCodec *Encoder, int Requested)
{
    const int rate = encoder_limits::SampleRate(Encoder, Requested);
    if (rate != Requested)
        Log(elInfo, Printf("Sample rate %d Hz is not supported by %s, using %d Hz", Requested, Encoder->name, rate));
    return rate;
}

int64_t TCustomTranscoder::SupportedAudioBitRate(const AVCodec *Encoder, int SampleRate, int Channels,
                                                 int64_t Requested)
{
    const int64_t bitRate = encoder_limits::AudioBitRate(Encoder, SampleRate, Channels, Requested);
    if (bitRate != Requested)
        Log(elInfo, Printf("Audio bit rate %lld bit/s is not supported by %s at %d Hz, using %lld bit/s",
                      static_cast<long long>(Requested), Encoder->name, SampleRate, static_cast<long long>(bitRate)));
    return bitRate;
}

void TCustomTranscoder::ApplyVideoEncoderSettings(AVFormatContext *Output, AVCodecContext *Codec, const AVCodec *Encoder)
{
    int fileIndex = OutputFileIndexOf(Output);
    // The stream AddOutputStream just made is the file's last one.
    int streamIndex = Output->nb_streams - 1;
    const TOutputPictureValues picture = OutputPictureValues();
    const AVRational rate = SupportedFrameRate(Encoder, Codec->strict_std_compliance, picture.FrameRate);
    // The time base is the inverse of the chosen rate: 25 fps gives 1/25.
    Codec->time_base = AVRational{rate.den, rate.num};
    Codec->framerate = rate;
    // Pads grow the requested size: 640x480 with 16 pixels left and right asks for 672x480.
    const encoder_limits::FrameSize requested{picture.Width + FramePadRight + FramePadLeft,
                                              picture.Height + FramePadTop + FramePadBottom};
    const encoder_limits::FrameSize size = SupportedFrameSize(Encoder, requested);
    Codec->width = size.Width;
    Codec->height = size.Height;
    // A size moved for the encoder keeps the picture's shape through its pixel aspect.
    const double aspect = picture.Aspect != 0.0f || size == requested
                              ? double(picture.Aspect) : double(requested.Width) / requested.Height;
    if (Codec->width > 0)
        Codec->sample_aspect_ratio = SmallFraction(aspect * Codec->height / Codec->width);
    Codec->pix_fmt = pixel_format_choice::OutputPixelFormat(Encoder, picture.PixelFormat, picture.PixelFormatAsked);
    if (IntraOnly)
        Codec->gop_size = 0;
    // A quantiser scale or SameQuality turns on fixed quality. global_quality is the scale times
    // FF_QP2LAMBDA and is also kept per stream in OutputStreamQuality.
    if (VideoQScale != 0.0f || SameQuality) {
        Codec->flags |= AV_CODEC_FLAG_QSCALE;
        OutputStreamQuality[fileIndex][streamIndex] = FF_QP2LAMBDA * VideoQScale;
        Codec->global_quality = static_cast<int>(OutputStreamQuality[fileIndex][streamIndex]);
    }
    if (IntraMatrix)
        Codec->intra_matrix = CopyMatrix(IntraMatrix);
    if (InterMatrix)
        Codec->inter_matrix = CopyMatrix(InterMatrix);
    UseEncoderThreads(Codec);
    ApplyRcOverride(Codec);
    // Without a given initial occupancy, three quarters of the buffer size set by the library
    // options is used: 1,000,000 gives 750,000.
    if (Codec->rc_initial_buffer_occupancy == 0)
        Codec->rc_initial_buffer_occupancy = Codec->rc_buffer_size * 3 / 4;
    // IntraDcPrecision counts bits and the codec field counts bits above 8, so 8 gives 0 and 10
    // gives 2.
    Codec->intra_dc_precision = IntraDcPrecision - 8;
    if (DoPsnr)
        Codec->flags |= AV_CODEC_FLAG_PSNR;
    // Any DoPass value other than 1 or 2 sets neither pass flag.
    if (DoPass == 1)
        Codec->flags |= AV_CODEC_FLAG_PASS1;
    else if (DoPass == 2)
        Codec->flags |= AV_CODEC_FLAG_PASS2;
}

void TCustomTranscoder::NewVideoStream(AVFormatContext *Output)
{
    AVCodecID id = AV_CODEC_ID_NONE;
    const AVCodec *encoder = nullptr;
    // With stream copy no codec id or encoder is chosen, so AddOutputStream gets a null encoder.
    if (!VideoStreamCopy) {
        if (VideoCodecName) {
            id = NamedCodecId(VideoCodecName, AVMEDIA_TYPE_VIDEO, true);
        } else {
            // Without a name, the output format and file name decide the codec.
            id = ff.av_guess_codec(Output->oformat, nullptr, Output->url, nullptr, AVMEDIA_TYPE_VIDEO);
        }
        encoder = ChooseEncoder(VideoCodecName, id);
    }
    AVCodecContext *codec = nullptr;
    AVStream *stream = nullptr;
    try {
        stream = AddOutputStream(Output, encoder, AVMEDIA_TYPE_VIDEO, codec);
    } catch (...) {
        // The codec name is consumed even when the stream cannot be made, so it does not reach the
        // next output.
        ff.av_freep(&VideoCodecName);
        throw;
    }
    if (VideoCodecTag)
        codec->codec_tag = VideoCodecTag;
    // Bit 1 of VideoGlobalHeader forces global headers and 0 follows the format; bit 2 asks for
    // local headers. Each flag is also handed to Library.
    if ((VideoGlobalHeader & 1) || (VideoGlobalHeader == 0 && (Output->oformat->flags & AVFMT_GLOBALHEADER))) {
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        Library.AddCodecFlags(AVMEDIA_TYPE_VIDEO, AV_CODEC_FLAG_GLOBAL_HEADER, 0);
    }
    if (VideoGlobalHeader & 2) {
        codec->flags2 |= AV_CODEC_FLAG2_LOCAL_HEADER;
        Library.AddCodecFlags(AVMEDIA_TYPE_VIDEO, 0, AV_CODEC_FLAG2_LOCAL_HEADER);
    }
    if (VideoStreamCopy) {
        OutputStreamCopy[OutputFileIndexOf(Output)][stream->index] = true;
    } else {
        codec->codec_id = id;
        // ApplyVideoEncoderSettings runs after the library options, so its values win where both
        // set a field.
        Library.ApplyTo(codec, AVMEDIA_TYPE_VIDEO, AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_VIDEO_PARAM);
        ApplyVideoEncoderSettings(Output, codec, encoder);
    }
    // The per-stream video settings are consumed, so the next output starts from the defaults.
    VideoDisable = 0;
    ff.av_freep(&VideoCodecName);
    VideoStreamCopy = 0;
}

void TCustomTranscoder::NewAudioStream(AVFormatContext *Output)
{
    AVCodecID id = AV_CODEC_ID_NONE;
    const AVCodec *encoder = nullptr;
    if (!AudioStreamCopy) {
        // The guessed codec is replaced when a name was given.
        id = ff.av_guess_codec(Output->oformat, nullptr, Output->url, nullptr, AVMEDIA_TYPE_AUDIO);
        if (AudioCodecName)
            id = NamedCodecId(AudioCodecName, AVMEDIA_TYPE_AUDIO, true);
        encoder = ChooseEncoder(AudioCodecName, id);
    }
    AVCodecContext *codec = nullptr;
    AVStream *stream = nullptr;
    try {
        stream = AddOutputStream(Output, encoder, AVMEDIA_TYPE_AUDIO, codec);
    } catch (...) {
        ff.av_freep(&AudioCodecName);
        AudioLanguage.clear();
        throw;
    }
    if (AudioCodecTag)
        codec->codec_tag = AudioCodecTag;
    if (Output->oformat->flags & AVFMT_GLOBALHEADER) {
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        Library.AddCodecFlags(AVMEDIA_TYPE_AUDIO, AV_CODEC_FLAG_GLOBAL_HEADER, 0);
    }
    if (AudioStreamCopy) {
        OutputStreamCopy[OutputFileIndexOf(Output)][stream->index] = true;
    } else {
        Library.ApplyTo(codec, AVMEDIA_TYPE_AUDIO, AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_AUDIO_PARAM);
        codec->codec_id = id;
        // A value of -99999 or below means no audio quality scale was given.
        if (AudioQScale > -99999.0f) {
            codec->flags |= AV_CODEC_FLAG_QSCALE;
            OutputStreamQuality[OutputFileIndexOf(Output)][stream->index] = FF_QP2LAMBDA * AudioQScale;
            codec->global_quality = static_cast<int>(FF_QP2LAMBDA * AudioQScale);
        }
        codec->sample_fmt = SupportedSampleFormat(encoder);
        UseEncoderThreads(codec);
    }
    const int32_t channels = OutputAudioChannels(), sampleRate = OutputSampleRate();
    ff.av_channel_layout_uninit(&codec->ch_layout);
    ff.av_channel_layout_default(&codec->ch_layout, channels);
    // Copy keeps the option's rate; encoding moves it to one the encoder takes.
    codec->sample_rate = AudioStreamCopy ? sampleRate : SupportedSampleRate(encoder, sampleRate);
    // The time base follows the rate, so 44100 Hz gives 1/44100; a zero rate gets 1/1 instead of a
    // zero denominator.
    codec->time_base = AVRational{1, codec->sample_rate > 0 ? codec->sample_rate : 1};
    if (!AudioStreamCopy)
        codec->bit_rate = SupportedAudioBitRate(encoder, codec->sample_rate, channels, codec->bit_rate);
    SetLanguage(stream, AudioLanguage);
    AudioDisable = 0;
    ff.av_freep(&AudioCodecName);
    AudioStreamCopy = 0;
}

void TCustomTranscoder::NewSubtitleStream(AVFormatContext *Output)
{
    AVCodecID id = AV_CODEC_ID_NONE;
    const AVCodec *encoder = nullptr;
    if (!SubtitleStreamCopy) {
        if (SubtitleCodecName)
            id = NamedCodecId(SubtitleCodecName, AVMEDIA_TYPE_SUBTITLE, true);
        // Without a name the format's own subtitle codec is used, so that a source with
        // subtitles still converts to a format that asks for them.
        if (!SubtitleCodecName)
            id = ff.av_guess_codec(Output->oformat, nullptr, Output->url, nullptr, AVMEDIA_TYPE_SUBTITLE);
        encoder = ChooseEncoder(SubtitleCodecName, id);
    }
    AVCodecContext *codec = nullptr;
    AVStream *stream = nullptr;
    try {
        stream = AddOutputStream(Output, encoder, AVMEDIA_TYPE_SUBTITLE, codec);
    } catch (...) {
        ff.av_freep(&SubtitleCodecName);
        SubtitleLanguage.clear();
        throw;
    }
    if (SubtitleStreamCopy) {
        OutputStreamCopy[OutputFileIndexOf(Output)][stream->index] = true;
    } else {
        Library.ApplyTo(codec, AVMEDIA_TYPE_SUBTITLE, AV_OPT_FLAG_ENCODING_PARAM | AV_OPT_FLAG_SUBTITLE_PARAM);
        codec->codec_id = id;
        // Subtitle times are kept in microseconds, as the decoded subtitles give them.
        codec->time_base = AVRational{1, AV_TIME_BASE};
    }
    SetLanguage(stream, SubtitleLanguage);
    // The subtitle settings are consumed through the same routine used when subtitles are left
    // out.
    LeaveOutSubtitles();
}

// The subtitle settings are consumed by the stream they were meant for, made or not.
void TCustomTranscoder::LeaveOutSubtitles()
{
    SubtitleLanguage.clear();
    SubtitleDisable = 0;
    ff.av_freep(&SubtitleCodecName);
    SubtitleStreamCopy = 0;
}

void TCustomTranscoder::CopyFileMetaData(AVFormatContext *Output)
{
    if (RecordingTimestamp) {
        // RecordingTimestamp holds seconds, as OptTimestamp stores them, and is written as UTC
        // with six zero fraction digits.
        time_t seconds = static_cast<time_t>(RecordingTimestamp);
        struct tm utc;
        char text[64];
        if (gmtime_r(&seconds, &utc) && std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000000Z", &utc))
            ff.av_dict_set(&Output->metadata, "creation_time", text, 0);
    }
    // Each MetadataFields entry pairs a metadata key with a string setting; empty settings are
    // skipped.
    for (const TMetadataField &field : MetadataFields)
        if (!(this->*field.Setting).empty())
            ff.av_dict_set(&Output->metadata, field.Key, (this->*field.Setting).c_str(), 0);
    if (Year > 0)
        ff.av_dict_set(&Output->metadata, "date", std::to_string(Year).c_str(), 0);
    if (Track > 0)
        ff.av_dict_set(&Output->metadata, "track", std::to_string(Track).c_str(), 0);
}

bool TCustomTranscoder::FailOutputOpen(AVFormatContext *&Context, int FileIndex, const std::string &Message)
{
    LastError = Message;
    if (Context) {
        // With AVFMT_NOFILE no I/O context is opened, so none is closed.
        if (Context->pb && !(Context->oformat->flags & AVFMT_NOFILE))
            ff.avio_closep(&Context->pb);
        // The table entry is dropped and the count set back only when this context was already
        // registered, which happens after its streams were made.
        if (FileIndex < OutputFileCount && OutputFiles[FileIndex] == Context) {
            OutputFiles[FileIndex] = nullptr;
            OutputFileCount = FileIndex;
        }
        ff.avformat_free_context(Context);
        Context = nullptr;
    }
    // The codec contexts AddOutputStream made for this index are freed whether or not the file was
    // registered. FileIndex equal to MaxFiles, the "too many" case, has no row to clear.
    if (FileIndex < MaxFiles)
        for (int i = 0; i < MaxStreams; ++i) {
            ff.avcodec_free_context(&OutputCodecs[FileIndex][i]);
            OutputStreamCopy[FileIndex][i] = false;
        }
    // The formats are cleared on failure as on success, so they never carry over to the next file.
    OutputFormat = nullptr;
    InputFormat = nullptr;
    // Returning false lets each caller end with return FailOutputOpen(...).
    return false;
}

bool TCustomTranscoder::OpenOutputFile(const std::string &FileName)
{
    AVFormatContext *context = nullptr;
    int index = OutputFileCount;
    if (index >= MaxFiles)
        return FailOutputOpen(context, index, "Too many output files");
    std::string sameFile;
    if (OutputIsAnInput(FileName, sameFile))
        return FailOutputOpen(context, index, sameFile);
    // A format given by option wins; otherwise av_guess_format picks one from the file name's
    // extension.
    const AVOutputFormat *format = OutputFormat ? OutputFormat : ff.av_guess_format(nullptr, FileName.c_str(), nullptr);
    if (!format)
        return FailOutputOpen(context, index, Printf("Unable to find a suitable output format for '%s'", FileName.c_str()));
    if (ff.avformat_alloc_output_context2(&context, format, nullptr, FileName.c_str()) < 0 || !context)
        return FailOutputOpen(context, index, MediaErrorText(FileName, AVERROR(ENOMEM)));

    // A kind is wanted when it is copied, named or the format has a default for it. The cover-art
    // muxers have no default video, so an mp3 output gets video only when asked.
    bool video = VideoStreamCopy || DefaultVideoCodec(format) != AV_CODEC_ID_NONE || VideoCodecName;
    bool audio = AudioStreamCopy || format->audio_codec != AV_CODEC_ID_NONE || AudioCodecName;
    bool subtitle = SubtitleStreamCopy || format->subtitle_codec != AV_CODEC_ID_NONE || SubtitleCodecName;
    // With inputs open, a kind is kept only if some input has it; with none, the format's wishes
    // alone decide.
    if (InputFileCount > 0) {
        bool hasVideo, hasAudio, hasSubtitle;
        try {
            CheckInputStreamKinds(hasVideo, hasAudio, hasSubtitle);
        } catch (const std::exception &e) {
            return FailOutputOpen(context, index, Printf("check_audio_video_sub_inputs fail: %s", e.what()));
        }
        video = video && hasVideo;
        audio = audio && hasAudio;
        subtitle = subtitle && hasSubtitle;
    }
    if (SubtitleDisable)
        subtitle = false;
    // The user's choice of tracks; without one, the outputs take their tracks as before
    // (the lists stay empty).
    std::vector<TChosenTrack> chosenAudio, chosenSubtitles;
    try {
        // Checked even where no sound goes: a track named that the source lacks is a mistake.
        if (AudioTracks.Given())
            chosenAudio = ChosenTracks(AVMEDIA_TYPE_AUDIO);
        if (SubtitleTracks.Given() || BurnSubtitle)
            chosenSubtitles = ChosenTracks(AVMEDIA_TYPE_SUBTITLE);
        CheckBurnable(format, video && !VideoDisable);
    } catch (const std::exception &e) {
        return FailOutputOpen(context, index, e.what());
    }
    // Mode None drops audio even after the track check above.
    if (AudioTracks.Mode == TTrackChoiceMode::None)
        audio = false;
    // A choice that matched no subtitle track leaves out subtitles.
    if ((SubtitleTracks.Given() || BurnSubtitle) && chosenSubtitles.empty())
        subtitle = false;
    // Only the first subtitle is tested: the first chosen one, else the first in the inputs. If
    // the format cannot take it, subtitles are dropped and their settings consumed.
    if (subtitle && !KeepAllTracks) {
        int fileIndex = 0;
        const AVStream *first = chosenSubtitles.empty()
                                    ? FirstInputSubtitle(fileIndex)
                                    : InputFiles[fileIndex = chosenSubtitles[0].File]->streams[chosenSubtitles[0].Stream];
        if (first && !SubtitleFits(context, fileIndex, first)) {
            subtitle = false;
            LeaveOutSubtitles();
        }
    }

    struct StreamStep {
        bool Wanted;
        void (TCustomTranscoder::*Create)(AVFormatContext *);
        const char *Failure;
    };
    // The order fixes the stream indices: video first, then audio, then subtitles.
    const StreamStep steps[] = {
        {video && !VideoDisable, &TCustomTranscoder::NewVideoStream, "new_video_stream fail: %s"},
        {audio && !AudioDisable, KeepAllTracks ? &TCustomTranscoder::NewAudioTracks : &TCustomTranscoder::NewAudioStream,
         "new_audio_stream fail: %s"},
        {subtitle, KeepAllTracks ? &TCustomTranscoder::NewSubtitleTracks : &TCustomTranscoder::NewSubtitleStream,
         "new_subtitle_stream fail: %s"},
    };
    // A failed step aborts the whole output through FailOutputOpen with that step's message.
    for (const StreamStep &step : steps) {
        if (!step.Wanted)
            continue;
        try {
            // An output that keeps its tracks finds the chosen ones itself.
            if (!KeepAllTracks && step.Create == &TCustomTranscoder::NewAudioStream)
                NewChosenStream(context, chosenAudio, step.Create);
            else if (!KeepAllTracks && step.Create == &TCustomTranscoder::NewSubtitleStream)
                NewChosenStream(context, chosenSubtitles, step.Create);
            else
                (this->*step.Create)(context);
        } catch (const std::exception &e) {
            return FailOutputOpen(context, index, Printf(step.Failure, e.what()));
        }
    }
    // Metadata is copied before the file is registered and opened.
    CopyFileMetaData(context);

    // The file is registered only now, so each failure below goes through FailOutputOpen's
    // unregister path.
    OutputFiles[index] = context;
    OutputFileCount++;
    // Formats with AVFMT_NEEDNUMBER need a number pattern in the name, such as "img%03d.png".
    if ((format->flags & AVFMT_NEEDNUMBER) && !ff.av_filename_number_test(context->url))
        return FailOutputOpen(context, index, MediaErrorText(context->url, engine_text::ImageNumberSyntaxCode));
    // Whether the file existed is taken before avio_open creates it.
    const bool existed = OutputPathExists(context->url);
    if (!(format->flags & AVFMT_NOFILE) && ff.avio_open(&context->pb, context->url, AVIO_FLAG_WRITE) < 0)
        return FailOutputOpen(context, index, Printf("Could not open '%s'", FileName.c_str()));
    NoteOpenedOutput(index, existed);

    // MuxMaxDelay is in seconds and max_delay in microseconds, so 0.7 gives 700000; preload is
    // converted the same way.
    context->max_delay = static_cast<int>(MuxMaxDelay * 1000000);
    ff.av_opt_set_int(context, "preload", static_cast<int64_t>(MuxPreload * 1000000), AV_OPT_SEARCH_CHILDREN);
    ff.av_opt_set_int(context, "loop", LoopOutput, AV_OPT_SEARCH_CHILDREN);
    Library.ApplyTo(context, AV_OPT_FLAG_ENCODING_PARAM);
    // The format choices apply to this one output and are cleared for the next.
    OutputFormat = nullptr;
    InputFormat = nullptr;
    return true;
}
