// Transcode set-up: the per-run records, the choice of a source for every output stream,
// copy or re-encode, scaling/cropping/padding preparation, two-pass statistics, codecs,
// metadata maps and headers. The read loop follows in TranscodeLoop.cpp.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "EngineText.h"
#include "MediaLimits.h"
#include "PictureScaler.h"
#include "StreamKinds.h"
#include "RunRecords.h"
#include "run/Scheduler.h"
#include "stages/ReportStage.h"

using engine_text::Printf;

namespace {

// Metadata keys that a metadata map carries from an input file to an output file.
const char *const MappedMetaDataKeys[] = {"title", "artist", "author", "copyright", "comment",
                                          "album", "date", "track", "genre"};

// One frame's (video) or one sample's (audio) duration, standing for the old codec time base.
AVRational UnitTimeBase(const AVStream *Stream)
{
    // Audio with a known rate gives 1/sample_rate, for example 1/48000. Video uses the average
    // frame rate, falling back to r_frame_rate, and inverts it, so 30000/1001 gives 1001/30000.
    // Anything else, or a video rate with a zero part, falls back to the stream's own time base.
    const AVCodecParameters *par = Stream->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_AUDIO && par->sample_rate > 0)
        return AVRational{1, par->sample_rate};
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
        AVRational rate = Stream->avg_frame_rate.num > 0 ? Stream->avg_frame_rate : Stream->r_frame_rate;
        if (rate.num > 0 && rate.den > 0)
            return av_inv_q(rate);
    }
    return Stream->time_base;
}

// One unit of a stream whose own time base is unusable: a frame at the stream's average
// rate when that is plausible, else at 25 per second; a sample for audio.
AVRational PlausibleUnit(const AVStream *Stream)
{
    // Unlike UnitTimeBase, this never falls back to the stream's time base and ignores
    // r_frame_rate. Any stream without a plausible rate, audio included, is timed at 1/25.
    const AVCodecParameters *par = Stream->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_AUDIO && media_limits::PlausibleSampleRate(par->sample_rate))
        return AVRational{1, par->sample_rate};
    if (media_limits::PlausibleFrameRate(Stream->avg_frame_rate))
        return av_inv_q(Stream->avg_frame_rate);
    return AVRational{1, 25};
}

// The input's codec tag names the codec in the input's own container; it is kept only when
// the output container maps it to the same codec (an MPEG-TS stream type read as a WAV
// or AVI tag names another codec). Otherwise the muxer chooses the tag.
uint32_t CopiedCodecTag(const AVOutputFormat *Format, const AVCodecParameters *Input)
{
    const AVCodecTag *const *tags = Format ? Format->codec_tag : nullptr;
    if (!tags || !Input->codec_tag)
        return 0;
    // Returning 0 leaves the tag for the muxer to choose.
    return ff.av_codec_get_id(tags, Input->codec_tag) == Input->codec_id ? Input->codec_tag : 0;
}

// Returns null when either the frame or its buffer cannot be allocated; av_frame_free sets picture
// to null. The alignment of 0 lets the library choose.
AVFrame *NewPicture(AVPixelFormat Format, int Width, int Height)
{
    AVFrame *picture = ff.av_frame_alloc();
    if (!picture)
        return nullptr;
    picture->format = Format;
    picture->width = Width;
    picture->height = Height;
    if (ff.av_frame_get_buffer(picture, 0) < 0)
        ff.av_frame_free(&picture);
    return picture;
}

} // namespace

// The steps run in a fixed order. Sources are chosen before streams are prepared, and dispositions
// copied in PrepareOutputStream come before MarkDefaultTracks adds defaults. The bit buffer is
// allocated after preparation may have enlarged BitBufferSize. Encoders open before decoders, and
// metadata is set before headers are written. On any exception the codecs are closed and the run
// is released before the exception is passed on. On success, FinishRun has already closed the
// codecs.
void TCustomTranscoder::Transcode()
{
    Run = new TranscodeRun(*this);
    try {
        BuildRunRecords();
        ChooseSources();
        for (auto &ost : Run->OutputStreams)
            PrepareOutputStream(*ost);
        MarkDefaultTracks();
        Run->Clock.Align();
        // BitBuffer is freed in ReleaseRun, so each run allocates one at the size its streams
        // need.
        if (!BitBuffer)
            BitBuffer = static_cast<uint8_t *>(ff.av_malloc(BitBufferSize));
        if (!BitBuffer)
            throw TranscodeException("av_malloc fail");
        LogStreamMapping();
        OpenEncoders();
        // Decoders opened early for subtitle headers are skipped here, because OpenDecoder checks
        // DecoderOpen.
        OpenDecoders();
        PrepareBurn();
        // Every input clock starts again at zero with no expected next timestamp.
        for (auto &ist : Run->InputStreams) {
            ist->Pts = 0;
            ist->NextPts = NoPts;
            ist->IsStart = 1;
        }
        ApplyMetaDataMaps();
        KeepChaptersAndTags();
        KeepCoverArt();
        // Described once the encoders have filled the streams' parameters.
        for (int i = 0; i < OutputFileCount; ++i)
            ff.av_dump_format(OutputFiles[i], i, OutputFiles[i]->url, 1);
        WriteHeaders();
        WriteCoverPictures();
        // What opening the inputs has read counts for the outputs' growth from the start.
        for (int i = 0; i < InputFileCount; ++i)
            if (AVIOContext *source = InputFiles[i]->pb)
                Run->Writer.NoteInputRead(i, std::max<int64_t>(0, ff.avio_seek(source, 0, SEEK_CUR)));
        Reporter->Start(ff.av_gettime(), Run->OutputStreams, OutputFileCount > 0 ? OutputFiles[0] : nullptr,
                        &Run->Writer.Slots());
        run::TScheduler(*this).Run();
        FinishRun();
    } catch (...) {
        CloseRunCodecs();
        ReleaseRun();
        throw;
    }
    ReleaseRun();
}

// Builds one flat table of input streams. Each file's streams start at its StreamBase: two inputs
// with 3 and 2 streams get bases 0 and 3, and input 1 stream 1 sits at index 4. Streams past
// MaxStreams in a file are left out of the table. Stream maps, when given, must cover every output
// stream one to one.
void TCustomTranscoder::BuildRunRecords()
{
    Run->Files.resize(InputFileCount);
    int total = 0;
    for (int i = 0; i < InputFileCount; ++i) {
        Run->Files[i].StreamBase = total;
        Run->Files[i].StreamCount = std::min<int>(InputFiles[i]->nb_streams, MaxStreams);
        total += Run->Files[i].StreamCount;
    }
    for (int i = 0; i < InputFileCount; ++i)
        for (int j = 0; j < Run->Files[i].StreamCount; ++j) {
            auto ist = std::make_unique<InputStream>();
            ist->FileIndex = i;
            ist->Index = j;
            ist->TableIndex = static_cast<int32_t>(Run->InputStreams.size());
            ist->Stream = InputFiles[i]->streams[j];
            ist->Decoder = InputCodecs[i][j];
            ist->RateEmu = InputRateEmu[i];
            // The time base is judged before anything reads this stream's timestamps.
            CheckInputTimeBase(*ist);
            if (ist->Stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
                ist->DecodingTimes.SetDelay(ist->Stream->codecpar->video_delay);
            // Rate emulation measures from the moment the record is built, starting at frame 0.
            if (ist->RateEmu) {
                ist->Start = ff.av_gettime();
                ist->Frame = 0;
            }
            Run->InputStreams.push_back(std::move(ist));
        }

    int outputTotal = 0;
    for (int i = 0; i < OutputFileCount; ++i) {
        if (OutputFiles[i]->nb_streams == 0)
            throw TranscodeException("Output file does not contain any stream");
        outputTotal += OutputFiles[i]->nb_streams;
    }
    if (StreamMapCount >= 1 && StreamMapCount != outputTotal)
        throw TranscodeException("Number of stream maps must match number of output streams");
    for (int k = 0; k < StreamMapCount; ++k) {
        const StreamMap &map = StreamMaps[k];
        // Map indices are checked against the capped counts, so a map cannot name a stream that is
        // left out of the table.
        if (map.File < 0 || map.File >= InputFileCount || map.Stream < 0 || map.Stream >= Run->Files[map.File].StreamCount)
            throw TranscodeException(Printf("Could not find input stream #%d.%d", map.File, map.Stream));
        if (map.SyncFile < 0 || map.SyncFile >= InputFileCount || map.SyncStream < 0 ||
            map.SyncStream >= Run->Files[map.SyncFile].StreamCount)
            throw TranscodeException(Printf("Could not find sync stream #%d.%d", map.SyncFile, map.SyncStream));
    }
    // The output records are empty here; ChooseSources fills them in the same file-then-stream
    // order.
    for (int k = 0; k < outputTotal; ++k)
        Run->OutputStreams.push_back(std::make_unique<OutputStream>());
    Run->Packet = ff.av_packet_alloc();
    Run->OutPacket = ff.av_packet_alloc();
    Run->Decoded = ff.av_frame_alloc();
    if (!Run->Packet || !Run->OutPacket || !Run->Decoded)
        throw TranscodeException("av_mallocz fail");
}

// A time base whose one tick is longer than a picture may last (hours per tick in a
// damaged header) cannot time anything: corrections of its timestamps round to whole
// ticks. Such a stream's own timestamps are not used; its clock runs from its decoded
// units instead.
void TCustomTranscoder::CheckInputTimeBase(InputStream &Ist)
{
    // One tick is rescaled to microseconds and compared with LongestFrameDuration, which defaults
    // to 10 s. A base of 1/90000 gives about 11 µs and is usable. A base of 3600/1 gives 3.6e9 µs
    // and is not. A zero or negative part also makes it unusable. Attachments are not logged.
    const AVRational base = Ist.Stream->time_base;
    const bool usable = base.num > 0 && base.den > 0 &&
                        ff.av_rescale_q(1, base, AVRational{1, AV_TIME_BASE}) <= LongestFrameDuration();
    Ist.TimestampsUsable = usable;
    if (!usable && SourceKind(Ist.Stream) != AVMEDIA_TYPE_ATTACHMENT)
        Log(elInfo, Printf("Input stream #%d.%d: time base %d/%d is not plausible, its timestamps are not used",
                      Ist.FileIndex, Ist.Index, base.num, base.den));
}

// Gives every output stream a source and a sync stream in the input table. k walks the output
// streams in the same order BuildRunRecords created them. A nonzero Discard marks an input stream
// no output has taken yet, and taking one clears it. Without stream maps, the order of choice is
// the kept track, then the chosen program, then the first untaken stream of the kind, and finally
// the last stream of the kind, shared.
void TCustomTranscoder::ChooseSources()
{
    // First input stream of a program with the given kind that no output has taken yet.
    auto findProgramStream = [this](AVMediaType Kind) {
        for (int i = 0; i < InputFileCount; ++i)
            for (unsigned p = 0; p < InputFiles[i]->nb_programs; ++p) {
                const AVProgram *program = InputFiles[i]->programs[p];
                // Only programs whose id equals OptProgramId are searched.
                if (program->id != OptProgramId)
                    continue;
                for (unsigned s = 0; s < program->nb_stream_indexes; ++s) {
                    int index = static_cast<int>(program->stream_index[s]);
                    // Program entries that point past the capped stream count are skipped.
                    if (index >= Run->Files[i].StreamCount)
                        continue;
                    const InputStream &ist = *Run->InputStreams[Run->Files[i].StreamBase + index];
                    if (ist.Discard && SourceKind(ist.Stream) == Kind)
                        return ist.TableIndex;
                }
            }
        return -1;
    };
    int k = 0;
    for (int i = 0; i < OutputFileCount; ++i)
        for (unsigned j = 0; j < OutputFiles[i]->nb_streams; ++j, ++k) {
            OutputStream &ost = *Run->OutputStreams[k];
            ost.FileIndex = i;
            ost.Index = static_cast<int32_t>(j);
            ost.Stream = OutputFiles[i]->streams[j];
            ost.Encoder = OutputCodecs[i][j];
            ost.StreamCopy = OutputStreamCopy[i][j];
            AVMediaType kind = ost.Encoder->codec_type;
            int source = -1;
            if (StreamMapCount) {
                const StreamMap &map = StreamMaps[k];
                source = Run->Files[map.File].StreamBase + map.Stream;
                // The output layout is dumped before the error, so the message can be read against
                // it.
                if (SourceKind(Run->InputStreams[source]->Stream) != kind) {
                    ff.av_dump_format(OutputFiles[i], i, OutputFiles[i]->url, 1);
                    throw TranscodeException(Printf("Codec type mismatch for mapping #%d.%d -> #%d.%d", map.File,
                                                    map.Stream, i, static_cast<int>(j)));
                }
            } else {
                auto kindOf = [](const InputStream &ist) { return SourceKind(ist.Stream); };
                source = KeptTrackSource(i, static_cast<int>(j));
                if (source >= 0) {
                    // a kept track takes the stream it was made for
                } else if (OptProgramId) {
                    // The program search does not fall back to sharing, so a program with no
                    // untaken stream of the kind leads to the error below.
                    source = findProgramStream(kind);
                } else {
                    // For example, with two audio outputs and one audio input, the first output
                    // takes the input here. The second finds none untaken and shares it through
                    // the loop below.
                    for (auto &ist : Run->InputStreams)
                        if (ist->Discard && kindOf(*ist) == kind) {
                            source = ist->TableIndex;
                            break;
                        }
                    // Every stream of that kind is taken already: share the last one.
                    for (auto it = Run->InputStreams.rbegin(); source < 0 && it != Run->InputStreams.rend(); ++it)
                        if (kindOf(**it) == kind)
                            source = (*it)->TableIndex;
                }
                if (source < 0) {
                    ff.av_dump_format(OutputFiles[i], i, OutputFiles[i]->url, 1);
                    throw TranscodeException(
                        Printf("Could not find input stream matching output stream #%d.%d", i, static_cast<int>(j)));
                }
            }
            InputStream &ist = *Run->InputStreams[source];
            ost.SourceIndex = source;
            ist.Discard = 0;
            if (StreamMapCount) {
                const StreamMap &map = StreamMaps[k];
                ost.SyncIndex = Run->Files[map.SyncFile].StreamBase + map.SyncStream;
            } else {
                // Without maps, each output stream syncs to its own source.
                ost.SyncIndex = source;
            }
        }
}

// Makes the output stream a copy of the input's parameters, with no decoding. It refuses the
// options that need decoded frames, takes the codec tag, and picks time bases. A tag forced on the
// encoder context wins over the source's tag.
void TCustomTranscoder::PrepareStreamCopy(OutputStream &Ost, InputStream &Ist)
{
    AVCodecParameters *in = Ist.Stream->codecpar;
    AVCodecParameters *out = Ost.Stream->codecpar;
    uint32_t forcedTag = Ost.Encoder->codec_tag;
    if (in->codec_type == AVMEDIA_TYPE_VIDEO) {
        if (CustomFrameHook)
            throw TranscodeException("-vcodec copy and CustomHook are incompatible (frames are not decoded)");
        if (VideoHooksInUse)
            throw TranscodeException("-vcodec copy and -vhook are incompatible (frames are not decoded)");
    } else if (in->codec_type == AVMEDIA_TYPE_AUDIO) {
        if (AudioVolume != 256)
            throw TranscodeException("-acodec copy and -vol are incompatible (frames are not decoded)");
    } else if (in->codec_type != AVMEDIA_TYPE_SUBTITLE) {
        throw TranscodeException("invalid codec_type of output stream");
    }
    // This copy replaces every parameter of the output, so whatever must differ from the source is
    // set after it.
    if (ff.avcodec_parameters_copy(out, in) < 0)
        throw TranscodeException("av_mallocz fail");
    if (KeepAllTracks)
        CheckCopiedCodec(Ost);
    if (in->codec_type == AVMEDIA_TYPE_VIDEO)
        KeepDisplayMatrix(Ost, Ist);

    out->codec_tag = forcedTag ? forcedTag : CopiedCodecTag(OutputFiles[Ost.FileIndex]->oformat, in);

    // Formats with a coarse clock (one tick per frame) want the frame duration, not the
    // source's fine stream clock.
    AVRational unit = UnitTimeBase(Ist.Stream);
    AVRational streamBase = Ist.Stream->time_base;
    // The per-unit base replaces the stream's base only when the stream's base is finer than 1 ms
    // and the unit is coarser. For example, a 1/90000 stream at 25 fps gets 1/25, while a 1/1000
    // stream keeps 1/1000 because 0.001 is not less than 0.001.
    AVRational base = av_q2d(unit) > av_q2d(streamBase) && av_q2d(streamBase) < 0.001 ? unit : streamBase;
    if (!Ist.TimestampsUsable)   // the copy is timed by its clock, at a plausible rate
        base = unit = PlausibleUnit(Ist.Stream);
    Ost.Stream->time_base = base;
    Ost.Encoder->time_base = unit;
    Ost.Stream->avg_frame_rate = Ist.Stream->avg_frame_rate;
    Ost.Stream->r_frame_rate = Ist.Stream->r_frame_rate;

    // Only these two audio cases change block_align; every other copied value stays as the source
    // has it.
    if (in->codec_type == AVMEDIA_TYPE_AUDIO &&
        ((out->block_align == 1 && out->codec_id == AV_CODEC_ID_MP3) || out->codec_id == AV_CODEC_ID_AC3))
        out->block_align = 0;
}

// Decides crop, pad and rescale for a re-encoded video stream, allocates its work frames, and
// marks both sides as needing codecs. Rescaling is needed when the encoder size differs from the
// cropped size plus padding, or when the pixel formats differ. For example, a 720x576 source with
// 8-pixel left and right bands becomes 704x576. A 704x576 encoder with the same format needs no
// rescale, but a 640x480 one does.
void TCustomTranscoder::PrepareVideoEncoding(OutputStream &Ost, InputStream &Ist)
{
    AVCodecContext *dec = Ist.Decoder;
    AVCodecContext *enc = Ost.Encoder;
    Ost.VideoCrop = (FrameTopBand + FrameBottomBand + FrameLeftBand + FrameRightBand) != 0;
    Ost.VideoPad = (FramePadTop + FramePadBottom + FramePadLeft + FramePadRight) != 0;
    int croppedWidth = dec->width - FrameLeftBand - FrameRightBand;
    int croppedHeight = dec->height - FrameTopBand - FrameBottomBand;
    Ost.VideoResample = enc->width != croppedWidth + FramePadLeft + FramePadRight ||
                        enc->height != croppedHeight + FramePadTop + FramePadBottom || enc->pix_fmt != dec->pix_fmt;
    if (Ost.VideoCrop) {
        Ost.TopBand = FrameTopBand;
        Ost.LeftBand = FrameLeftBand;
    }
    if (Ost.VideoPad) {
        Ost.PadTop = FramePadTop;
        Ost.PadBottom = FramePadBottom;
        Ost.PadLeft = FramePadLeft;
        Ost.PadRight = FramePadRight;
        // Padding without rescaling paints into an encoder-sized temporary picture. With
        // rescaling, the branch below allocates that picture once instead.
        if (!Ost.VideoResample && !(Ost.PictTmp = NewPicture(enc->pix_fmt, enc->width, enc->height)))
            throw TranscodeException("avpicture_alloc fail");
    }
    if (Ost.VideoResample) {
        if (!(Ost.PictTmp = NewPicture(enc->pix_fmt, enc->width, enc->height)))
            throw TranscodeException("Cannot allocate temp picture, check pix fmt");
        // Scaler flags from the library, when it has them, replace SwsFlags.
        if (const std::optional<int64_t> flags = Library.ScalerFlags())
            SwsFlags = static_cast<int32_t>(*flags);
        // The scaler itself is made from the first decoded picture (the header's pixel
        // format may still be unknown here); what the encoder takes is checked now.
        if (ff.sws_isSupportedOutput(enc->pix_fmt) <= 0)
            throw TranscodeException(picture_scaler::Unsupported({croppedWidth, croppedHeight, dec->pix_fmt},
                                                                 {enc->width, enc->height, enc->pix_fmt}));
        // ResampleHeight records the cropped height.
        Ost.ResampleHeight = croppedHeight;
    }
    Ost.CropView = ff.av_frame_alloc();
    Ost.EncodeFrame = ff.av_frame_alloc();
    if (!Ost.CropView || !Ost.EncodeFrame)
        throw TranscodeException("av_mallocz fail");
    Ost.EncodingNeeded = 1;
    Ist.DecodingNeeded = 1;
    KeepSourceClock(Ost, Ist);
}

// The log name is the prefix, a dash, the stream's flat position and ".log"; for stream 0 with no
// prefix that is ffmpeg2pass-0.log. Names are cut to 1023 characters. Pass 1 keeps the file open
// for writing. Otherwise the whole file is read into a buffer ending in a zero byte and given to
// the encoder as stats_in. An empty or unsizable file gives an empty string.
void TCustomTranscoder::OpenTwoPassLog(OutputStream &Ost, int Number)
{
    std::string name = (PassLogFileName.empty() ? std::string("ffmpeg2pass") : PassLogFileName) + "-" +
                       std::to_string(Number) + ".log";
    if (name.size() >= 1024)
        name.resize(1023);
    if (Ost.Encoder->flags & AV_CODEC_FLAG_PASS1) {
        Ost.LogFile = ff.my_fopen(name.c_str(), "w");
        if (!Ost.LogFile)
            throw TranscodeException("creat file fail: " + name);
        return;
    }
    FILE *file = ff.my_fopen(name.c_str(), "r");
    if (!file)
        throw TranscodeException("creat open fail: " + name);
    ff.my_fseek(file, 0, SEEK_END);
    long size = ff.my_ftell(file);
    ff.my_fseek(file, 0, SEEK_SET);
    auto *buffer = static_cast<char *>(ff.av_malloc(size > 0 ? size + 1 : 1));
    if (!buffer) {
        ff.my_fclose(file);
        throw TranscodeException("Could not allocate log buffer");
    }
    size_t read = size > 0 ? ff.my_fread(buffer, 1, size, file) : 0;
    buffer[read] = '\0';
    ff.my_fclose(file);
    // Any earlier stats are freed first, because the encoder context owns stats_in.
    ff.av_freep(&Ost.Encoder->stats_in);
    Ost.Encoder->stats_in = buffer;
}

// Fills an output stream from its chosen source: language, disposition and, when all tracks are
// kept, the title. It then prepares either a stream copy or encoding by kind, opens two-pass logs
// for encoders that use them, and grows BitBufferSize to fit this stream's pictures.
void TCustomTranscoder::PrepareOutputStream(OutputStream &Ost)
{
    InputStream &ist = *Run->InputStreams[Ost.SourceIndex];
    if (!ff.av_dict_get(Ost.Stream->metadata, "language", nullptr, 0))
        if (const AVDictionaryEntry *language = ff.av_dict_get(ist.Stream->metadata, "language", nullptr, 0)) {
            char code[4] = {};
            // The three-character buffer plus its zero byte cuts a longer value, so "english"
            // becomes "eng". An output that already has a language keeps it.
            ff.av_strlcpy(code, language->value, sizeof code);
            ff.av_dict_set(&Ost.Stream->metadata, "language", code, 0);
        }
    // The source's disposition replaces the output's; MarkDefaultTracks adds defaults afterwards.
    Ost.Stream->disposition = ist.Stream->disposition;
    if (KeepAllTracks)
        CopyTrackTags(Ost, ist);

    AVCodecContext *enc = Ost.Encoder;
    if (Ost.StreamCopy) {
        PrepareStreamCopy(Ost, ist);
    } else {
        switch (enc->codec_type) {
        case AVMEDIA_TYPE_AUDIO:
            // The FIFO starts with room for 1024 samples per channel.
            Ost.Fifo = ff.av_audio_fifo_alloc(enc->sample_fmt, enc->ch_layout.nb_channels, 1024);
            if (!Ost.Fifo)
                throw TranscodeException("av_fifo_init fail");
            // Audio is resampled when the rates differ or when AudioSyncMethod is above 1.
            Ost.AudioResample = enc->sample_rate != ist.Decoder->sample_rate || AudioSyncMethod > 1;
            Ost.AudioFrame = ff.av_frame_alloc();
            if (!Ost.AudioFrame)
                throw TranscodeException("av_mallocz fail");
            ist.DecodingNeeded = 1;
            Ost.EncodingNeeded = 1;
            break;
        case AVMEDIA_TYPE_VIDEO:
            PrepareVideoEncoding(Ost, ist);
            break;
        case AVMEDIA_TYPE_SUBTITLE:
            Ost.EncodingNeeded = 1;
            ist.DecodingNeeded = 1;
            break;
        default:
            throw TranscodeException("invalid codec_type of output stream");
        }
    }
    // The stream's flat position names its two-pass log.
    int number = 0;
    while (Run->OutputStreams[number].get() != &Ost)
        ++number;
    if (Ost.EncodingNeeded && (enc->flags & (AV_CODEC_FLAG_PASS1 | AV_CODEC_FLAG_PASS2)))
        OpenTwoPassLog(Ost, number);
    if (enc->codec_type == AVMEDIA_TYPE_VIDEO) {
        // A copied stream's size comes from the parameters copied from the source, and an encoded
        // stream's from the encoder.
        const AVCodecParameters *par = Ost.StreamCopy ? Ost.Stream->codecpar : nullptr;
        int width = par ? par->width : enc->width, height = par ? par->height : enc->height;
        // For example, 1920x1080 gives 8,294,400 bytes. The size only grows, and only while it
        // fits in a 32-bit int.
        int64_t wanted = int64_t(4) * width * height;
        if (wanted > BitBufferSize && wanted <= INT32_MAX)
            BitBufferSize = static_cast<int>(wanted);
    }
}

void TCustomTranscoder::LogStreamMapping()
{
    // The mapping is logged at info level, but only when verbosity is at least elError.
    if (Verbose < elError)
        return;
    Log(elInfo, "Stream mapping:");
    for (auto &ost : Run->OutputStreams) {
        const InputStream &source = *Run->InputStreams[ost->SourceIndex];
        Log(elInfo, Printf("  Stream #%d.%d -> #%d.%d", source.FileIndex, source.Index, ost->FileIndex, ost->Index));
        // The sync stream is shown only when it differs from the source.
        if (ost->SyncIndex != ost->SourceIndex) {
            const InputStream &sync = *Run->InputStreams[ost->SyncIndex];
            Log(elInfo, Printf(" [sync #%d.%d]", sync.FileIndex, sync.Index));
        }
    }
}

// Opens the encoder of every stream that encodes, under the shared codec lock. It then copies the
// opened encoder's parameters and time base to the output stream. The inverse of the video time
// base becomes the frame rate, so 1/25 gives 25/1.
void TCustomTranscoder::OpenEncoders()
{
    for (auto &ost : Run->OutputStreams) {
        if (!ost->EncodingNeeded)
            continue;
        AVCodecContext *enc = ost->Encoder;
        // A codec already set on the context is used; otherwise one is found by codec id.
        const AVCodec *codec = enc->codec ? enc->codec : ff.avcodec_find_encoder(enc->codec_id);
        if (!codec)
            throw TranscodeException(Printf("Unsupported codec for output stream #%d.%d", ost->FileIndex, ost->Index));
        // The header must be in place before opening, since the encoder reads it when it opens.
        if (enc->codec_type == AVMEDIA_TYPE_SUBTITLE)
            TakeSubtitleHeader(*ost);
        UsePooledEncoderThreads(enc);
        {
            std::lock_guard<std::recursive_mutex> lock(CodecLock());
            if (ff.avcodec_open2(enc, codec, nullptr) < 0)
                throw TranscodeException(Printf("Error while opening codec for output stream #%d.%d - maybe incorrect "
                                                "parameters such as bit_rate, rate, width or height",
                                                ost->FileIndex, ost->Index));
            // EncoderOpen is set only after a successful open, so CloseRunCodecs closes only
            // encoders that opened.
            ost->EncoderOpen = true;
        }
        // The encoder's extradata counts toward the header bytes the report shows.
        Reporter->Counts.HeaderBytes += enc->extradata_size;
        ff.avcodec_parameters_from_context(ost->Stream->codecpar, enc);
        ost->Stream->time_base = enc->time_base;
        if (enc->codec_type == AVMEDIA_TYPE_VIDEO)
            ost->Stream->avg_frame_rate = av_inv_q(enc->time_base);
    }
}

void TCustomTranscoder::OpenDecoders()
{
    for (auto &ist : Run->InputStreams)
        if (ist->DecodingNeeded)
            OpenDecoder(*ist);
}

// Repeated calls return early once DecoderOpen is set, so the subtitle path and OpenDecoders can
// both call it.
void TCustomTranscoder::OpenDecoder(InputStream &Ist)
{
    if (Ist.DecoderOpen)
        return;
    AVCodecContext *dec = Ist.Decoder;
    const AVCodec *codec = ff.avcodec_find_decoder(dec->codec_id);
    if (!codec)
        throw TranscodeException(
            Printf("Unsupported codec (id=%d) for input stream #%d.%d", dec->codec_id, Ist.FileIndex, Ist.Index));
    std::lock_guard<std::recursive_mutex> lock(CodecLock());
    if (ff.avcodec_open2(dec, codec, nullptr) < 0)
        throw TranscodeException(Printf("Error while opening codec for input stream #%d.%d", Ist.FileIndex, Ist.Index));
    Ist.DecoderOpen = true;
}

// Text subtitle encoders take the styles of the decoded subtitles from the decoder's
// header, which the decoder makes when it opens: it is opened first.
void TCustomTranscoder::TakeSubtitleHeader(OutputStream &Ost)
{
    InputStream &source = *Run->InputStreams[Ost.SourceIndex];
    // The decoder makes its header when it opens, so it is opened here, before OpenDecoders runs.
    OpenDecoder(source);
    const AVCodecContext *dec = source.Decoder;
    AVCodecContext *enc = Ost.Encoder;
    // An encoder that already has a header keeps it, and a source with none leaves the encoder as
    // it is.
    if (!dec->subtitle_header || dec->subtitle_header_size <= 0 || enc->subtitle_header)
        return;
    // One extra zeroed byte keeps the copied header ending in a zero byte.
    enc->subtitle_header = static_cast<uint8_t *>(ff.av_mallocz(dec->subtitle_header_size + 1));
    if (!enc->subtitle_header)
        throw TranscodeException("av_mallocz fail");
    std::memcpy(enc->subtitle_header, dec->subtitle_header, dec->subtitle_header_size);
    enc->subtitle_header_size = dec->subtitle_header_size;
}

// Both file indices are checked before any copy. Only the fixed key list is carried over. A key
// the input lacks leaves the output's value, while a later map with the same key replaces an
// earlier one.
void TCustomTranscoder::ApplyMetaDataMaps()
{
    for (int k = 0; k < MetaDataMapCount; ++k) {
        const MetaDataMap &map = MetaDataMaps[k];
        if (map.OutputFile < 0 || map.OutputFile >= OutputFileCount)
            throw TranscodeException(Printf("Invalid output file index %d map_meta_data(%d,%d)", map.OutputFile,
                                            map.OutputFile, map.InputFile));
        if (map.InputFile < 0 || map.InputFile >= InputFileCount)
            throw TranscodeException(Printf("Invalid input file index %d map_meta_data(%d,%d)", map.InputFile,
                                            map.OutputFile, map.InputFile));
        AVFormatContext *in = InputFiles[map.InputFile];
        AVFormatContext *out = OutputFiles[map.OutputFile];
        for (const char *key : MappedMetaDataKeys)
            if (const AVDictionaryEntry *entry = ff.av_dict_get(in->metadata, key, nullptr, 0))
                ff.av_dict_set(&out->metadata, key, entry->value, 0);
    }
}

void TCustomTranscoder::WriteHeaders()
{
    // The first header that fails stops the run; later files get no header.
    for (int i = 0; i < OutputFileCount; ++i)
        if (ff.avformat_write_header(OutputFiles[i], nullptr) < 0)
            throw TranscodeException(Printf("Could not write header for output file #%d (incorrect codec parameters ?)", i));
}

// Closes only the codecs marked open and clears their marks, so a second call does nothing. The
// two-pass stats are freed before each encoder closes.
void TCustomTranscoder::CloseRunCodecs()
{
    if (!Run)
        return;
    for (auto &ost : Run->OutputStreams)
        if (ost->EncoderOpen) {
            ff.av_freep(&ost->Encoder->stats_in);
            std::lock_guard<std::recursive_mutex> lock(CodecLock());
            ff.avcodec_close(ost->Encoder);
            ost->EncoderOpen = false;
        }
    for (auto &ist : Run->InputStreams)
        if (ist->DecoderOpen) {
            std::lock_guard<std::recursive_mutex> lock(CodecLock());
            ff.avcodec_close(ist->Decoder);
            ist->DecoderOpen = false;
        }
}

// Frees everything the run allocated: bit buffer, per-stream frames, FIFOs, scalers, resamplers
// and log files, then the shared packets and frame. After that the reporter ends its run and Run
// is deleted and set to null, so a second call returns early.
void TCustomTranscoder::ReleaseRun()
{
    if (!Run)
        return;
    ff.av_freep(&BitBuffer);
    for (auto &ost : Run->OutputStreams) {
        if (ost->LogFile)
            ff.my_fclose(ost->LogFile);
        if (ost->Fifo)
            ff.av_audio_fifo_free(ost->Fifo);
        ff.av_frame_free(&ost->PictTmp);
        ff.av_frame_free(&ost->BurnFrame);
        ff.av_frame_free(&ost->CropView);
        ff.av_frame_free(&ost->EncodeFrame);
        ff.av_frame_free(&ost->LastPicture);
        ff.av_frame_free(&ost->AudioFrame);
        ff.sws_freeContext(ost->ImageResampleContext);
        ff.swr_free(&ost->Resample);
        ff.av_freep(&ost->ConvertedData[0]);
    }
    for (auto &ist : Run->InputStreams)
        ff.swr_free(&ist->ToS16);
    ff.av_packet_free(&Run->Packet);
    ff.av_packet_free(&Run->OutPacket);
    ff.av_frame_free(&Run->Decoded);
    Reporter->EndRun();
    delete Run;
    Run = nullptr;
}

// Frees the per-file codec contexts, which outlive any single run. Each output context's stats_in
// is freed first.
void TCustomTranscoder::ReleaseFileCodecs()
{
    for (auto &file : InputCodecs)
        for (AVCodecContext *&codec : file)
            ff.avcodec_free_context(&codec);
    for (auto &file : OutputCodecs)
        for (AVCodecContext *&codec : file) {
            if (codec)
                ff.av_freep(&codec->stats_in);
            ff.avcodec_free_context(&codec);
        }
}
