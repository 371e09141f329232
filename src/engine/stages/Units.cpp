// The units, slots and tasks that pass between the stages.
#include "stages/Units.h"

#include <utility>

namespace stages {

Unit::Unit(Unit &&Other) noexcept { *this = std::move(Other); }

Unit &Unit::operator=(Unit &&Other) noexcept
{
    if (this == &Other)
        return *this;
    ff.av_frame_free(&Picture);
    ff.av_packet_free(&Packet);
    What = Other.What;
    Source = Other.Source;
    Pts = Other.Pts;
    NextPts = Other.NextPts;
    Quality = Other.Quality;
    DecodedChannels = Other.DecodedChannels;
    DecodedRate = Other.DecodedRate;
    Picture = std::exchange(Other.Picture, nullptr);
    Samples = std::move(Other.Samples);
    Packet = std::exchange(Other.Packet, nullptr);
    Error = std::move(Other.Error);
    return *this;
}

Unit::~Unit()
{
    ff.av_frame_free(&Picture);
    ff.av_packet_free(&Packet);
}

PacketSlot::~PacketSlot()
{
    for (Waiting &waiting : Packets)
        ff.av_packet_free(&waiting.Packet);
}

EncodeTask::EncodeTask(EncodeTask &&Other) noexcept { *this = std::move(Other); }

EncodeTask &EncodeTask::operator=(EncodeTask &&Other) noexcept
{
    if (this == &Other)
        return *this;
    ff.av_frame_free(&Picture);
    Slot = std::exchange(Other.Slot, nullptr);
    Picture = std::exchange(Other.Picture, nullptr);
    return *this;
}

EncodeTask::~EncodeTask() { ff.av_frame_free(&Picture); }

PacketSlot *SlotList::AddEncoderSlot(TCustomTranscoder::OutputStream *Ost)
{
    auto slot = std::make_unique<PacketSlot>();
    slot->Ost = Ost;
    slot->FromEncoder = true;
    std::lock_guard lock(Guard);
    Slots.push_back(std::move(slot));
    return Slots.back().get();
}

PacketSlot *SlotList::DeferralSlot()
{
    std::lock_guard lock(Guard);
    if (Slots.empty())
        return nullptr;
    if (!Slots.back()->FromEncoder)
        return Slots.back().get();
    auto slot = std::make_unique<PacketSlot>();
    slot->Ready = true;
    Slots.push_back(std::move(slot));
    return Slots.back().get();
}

void SlotList::MarkReady(PacketSlot *Slot)
{
    std::lock_guard lock(Guard);
    Slot->Ready = true;
    HeadReady.notify_all();
}

std::unique_ptr<PacketSlot> SlotList::TakeHead(bool Wait)
{
    std::unique_lock lock(Guard);
    if (Wait)
        HeadReady.wait(lock, [this] { return Slots.empty() || Slots.front()->Ready; });
    if (Slots.empty() || !Slots.front()->Ready)
        return nullptr;
    std::unique_ptr<PacketSlot> head = std::move(Slots.front());
    Slots.pop_front();
    return head;
}

size_t SlotList::Waiting()
{
    std::lock_guard lock(Guard);
    return Slots.size();
}

} // namespace stages
