// TCustomTranscoder: one engine object per conversion task.
//
// The class spans several source files, one per behaviour:
//   TranscoderOptions.cpp      option table, ParseOptions and SetOption
//   OptionHandlers.cpp         the option handlers and their checks
//   CodecThreads.cpp           the threads of every codec context
//   LibraryOptions.cpp         the libraries' own options (TLibraryOptions), NamedCodec
//   TargetPresets.cpp          SetTarget (vcd, svcd, dvd, dv, dv50)
//   TranscoderLifecycle.cpp    creation, reset, start, run, stop, clean-up
//   InputFiles.cpp             OpenInputFile
//   EngineText.cpp             MediaErrorText, OpenErrorText: texts of library error codes
//   OutputFiles.cpp            OpenOutputFile and the stream creators
//   TranscodeSetup.cpp         Transcode: per-run records, stream mapping, codecs, headers
//   TranscodeLoop.cpp          the run's end: trailers, the last report, end messages
//   run/Scheduler.cpp          wires a run's stages: on three threads (reading, output, video
//                              encoding) or all in turn on the run's thread
//   run/RunLog.cpp             the engine's lines to the owner's log hook, from one thread
//   stages/                    the stages a run is made of (reading, output, encoding), the
//                              units and queues between them, the one loop they all run,
//                              the packet source (which input is read next), the reading
//                              stage (OutputPacket, decoding), the frame stage
//                              (PreProcessVideoFrame: turn, deinterlace, hooks), the
//                              picture stage (DoVideoOut: rate, crop/pad/scale, burn-in),
//                              the subtitle stage (DoSubtitleOut), the sound stage
//                              (DoAudioOut), the writer (WriteFrame, the trailers) and
//                              the report (PrintReport: progress, counts, statistics file);
//                              the output clock the picture and sound stages time by
//                              (constant-rate pictures on their slots, the sound against them)
//   RunEnding.cpp              trailers and closing checked, the run's end messages,
//                              removal of a failed run's output
//   run/StopDeadline.cpp       how long a stopped run's encoders may go on giving packets
//   FrameHooks.cpp             the hook modules and the owner's hook time ranges
//   SourceValues.cpp           which values output streams take from the opened inputs
//   CoverArt.cpp               the inputs' cover picture kept in the outputs
//
// What holds what:
//   - TranscoderSettings (the base) holds the options as the owner gave them; only option
//     handlers and the owner write them. Per-file options (codec names, stream copy,
//     languages, formats) are consumed by the file or stream they were given for.
//   - TSourceValues (Source) holds what the opened inputs say; it goes with the inputs.
//   - TranscodeRun (RunRecords.h) holds a run's streams, clocks and buffers; Transcode()
//     creates it and drops it before it returns.
// How a failure travels:
//   - Inside the engine a failure is a thrown TranscodeException whose text says what
//     failed (with the library's reason where it gave one, EngineText.cpp).
//   - Opening files (OpenInputFile, OpenOutputFile) catches it at the call: the call
//     returns false, LastError holds the text and nothing half-opened is kept.
//   - A run catches it once, in RunConversion: ExceptionRaised and ExceptionMessage are set,
//     the files are closed, and TerminateHook reports the end. Start checks end the same way.
//   - ParseOptions lets its caller see an option's error as thrown (TranscodeException,
//     or EConvertError / EAssertionFailed for malformed numbers and codec tags).
//   - A packet the decoder refuses is not a failure of the run: it is counted, logged and
//     skipped. An exception from an owner's frame hook stops the hook, not the run.
// Threads: the owner's thread sets options and opens files; a run goes on the owner's
// thread or on a worker the engine owns and joins (TTranscodeThread); a pipelined run adds
// two stage threads that the run itself starts and joins (run/Scheduler.h).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "EncoderLimits.h"
#include "MediaApi.h"
#include "HookModules.h"
#include "LibraryOptions.h"
#include "TranscoderSettings.h"
#include "run/RunLog.h"
#include "run/StopDeadline.h"

class TCustomTranscoder;
class TTranscodeThread;
namespace stages {
struct Unit;
struct EncodeTask;
struct TReadPacket;
class TReadStage;
class TOutputStage;
class TEncodeStage;
class TWriter;
class TSoundStage;
class TFrameStage;
class TPictureStage;
class TSubtitleStage;
class TReportStage;
class TPacketSource;
class TOutputClock;
class TStartCut;
} // namespace stages
class TFrameBitmap;
namespace run {
class TScheduler;
} // namespace run

// The engine's exception: a message only.
class TranscodeException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum THookAction { haContinue, haIgnore, haStop };

// Thread priorities a worker can run at (idle, lowest, lower, normal).
enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal };

// Hooks through which the engine reports to its owner; Sender is always the engine.
using TLogHook = std::function<void(TCustomTranscoder *Sender, int Level, const std::string &Text)>;
using TProgressHook = std::function<void(TCustomTranscoder *Sender, int FrameNumber, int FPS,
                                         int CurrentDuration, float Quality, float BitRate,
                                         int64_t CurrentSize, int TotalOutputDuration)>;
using TTerminateHook = std::function<void(TCustomTranscoder *Sender)>;
using TRunHook = std::function<void(TCustomTranscoder &Engine)>;
using TBeforeFrameHook = std::function<void(TCustomTranscoder *Sender, int64_t PTS, THookAction &Action)>;
using TCustomFrameHook = std::function<void(TCustomTranscoder *Sender, TFrameBitmap *Bitmap,
                                            int FrameNumber, int64_t PTS, bool &Update,
                                            bool &StopHook)>;

// Serialises opening and closing codecs and probing streams across all engines and the
// probe: those library calls are not safe to run at the same time.
std::recursive_mutex &CodecLock();

class TCustomTranscoder : public TranscoderSettings {
public:
    TCustomTranscoder();
    virtual ~TCustomTranscoder();
    TCustomTranscoder(const TCustomTranscoder &) = delete;
    TCustomTranscoder &operator=(const TCustomTranscoder &) = delete;

    // ---------------------------------------------------------------- hooks
    TLogHook LogHook;
    TProgressHook ProgressHook;
    TTerminateHook TerminateHook;
    // What a started run does, on the run's thread, in place of calling Transcode itself:
    // an owner that must note the thread first (or a test of the run's life) gives one
    // and calls Transcode from it, or other work of its own. The run's life around it is
    // the same: the stop and pause requests, the failure it raises, clean-up, the end notice.
    TRunHook RunHook;
    TBeforeFrameHook BeforeFrameHook;
    TCustomFrameHook CustomFrameHook;

    // ---------------------------------------------------------------- run state
    std::atomic<bool> Running{false};
    std::atomic<bool> StopRequested{false};
    // After a stop the encoders give what they hold for at most this long (µs); what
    // they still hold then is dropped, and the files get their ends and close
    // (StopDeadline.cpp).
    static constexpr int64_t StopFlushAllowance = 2000000;
    std::atomic<bool> Finished{false};
    std::atomic<bool> Terminated{false};
    bool ExceptionRaised = false;
    std::string ExceptionMessage;
    std::atomic<TTranscodeThread *> WorkerThread{nullptr};
    int64_t ReportInterval = 500000;   // µs between progress reports
    int32_t TotalDuration = -1;        // ms, -1 = unknown
    std::string LastError;
    // What the owner should know about a run that ended normally ("Input ended at
    // 00:00:10 of 00:00:30"); empty when there is nothing to say.
    std::string EndMessage;
    // The input stopped well before the length it announced (EndMessage says where):
    // owners tell it apart from other notes without reading the text.
    bool InputEndedEarly = false;

    // ---------------------------------------------------------------- options (Part of the option table)
    // An option's value: its text as typed (ParseOptions), or a number handed over as
    // such (SetOption). Rows parse text by their type; a number skips the parsing only.
    using TOptionValue = std::variant<std::monostate, int64_t, double, std::string>;
    void ParseOptions(const std::string &Name, const std::string &Value);
    // The option Name given a typed value: an integer or a number takes the same row,
    // checks and setting as ParseOptions with that value written out; a text is
    // ParseOptions. A name that no row knows goes to the libraries (an integer or a text).
    void SetOption(const std::string &Name, const TOptionValue &Value);
    // A name that the libraries' own option system may know (TLibraryOptions::Set), in
    // the value's own type; a debug option raises this engine's log level to debug.
    bool SetLibraryOption(const std::string &Name, const TLibraryOptions::TValue &Value);
    // The library option templates, what was set on them and the names kept for the
    // real contexts (made by InitEngine, freed by CleanupEngine).
    const TLibraryOptions &LibraryOptions() const { return Library; }
    // The codec a name given for a stream stands for (none without a name; for an
    // encoder, a non-experimental one of the same format where the named one is
    // experimental), or its id; an unknown name or one of another stream kind throws
    // TranscodeException ("Unknown encoder 'x'", "Invalid decoder type 'x'").
    static const AVCodec *NamedCodec(const char *Name, AVMediaType Kind, bool Encoder);
    static AVCodecID NamedCodecId(const char *Name, AVMediaType Kind, bool Encoder);
    void SetTarget(const std::string &Name, const std::string &Norm, const std::string &Fallback);

    // ---------------------------------------------------------------- life cycle
    void ResetSettings();
    void InitEngine();
    void CleanupEngine();
    TTranscodeThread *StartConversion(bool Threaded, TThreadPriority Priority = tpNormal);
    void RunConversion();
    void RequestStop();
    void NotifyTerminated();
    // Delivers NotifyTerminated on a worker thread of this engine: the end of a task that
    // was stopped before it started, told like every other end, from a worker.
    void NotifyTerminatedOnWorker(TThreadPriority Priority);
    static int64_t FileSizeOf(const std::string &FileName);

    // ---------------------------------------------------------------- files
    bool OpenInputFile(const std::string &FileName);
    bool OpenOutputFile(const std::string &FileName);
    void NewVideoStream(AVFormatContext *Output);
    void NewAudioStream(AVFormatContext *Output);
    void NewSubtitleStream(AVFormatContext *Output);
    // The message for a library error code about FileName: the failures of opening a
    // file that have texts of their own keep them, every other code gets the libraries'
    // own text ("name: No space left on device").
    static std::string MediaErrorText(const std::string &FileName, int ErrorCode);
    // The message for a failed opening of an input (FormatForced: a format was named
    // rather than detected): the libraries' codes for an unrecognised file, a broken
    // header and a short read are told apart and given MediaErrorText's texts.
    static std::string OpenErrorText(const std::string &FileName, int ErrorCode, bool FormatForced);
    // The codec contexts the opened files were set up with: the decoder of input File's
    // stream Stream, the encoder of output File's stream Stream (null where there is
    // none), and whether that output stream is copied. They live until CleanupEngine;
    // like the opened files themselves (InputFiles, OutputFiles), they are the owner's to
    // read and, before the run, to adjust.
    AVCodecContext *InputCodec(int File, int Stream) const
    {
        return File >= 0 && File < MaxFiles && Stream >= 0 && Stream < MaxStreams ? InputCodecs[File][Stream] : nullptr;
    }
    AVCodecContext *OutputCodec(int File, int Stream) const
    {
        return File >= 0 && File < MaxFiles && Stream >= 0 && Stream < MaxStreams ? OutputCodecs[File][Stream] : nullptr;
    }
    bool OutputCopied(int File, int Stream) const
    {
        return File >= 0 && File < MaxFiles && Stream >= 0 && Stream < MaxStreams && OutputStreamCopy[File][Stream];
    }
    // Pictures the last run showed again in the slots of a constant rate, and those it
    // left out because their slot was taken (the report's dup= and drop=).
    int DuplicatedPictures() const;
    int DroppedPictures() const;
    // The report of how far a run has got, with its counts (stages/ReportStage.h).
    const stages::TReportStage &ProgressReport() const { return *Reporter; }
    stages::TReportStage &ProgressReport() { return *Reporter; }
    // The threads a decoder or an encoder of this engine's files is given, by the threads
    // option and the codec's own way of threading.
    void UseDecoderThreads(AVCodecContext *Decoder) const;
    void UseEncoderThreads(AVCodecContext *Encoder) const;
    // An encoder that keeps a thread pool of its own, sized by the machine's cores, is
    // given the count in its parameter list, just before it opens (after the named
    // options have set that list).
    void UsePooledEncoderThreads(AVCodecContext *Encoder) const;

    // ---------------------------------------------------------------- conversion
    // The whole run: set-up, read loop, flushing and trailers. Raises TranscodeException.
    void Transcode();

protected:
    // The libraries' own options (LibraryOptions.h); owners and tests read them through
    // LibraryOptions(), only the option handlers and the file openers use them.
    TLibraryOptions Library;

    // Codec contexts of the opened files: one decoder per input stream (made when the
    // input opens), one encoder per output stream (made when the stream is created).
    AVCodecContext *InputCodecs[MaxFiles][MaxStreams] = {};
    AVCodecContext *OutputCodecs[MaxFiles][MaxStreams] = {};
    bool OutputStreamCopy[MaxFiles][MaxStreams] = {};

    // What an opened output file is on the disk: a regular file (whose disappearance is
    // noticed), and whether the opening created it (a failed run removes only those).
    struct TOutputFileState {
        bool LocalFile = false;
        bool Created = false;
    };
    TOutputFileState OutputFileStates[MaxFiles] = {};
    static bool OutputPathExists(const std::string &FileName);
    // Called once the output Index is open; Existed: its path was there before.
    void NoteOpenedOutput(int Index, bool Existed);
    bool OutputToRemove(int Index) const;

    // Releases the codec contexts above (called by CleanupEngine).
    void ReleaseFileCodecs();
    // Releases the hook modules (called by CleanupEngine).
    void ReleaseFrameHooks();

    // Engine state kept across the run; ResetSettings clears the counters.
    uint8_t *BitBuffer = nullptr;      // library allocation
    int BitBufferSize = 262144;
    // The run's clock, counts and reports; lives as long as the engine (the histogram and
    // the statistics file span runs).
    std::unique_ptr<stages::TReportStage> Reporter;

    // ---------------------------------------------------------------- option handlers (private to the option files)
public:
    // The two forms of the format option; the task options use them separately.
    void SetInputFormat(const std::string &Name);
    void SetOutputFormat(const std::string &Name);
    // Setters of the task options: the same effect as the option of that name, applied
    // only when the value passes the guard in brackets.
    void SetMuxDelay(float Seconds);              // > 0
    void SetMuxPreload(float Seconds);            // > 0
    void SetAudioVolume(int32_t Volume);          // >= 0
    void SetAudioChannels(int32_t Channels);      // > 0
    void SetAudioSampleRate(int32_t Rate);        // > 0
    void SetRecordingTimeMs(int64_t Milliseconds);  // > 0; also TotalDuration
    void SetYear(int32_t Value);                  // > 0
    void SetTrack(int32_t Value);                 // > 0
    void SetVideoSyncMethod(int32_t Method);      // always
    void SetAudioSyncMethod(int32_t Method);      // always
    void SetStartTimeUs(int64_t Microseconds);    // > 0
    void SetProgramId(int32_t Program);           // >= 0
    // The typed forms of the size and rate options ("s", "r"), which parse their text
    // into these: a side or a part not above 0 throws "Incorrect frame size" / "Incorrect
    // frame rate"; an odd side is kept and throws "Frame size must be a multiple of 2".
    void SetFrameSize(int32_t Width, int32_t Height);
    void SetFrameRate(AVRational Rate);
    // The typed form of "aspect": the display shape Width:Height; a part not above 0
    // throws "Incorrect aspect ratio specification.".
    void SetFrameAspect(AVRational Aspect);
    // One of the file metadata texts (MetadataFields); an empty text changes nothing.
    void SetMetadata(const TMetadataField &Field, const std::string &Text);
    // Sets this engine's log level (Verbose), and holds it as this engine's demand on the
    // libraries' log (TLogDemand): other engines' levels stay as they are.
    void SetVerbosity(int Level);

    // How an option row reads its value, and so what its setting or handler gets.
    enum class TOptionType : uint8_t {
        None,    // no value: the option alone is the request
        Flag,    // sets its setting to 1, whatever the value
        Int32,   // a whole 32-bit number (options::StrToInt)
        Int64,   // a whole 64-bit number (options::StrToInt64)
        Float,   // a decimal number (options::StrToFloat)
        Text,    // the text as given
    };
    using TOptionSetting = std::variant<std::monostate, int32_t TranscoderSettings::*, uint8_t TranscoderSettings::*,
                                        int64_t TranscoderSettings::*, float TranscoderSettings::*,
                                        std::string TranscoderSettings::*>;
    // The numbers a row takes. Outside them the row refuses the value with Message
    // (TranscodeException), or, without a message, leaves the setting as it is.
    // Word names one value the row takes besides (threads "auto"): a row with a word
    // gives Message for a text that is neither the word nor a number.
    struct TOptionRange {
        double Min;
        double Max;
        const char *Message = nullptr;
        const char *Word = nullptr;
        int64_t WordValue = 0;
    };
    // A crop or pad band: its setting, the frame size it is cut from (crop only) and the
    // messages for an odd size and for a crop that leaves nothing of the frame.
    struct TBandOption {
        int32_t TranscoderSettings::*Band;
        int32_t TranscoderSettings::*Size;
        const char *OddMessage;
        const char *OutsideMessage = nullptr;
    };
    struct TOptionRow;
    // An option with logic of its own; it gets the row (what the option is about) and
    // the value already parsed by the row's type.
    using TOptionHandler = void (*)(TCustomTranscoder &Engine, const TOptionRow &Row, const TOptionValue &Value);
    struct TOptionRow {
        const char *Name = nullptr;
        TOptionType Type = TOptionType::None;
        TOptionSetting Setting = {};               // what a row without handler stores into
        TOptionHandler Handler = nullptr;
        const TOptionRange *Range = nullptr;        // checked before storing or handling
        AVMediaType Kind = AVMEDIA_TYPE_UNKNOWN;    // the stream kind the option is about
        const TBandOption *Band = nullptr;          // crop and pad bands
        const TMetadataField *Metadata = nullptr;   // metadata texts
        // A setting an output otherwise takes from its source: storing it marks it given.
        TSourceSetting Given = TSourceSetting::Count;
    };
protected:
    // The table's row handlers reach the option methods below.
    friend struct TOptionRowHandlers;
    static const TOptionRow *FindOptionRow(const std::string &Name);
    // Reads the value by the row's type (a text parsed, a typed value checked to fit),
    // checks the row's range, then stores it or hands it to the row's handler.
    void ApplyOptionRow(const TOptionRow &Row, const TOptionValue &Value);

    TLogDemand LogDemand;               // what this engine's verbosity asks of the libraries' log
    // Every line of the engine goes to the owner's log hook through here, from any thread
    // (run/RunLog.h).
    void Log(int Level, const std::string &Text);
    // The lines the helper threads of a run said meanwhile, to the owner's hook.
    void DeliverHeldLines();
    TRunLog RunLog;

    std::string ResolveFormatName(const std::string &Name);
    void OptIgnored(const std::string &Name);
    void OptRefused(const std::string &Name);
    void OptFormat(const std::string &Value);
    void OptStreamMap(const std::string &Value);
    void OptMetaDataMap(const std::string &Value);
    void OptTarget(const std::string &Value);
    void OptNewStream(void (TCustomTranscoder::*Create)(AVFormatContext *));
    void OptRecordingTime(const std::string &Name, const std::string &Value);
    void OptStartTime(const std::string &Name, const std::string &Value);
    void OptInputTsOffset(const std::string &Name, const std::string &Value);
    void OptTimestamp(const std::string &Name, const std::string &Value);
    void OptInputTsScale(const std::string &Value);
    void OptBitRate(const std::string &Name, AVMediaType Kind, const std::string &Value);
    void OptFrameRate(const std::string &Value);
    void OptFrameSize(const std::string &Value);
    void OptAspect(const std::string &Value);
    void OptPixelFormat(const std::string &Value);
    void OptCrop(const TBandOption &Band, int32_t Pixels);
    void OptPad(const TBandOption &Band, int32_t Pixels);
    void OptPadColor(int32_t Rgb);
    void OptRcOverride(const std::string &Value);
    void OptCodecName(AVMediaType Kind, const std::string &Value);
    void OptVStats();
    void OptVStatsFile(const std::string &Value);
    void OptMatrix(uint16_t *&Matrix, const std::string &Value);
    void OptCodecTag(AVMediaType Kind, const std::string &Value);
    void OptTvStandard(const std::string &Value);
    int64_t ParseTimeText(const std::string &Name, const std::string &Text, bool IsDuration);
    void LogPixelFormats();
    int NormOfTarget(const std::string &Norm, const std::string &Fallback);

    // ---------------------------------------------------------------- lifecycle internals
public:
    // The pause gate: the worker waits at it between packets while it is closed. A stop
    // request opens it, so a paused conversion can still be stopped.
    void PauseConversion();
    void ResumeConversion();
    bool PauseRequested();
    void WaitWhilePaused();

protected:
    // Asks a running worker to stop and joins every worker of this engine. The destructor
    // calls it; an engine subclass whose overrides the worker may still be running must
    // call it first in its own destructor.
    void StopAndAwaitWorker();
    void ReportException(const std::string &Message);
    // A new worker of this engine, suspended; workers whose body has ended are joined and
    // freed first.
    TTranscodeThread *AddWorker(std::function<void()> Body, TThreadPriority Priority);

    // Where these stand in the lock order: MediaConverter.h. None is held while a hook runs.
    std::mutex WorkerLock;              // guards WorkerThread and Workers
    std::vector<std::unique_ptr<TTranscodeThread>> Workers;   // every worker not yet joined
    std::mutex PauseLock;
    std::condition_variable PauseChanged;
    bool PauseGateClosed = false;
    // When the run's stop was asked, and so how long its encoders may still flush.
    run::TStopDeadline StopDeadline;

    // ---------------------------------------------------------------- input / output internals
    // Rate emulation asked for each input file (re), and the fixed quality (lambda) each
    // output stream encodes at; both are set when the file or stream is created.
    bool InputRateEmu[MaxFiles] = {};
    float OutputStreamQuality[MaxFiles][MaxStreams] = {};


    bool FailInputOpen(AVFormatContext *&Context, const std::string &Message);
    void ResetPerInputSettings();
    void ConfigureInputStreams(int FileIndex, const std::string &FileName);
    void ConfigureVideoInput(AVStream *Stream, AVCodecContext *Decoder, const std::string &FileName);
    AVRational PlausibleFrameRate(const AVStream *Stream);
    void ForgetSourceValues() { Source = TSourceValues{}; }
    bool FailOutputOpen(AVFormatContext *&Context, int FileIndex, const std::string &Message);
    bool OutputIsAnInput(const std::string &FileName, std::string &Message) const;
    void CheckInputStreamKinds(bool &HasVideo, bool &HasAudio, bool &HasSubtitle) const;
    const AVStream *FirstInputSubtitle(int &FileIndex) const;
    // False, with a notice, when the inputs' subtitles cannot be converted into Output.
    bool SubtitlesFit(const AVFormatContext *Output);
    void LeaveOutSubtitles();
    int OutputFileIndexOf(AVFormatContext *Output) const;
    AVStream *AddOutputStream(AVFormatContext *Output, const AVCodec *Encoder, AVMediaType Kind,
                              AVCodecContext *&Codec);
    void ApplyVideoEncoderSettings(AVFormatContext *Output, AVCodecContext *Codec, const AVCodec *Encoder);
    // What the encoder takes nearest to the requested values; a moved value is logged.
    AVRational SupportedFrameRate(const AVCodec *Encoder, int Strictness, AVRational Rate);
    encoder_limits::FrameSize SupportedFrameSize(const AVCodec *Encoder, encoder_limits::FrameSize Requested);
    int SupportedSampleRate(const AVCodec *Encoder, int Requested);
    int64_t SupportedAudioBitRate(const AVCodec *Encoder, int SampleRate, int Channels, int64_t Requested);
    void ApplyRcOverride(AVCodecContext *Codec);
    void CopyFileMetaData(AVFormatContext *Output);


    // ---------------------------------------------------------------- transcode internals
public:
    // Per-run records (RunRecords.h); they live for one Transcode.
    struct InputFile;
    struct InputStream;
    struct OutputStream;
    struct TranscodeRun;
protected:
    TranscodeRun *Run = nullptr;

    void BuildRunRecords();
    void CheckInputTimeBase(InputStream &Ist);
    void ChooseSources();
    void PrepareOutputStream(OutputStream &Ost);
    void PrepareStreamCopy(OutputStream &Ost, InputStream &Ist);
    void PrepareVideoEncoding(OutputStream &Ost, InputStream &Ist);
    void OpenTwoPassLog(OutputStream &Ost, int Number);
    void LogStreamMapping();
    void OpenEncoders();
    void OpenDecoders();
    void OpenDecoder(InputStream &Ist);
    void TakeSubtitleHeader(OutputStream &Ost);
    void ApplyMetaDataMaps();
    void WriteHeaders();
    // Trailers, the last report, closing; the run's end message.
    void FinishRun();
    void CloseOutputFiles();
    std::string NothingReadMessage() const;
    std::string ShortInputMessage() const;
    void CloseRunCodecs();
    void ReleaseRun();
    // The longest time one picture may stand for (µs): a longer jump of the clock is a
    // discontinuity, not a gap to fill. The dts_delta_threshold, at least a second.
    int64_t LongestFrameDuration() const;


    // ---------------------------------------------------------------- the stages and their scheduler (run/Scheduler.h)
public:
    // The last run went through the pipeline's stages.
    std::atomic<bool> RanPipelined{false};

protected:
    friend class stages::TReadStage;
    friend class stages::TOutputStage;
    friend class stages::TEncodeStage;
    friend class stages::TWriter;
    friend class stages::TSoundStage;
    friend class stages::TFrameStage;
    friend class stages::TPictureStage;
    friend class stages::TSubtitleStage;
    friend class stages::TReportStage;
    friend class stages::TPacketSource;
    friend class stages::TOutputClock;
    friend class stages::TStartCut;
    friend class run::TScheduler;
    // Called on each helper thread of a pipelined run as it starts and before it ends
    // (Stage 0 reads, 1 encodes), so that an owner can take the libraries' messages
    // from that thread as the run's.
    virtual void HelperThreadStarts(int Stage) { (void)Stage; }
    virtual void HelperThreadEnds(int Stage) { (void)Stage; }

    // ---------------------------------------------------------------- report and hooks internals
public:
    // Time ranges (µs, sorted by end) in which hook modules run; the frame stage walks them.
    struct THookRange {
        int64_t Start = 0, End = 0;
    };
    std::vector<THookRange> HookRanges;
    // The hook modules the vhook option loaded, in the order given; the frame stage runs
    // the pictures through them.
    FrameHook::THookList HookModules;

    // The vhook option: loads the module named first in Text, with the other words as
    // its arguments. Raises TranscodeException when the module cannot be added.
    void AddVideoHookOption(const std::string &Text);
    // Clears the per-conversion hook decisions and ranges (ResetSettings); releases nothing.
    void ResetFrameHookState();

protected:

    // ---------------------------------------------------------------- the cut at a start time (stages/StartCut.cpp)
    // The start time an input was opened at (µs from its own start; 0: none): it is
    // read from the key frame before it, and its decoded pictures, samples and subtitles
    // before it are dropped, so that the output begins at that exact time; those at or
    // after the recording time are dropped too, so that it ends there.
    int64_t InputCutUs[MaxFiles] = {};

    // ---------------------------------------------------------------- kept tracks (TrackMapping.cpp, Chapters.cpp)
protected:
    // The input stream each output stream of a kept-tracks output takes; File -1: the
    // source is chosen as for any other output.
    struct TTrackSource {
        int32_t File = -1, Stream = -1;
    };
    TTrackSource TrackSources[MaxFiles][MaxStreams];
    // One output stream per audio (subtitle) stream of the inputs, all made with the
    // same audio (subtitle) settings; subtitles the output cannot hold are left out
    // with a notice.
    void NewAudioTracks(AVFormatContext *Output);
    void NewSubtitleTracks(AVFormatContext *Output);
    // One stream of Kind per input stream of that kind, each made by Create with the
    // codec name and copy setting restored for it.
    void NewTracks(AVFormatContext *Output, AVMediaType Kind, char *&CodecName, int32_t &StreamCopy,
                   void (TCustomTranscoder::*Create)(AVFormatContext *));
    // The tracks of Kind the user's choice takes (all of them without a choice), less
    // the subtitle track drawn onto the pictures; a choice that names no track of the
    // inputs throws, naming the file and its tracks.
    struct TChosenTrack {
        int32_t File, Stream;
    };
    std::vector<TChosenTrack> ChosenTracks(AVMediaType Kind) const;
    // The subtitle track to draw onto the pictures, or nothing; a pick that names no
    // subtitle track of the inputs throws.
    std::optional<TChosenTrack> BurntTrack() const;
    // An output that does not keep its tracks takes one track of Kind: the first chosen
    // when the user chose (Chosen not empty), else the first of its kind as before.
    void NewChosenStream(AVFormatContext *Output, const std::vector<TChosenTrack> &Chosen,
                         void (TCustomTranscoder::*Create)(AVFormatContext *));
    // A subtitle track to burn in that cannot be drawn throws, saying why: none to draw
    // on (Pictures: whether the output gets a picture stream; copied pictures are not
    // drawn on), no such track, or one that is neither text nor pictures.
    void CheckBurnable(const AVOutputFormat *Format, bool Pictures) const;
    // Reads the track to burn in (SubtitleBurn.h) once the encoders are open; throws when
    // the output pictures' pixel format cannot be drawn on.
    void PrepareBurn();
    // The input-stream table index a kept track takes, or -1.
    int KeptTrackSource(int OutputFile, int OutputStream) const;
    // The source's language and title on a kept track.
    void CopyTrackTags(OutputStream &Ost, const InputStream &Ist);
    // Streams take the source's dispositions; where a source marks no picture or sound
    // track as the one to play (an MP3, an AVI), the first of its kind in each output
    // becomes the default, so that players select it. Subtitles keep the source's state:
    // one the source had switched off stays off.
    void MarkDefaultTracks();
    // Once the files are closed, each MP4 output's movie box is read and written back once:
    // the MP4 muxer switches on a subtitle track when none is marked default, so the
    // subtitle tracks not marked default are switched off again (Mp4TrackFlags.h), and the
    // track titles are put where every MP4 player looks (Mp4TrackTitles.h).
    void FinishMp4Tracks();
    // The chapters' language written into the closed Matroska and WebM outputs.
    void KeepChapterLanguages();
    // Whether the subtitle stream Source of input FileIndex can go into Output (a notice
    // says why not).
    bool SubtitleFits(const AVFormatContext *Output, int FileIndex, const AVStream *Source);
    // A copied stream whose codec the output's container cannot hold: the run fails with
    // the codec's name before any header is written.
    void CheckCopiedCodec(const OutputStream &Ost) const;
    // The first input's chapters and file tags in every output (tags set by options win).
    void KeepChaptersAndTags();
    void CopyChapters(const AVFormatContext *Input, AVFormatContext *Output);
    // The inputs' cover picture in every output whose format holds one (CoverArt.cpp):
    // streams and comments are added before the headers, the pictures written after.
    const AVStream *SourceCover() const;
    void KeepCoverArt();
    void WriteCoverPictures();
    // The source's clock for an encoder whose pictures follow the input's timing.
    void KeepSourceClock(OutputStream &Ost, const InputStream &Ist);

    // ---------------------------------------------------------------- source values (SourceValues.cpp)
public:
    // What the last opened video and audio streams say; the options keep what was given.
    const TSourceValues &SourceValues() const { return Source; }
    // The values a new output stream takes: an option given after the input that
    // supplied the value, else the input's value, else the option (its default).
    TOutputPictureValues OutputPictureValues() const;
    int32_t OutputAudioChannels() const;
    int32_t OutputSampleRate() const;

protected:
    TSourceValues Source;
    void MarkGiven(TSourceSetting Setting);
    bool GivenSinceSource(TSourceSetting Setting) const;
    void RecordVideoSource(const AVStream *Stream, const AVCodecParameters *Parameters);
    void RecordAudioSource(const AVCodecParameters *Parameters);
    // A crop cuts the size the output would take now: the size is given from here on.
    void TakeFrameSizeForCrop(const TOutputPictureValues &Now);

    // ---------------------------------------------------------------- upright pictures (UprightPictures.cpp)
    // Clockwise turn that shows each input video stream upright (0, 90, 180, 270).
    int PictureTurns[MaxFiles][MaxStreams] = {};
    // Called as a video input stream is configured: records its turn and gives the size
    // decisions the turned size.
    void NoteSourceTurn(const AVStream *Stream);
    // A copied video stream keeps the source's display matrix; where the output cannot
    // store it (Matroska), the run's end message says the copy plays sideways.
    void KeepDisplayMatrix(OutputStream &Ost, const InputStream &Ist);
    static constexpr const char *TurnNotKeptMessage =
        "plays sideways: Matroska keeps no turn here; MP4 - Copy Streams keeps it";
};
