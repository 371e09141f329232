// A conversion split over three threads: the reading stage (reading, decoding, the frame
// stage), the output stage (frame-rate decisions, picture preparation, audio, copied
// streams, writing) and the video-encoding stage. Units pass between them in the order the
// single-threaded loop would handle them, and the packets reach the muxer in exactly that
// order too, so both ways write the same bytes.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "RunRecords.h"
#include "stages/Units.h"

// One pipelined run's shared state; the threads are joined before it goes.
struct TCustomTranscoder::RunPipeline {
    stages::BoundedQueue<stages::Unit> Units{stages::UnitQueueCapacity};
    stages::BoundedQueue<stages::EncodeTask> Encoding{stages::WaitingSlotLimit};
    // The output stage's copies of the input streams: their clocks follow the units.
    std::vector<InputStream> Clocks;
    std::thread Reader, Encoder;

    void AbortAndJoin();
};
