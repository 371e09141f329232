// The video-encoding stage: each picture handed to it is encoded, and the packets the
// encoder gives go into the picture's slot, which the output stage writes in its turn.
// Pictures reach it through the run's hand-over (EncodePicture, on the output stage's
// thread): straight to Work when the stages run in turn, through a queue to its own
// thread otherwise. What is kept of every coded picture is counted where its packets are
// written (CountVideoPacket).
#pragma once

#include "stages/Stage.h"
#include "stages/Writer.h"

namespace stages {

class TEncodeStage : public TStage<EncodeTask> {
public:
    using OutputStream = TCustomTranscoder::OutputStream;

    TEncodeStage(TCustomTranscoder &Engine, SlotList &Slots) : Engine(Engine), Slots(Slots) {}
    // A failure stays in the task's slot, to be raised where the slot is written: the
    // stage goes on until its queue is aborted.
    bool Work(EncodeTask &Task) override;

    // Hands the picture in Frame (whose reference it takes) to the encoder of Ost; its
    // packets are written in their turn.
    void EncodePicture(OutputStream &Ost, AVFrame *Frame);
    // The encoder of Ost gives what it holds, in its turn.
    void FlushVideoEncoder(OutputStream &Ost);
    // What the report and the statistics file keep of a coded picture of Ost.
    void CountVideoPacket(OutputStream &Ost, const AVPacket *Packet);

private:
    // Picture (taken; null flushes) goes to the encoder, its packets to a new slot.
    void EncodeLater(OutputStream &Ost, AVFrame *Picture);
    // The first pass's statistics are the encoder's, read right after it gave Packet.
    void KeepPassStatistics(OutputStream &Ost, AVPacket *Packet);

    TCustomTranscoder &Engine;
    SlotList &Slots;
};

// The encoding stage taking each picture as the output stage hands it over, on the same
// thread; its packets are written at once, as nothing before them waits.
class TEncodeInTurn : public TTaskSink {
public:
    TEncodeInTurn(TEncodeStage &Stage, TWriter &Writer) : Stage(Stage), Writer(Writer) {}
    void Take(EncodeTask &&Task) override
    {
        EncodeTask task = std::move(Task);
        Stage.Work(task);
        Writer.WriteWaitingPackets(false);
    }

private:
    TEncodeStage &Stage;
    TWriter &Writer;
};

} // namespace stages
