// The scheduler: it wires a run's stages and runs them. Where a second core helps (see
// PipelineSuits), the reading stage and the video-encoding stage go on threads of their
// own beside the output stage, on the run's thread, joined by bounded queues; otherwise
// all of them run in turn on the run's thread. Units pass between them in the order the
// stages in turn would take them, and the packets reach the muxer in exactly that order
// too, so both ways write the same bytes. The stages never ask which way they run.
#pragma once

#include "Transcoder.h"

namespace run {

class TScheduler {
public:
    explicit TScheduler(TCustomTranscoder &Engine) : Engine(Engine) {}

    // The run's stages, wired the way that suits it, until the input ends, a stop is
    // asked or a stage fails (its exception leaves here once the threads are joined).
    void Run();

private:
    struct TPipeline;
    // Stages pay off only with a second core and where the output does not decide how
    // far the input is read.
    bool PipelineSuits() const;
    // The stages on three threads, or all in turn on the run's thread.
    void RunPipelined();
    void RunInTurn();
    void ReadingStage(TPipeline &Pipeline);
    void EncodingStage(TPipeline &Pipeline);

    TCustomTranscoder &Engine;
};

} // namespace run
