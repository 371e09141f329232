// Engines whose run the test chooses, with opened files made by the test and a record of
// the terminate notifications that outlives the engine.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TranscodeThread.h"
#include "Transcoder.h"

// What the hooks saw; shared, so that it can be read after the engine is gone.
struct RunRecord {
    std::mutex Lock;
    std::condition_variable Changed;
    int Terminations = 0;
    std::thread::id TerminateThread;
    bool FinishedAtTerminate = false, ExceptionAtTerminate = false;
    std::string MessageAtTerminate;
    std::vector<std::pair<int, std::string>> Logged;
    bool TranscodeEnded = false;

    // Waits (bounded, so a fault fails instead of hanging) until the predicate holds.
    template <typename Predicate>
    bool WaitFor(Predicate predicate)
    {
        std::unique_lock lock(Lock);
        return Changed.wait_for(lock, std::chrono::seconds(20), predicate);
    }
    bool WaitForTermination()
    {
        return WaitFor([this] { return Terminations > 0; });
    }
};

// Polls a flag that is set without notification; bounded, so a fault fails the test.
inline bool Eventually(const std::atomic<bool> &flag)
{
    for (int i = 0; i < 20000 && !flag; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag;
}

// An engine made ready for the run-life tests: its hooks write into Record, and its run
// does what the test gives to Run (then notes that the run's work ended).
class WatchedEngine {
public:
    using Body = std::function<void(TCustomTranscoder &)>;

    WatchedEngine()
    {
        Engine->InitEngine();
        auto record = Record;
        Engine->LogHook = [record](TCustomTranscoder *, int level, const std::string &text) {
            std::lock_guard lock(record->Lock);
            record->Logged.emplace_back(level, text);
        };
        Engine->TerminateHook = [record](TCustomTranscoder *sender) {
            std::lock_guard lock(record->Lock);
            ++record->Terminations;
            record->TerminateThread = std::this_thread::get_id();
            record->FinishedAtTerminate = sender->Finished;
            record->ExceptionAtTerminate = sender->ExceptionRaised;
            record->MessageAtTerminate = sender->ExceptionMessage;
            record->Changed.notify_all();
        };
        Run({});
    }

    // The work of the engine's run; nothing by default.
    void Run(Body Work)
    {
        auto record = Record;
        Engine->RunHook = [record, Work = std::move(Work)](TCustomTranscoder &engine) {
            if (Work)
                Work(engine);
            std::lock_guard lock(record->Lock);
            record->TranscodeEnded = true;
            record->Changed.notify_all();
        };
    }

    TCustomTranscoder *operator->() const { return Engine.get(); }
    TCustomTranscoder &operator*() const { return *Engine; }
    // Destroys the engine (stopping and awaiting its run); the record stays.
    void reset() { Engine.reset(); }

    // An output context of the mpeg muxer for FileName; with OpenFile its file is created.
    AVFormatContext *AddOutput(const std::string &FileName, bool OpenFile = true)
    {
        AVFormatContext *output = nullptr;
        EXPECT_GE(ff.avformat_alloc_output_context2(&output, nullptr, "mpeg", FileName.c_str()), 0);
        if (OpenFile) {
            EXPECT_GE(ff.avio_open(&output->pb, FileName.c_str(), AVIO_FLAG_WRITE), 0);
        }
        Engine->OutputFiles[Engine->OutputFileCount++] = output;
        return output;
    }

    // A demuxer context with one video stream, standing for an opened input file.
    void AddInput()
    {
        AVFormatContext *input = ff.avformat_alloc_context();
        AVStream *stream = ff.avformat_new_stream(input, nullptr);
        stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        Engine->InputFiles[Engine->InputFileCount++] = input;
    }

    std::shared_ptr<RunRecord> Record = std::make_shared<RunRecord>();

private:
    std::unique_ptr<TCustomTranscoder> Engine = std::make_unique<TCustomTranscoder>();
};
