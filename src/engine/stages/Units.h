// What passes between the stages of a conversion, and the queues that carry it: decoded
// units from the reading stage, pictures for the encoding stage, and the packets waiting
// for their turn at the muxer. The packets reach the muxer in the order the units were
// read, whichever stage made them, so a run writes the same bytes on one thread or more.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "Transcoder.h"

namespace stages {

// What the reading stage hands to the output stage. A unit is made pointing at the
// reading stage's own picture, samples or packet, which stay valid only while it is
// handed over; a unit that crosses to another thread keeps its own (Keep).
struct Unit {
    enum Kind { Video, Audio, Copy, Flush, End, Failure };
    Kind What = End;
    int Source = 0;                  // input-stream table index
    // The input stream's clock as the reading stage left it for this unit.
    int64_t Pts = 0, NextPts = 0;
    float Quality = 0.0f;
    int DecodedChannels = 0, DecodedRate = 0;
    AVFrame *Picture = nullptr;      // Video: the picture (a reference of its own once kept)
    const uint8_t *Samples = nullptr;   // Audio: signed 16-bit interleaved
    int SamplesSize = 0;             // bytes
    AVPacket *Packet = nullptr;      // Copy: the packet (a reference of its own once kept)
    std::exception_ptr Error;        // Failure: what ended the reading stage

    // The units of input stream Ist, with its clock as it is now.
    static Unit VideoOf(const TCustomTranscoder::InputStream &Ist, AVFrame *Picture);
    static Unit AudioOf(const TCustomTranscoder::InputStream &Ist, const uint8_t *Samples, int Size);
    static Unit CopyOf(const TCustomTranscoder::InputStream &Ist, AVPacket *Packet);
    static Unit FlushOf(const TCustomTranscoder::InputStream &Ist);
    // Takes references or copies of what the unit points at, so that it outlives the
    // reading stage's next step.
    void Keep();

    Unit() = default;
    Unit(Unit &&Other) noexcept;
    Unit &operator=(Unit &&Other) noexcept;
    Unit(const Unit &) = delete;
    Unit &operator=(const Unit &) = delete;
    ~Unit();

private:
    bool Kept = false;               // Picture and Packet are the unit's own
    std::vector<uint8_t> KeptSamples;
};

// Where the reading stage hands its units: the queue to the output stage's thread, or
// the output stage itself when the stages run in turn.
class TUnitSink {
public:
    virtual ~TUnitSink() = default;
    virtual void Take(Unit &&Work) = 0;
};

// A first-in first-out queue of at most Capacity items between two threads. Abort wakes
// both sides for good: Push and Pop then return false.
template <typename Item>
class BoundedQueue {
public:
    explicit BoundedQueue(size_t Capacity) : Capacity(Capacity) {}

    bool Push(Item &&Value)
    {
        std::unique_lock lock(Guard);
        Changed.wait(lock, [this] { return Aborted || Items.size() < Capacity; });
        if (Aborted)
            return false;
        Items.push_back(std::move(Value));
        Changed.notify_all();
        return true;
    }

    bool Pop(Item &Value)
    {
        std::unique_lock lock(Guard);
        Changed.wait(lock, [this] { return Aborted || !Items.empty(); });
        if (Aborted)
            return false;
        Value = std::move(Items.front());
        Items.pop_front();
        Changed.notify_all();
        return true;
    }

    void Abort()
    {
        std::lock_guard lock(Guard);
        Aborted = true;
        Changed.notify_all();
    }

private:
    const size_t Capacity;
    std::mutex Guard;
    std::condition_variable Changed;
    std::deque<Item> Items;
    bool Aborted = false;
};

// Packets waiting for their turn at the muxer: those one picture (or the flush) gave the
// video encoder, or those the output stage made while earlier pictures were still being
// encoded.
struct PacketSlot {
    TCustomTranscoder::OutputStream *Ost = nullptr;   // the encoder's stream
    bool FromEncoder = false;        // raw encoder packets, still to be counted and timed
    bool Ready = false;              // guarded by the slot list's lock
    struct Waiting {
        TCustomTranscoder::OutputStream *Ost;
        AVPacket *Packet;
    };
    std::vector<Waiting> Packets;
    std::exception_ptr Error;
    ~PacketSlot();
};

// A picture for the encoding stage; a null Picture flushes the encoder.
struct EncodeTask {
    PacketSlot *Slot = nullptr;
    AVFrame *Picture = nullptr;
    EncodeTask() = default;
    EncodeTask(PacketSlot *Slot, AVFrame *Picture) : Slot(Slot), Picture(Picture) {}
    EncodeTask(EncodeTask &&Other) noexcept;
    EncodeTask &operator=(EncodeTask &&Other) noexcept;
    ~EncodeTask();
};

// Where the output stage hands pictures to encode: the queue to the encoding stage's
// thread, or the encoding stage itself when the stages run in turn.
class TTaskSink {
public:
    virtual ~TTaskSink() = default;
    virtual void Take(EncodeTask &&Task) = 0;
};

// Units queued between reading and output, pictures queued for the encoder: small, so
// that memory stays bounded (a few pictures each) whatever the file's length.
constexpr size_t UnitQueueCapacity = 8;
constexpr size_t WaitingSlotLimit = 8;

// The slots in muxing order. The output stage adds at the tail and writes from the head;
// the encoding stage fills the slots of its tasks.
class SlotList {
public:
    PacketSlot *AddEncoderSlot(TCustomTranscoder::OutputStream *Ost);
    // The slot at the tail for packets of the output stage, or null when nothing waits
    // (the packet can be written at once).
    PacketSlot *DeferralSlot();
    void MarkReady(PacketSlot *Slot);
    // The head slot when it is ready (Wait: waits for it), else null; the caller owns it.
    std::unique_ptr<PacketSlot> TakeHead(bool Wait);
    size_t Waiting();

private:
    std::mutex Guard;
    std::condition_variable HeadReady;
    std::deque<std::unique_ptr<PacketSlot>> Slots;
};

} // namespace stages
