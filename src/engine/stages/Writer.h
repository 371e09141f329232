// The writing stage: the one way packets of the output streams reach the muxers. It keeps
// each stream's decoding times increasing, fails an output that grows beyond what the
// input read so far can hold, holds back packets whose turn has not come (pictures handed
// to the encoding stage before them are written first), and writes the trailers.
#pragma once

#include <atomic>
#include <memory>

#include "stages/Stage.h"

namespace stages {

// Its items are the slots of packets in muxing order, taken as their turn comes.
class TWriter : public TStage<std::unique_ptr<PacketSlot>> {
public:
    explicit TWriter(TCustomTranscoder &Engine) : Engine(Engine) {}

    // A packet of Ost, timed in the stream's time base: written now, or after the
    // packets of the pictures still being encoded. The packet is left to the caller.
    void WriteStreamPacket(TCustomTranscoder::OutputStream &Ost, AVPacket *Packet);
    // Hands Packet to the muxer of Output, which interleaves it with the other streams.
    void WriteFrame(AVFormatContext *Output, AVPacket *Packet, AVCodecContext *Encoder);
    // A packet of Ost's encoder, timed in the stream's time base and written in its turn;
    // the packet is emptied.
    void WriteEncodedPacket(TCustomTranscoder::OutputStream &Ost, AVPacket *Packet);
    // A slot at the tail of the muxing order for what one picture (or the flush) handed
    // to the encoding stage will give; the encoding stage marks it ready.
    PacketSlot *AddEncoderSlot(TCustomTranscoder::OutputStream *Ost) { return Waiting.AddEncoderSlot(Ost); }
    SlotList &Slots() { return Waiting; }
    // Writes the waiting packets whose turn has come (All: waits for every one).
    void WriteWaitingPackets(bool All);
    // Writes the packets of one slot; a failure of its encoding is raised here.
    bool Work(std::unique_ptr<PacketSlot> &Slot) override;
    void WriteTrailers();
    // How far input File has been read (bytes), as the reading stage tells it.
    void NoteInputRead(int File, int64_t Position) { BytesRead[File] = Position; }
    int64_t PacketsWritten() const { return Written; }

private:
    // A packet of Ost's encoder moved from the encoder's time base to the stream's.
    void TimeEncodedPacket(const TCustomTranscoder::OutputStream &Ost, AVPacket *Packet);
    void WriteStreamPacketNow(TCustomTranscoder::OutputStream &Ost, AVPacket *Packet);
    // Keeps the packet for later when earlier ones wait; false when it may go now.
    bool DeferPacket(TCustomTranscoder::OutputStream &Ost, const AVPacket *Packet);
    void CheckOutputGrowth(TCustomTranscoder::OutputStream &Ost, const AVPacket *Packet);

    TCustomTranscoder &Engine;
    SlotList Waiting;
    std::atomic<int64_t> BytesRead[MaxFiles] = {};
    int64_t Written = 0;   // media packets handed to the muxers
};

} // namespace stages
