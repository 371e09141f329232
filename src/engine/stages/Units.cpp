// The units, slots and tasks that pass between the stages.
#include "stages/Units.h"

#include "RunRecords.h"

#include <utility>

namespace stages {

// Member initializers leave the new unit empty and unkept, so the assignment it delegates to frees
// nothing before taking Other's contents.
Unit::Unit(Unit &&Other) noexcept { *this = std::move(Other); }

Unit &Unit::operator=(Unit &&Other) noexcept
{
    // Without this guard, a kept unit moved onto itself would free its own picture and packet and
    // then take back the freed pointers.
    if (this == &Other)
        return *this;
    // Only a kept unit owns Picture and Packet; an unkept one points at the reading stage's
    // objects, which must not be freed here.
    if (Kept) {
        ff.av_frame_free(&Picture);
        ff.av_packet_free(&Packet);
    }
    What = Other.What;
    Source = Other.Source;
    Pts = Other.Pts;
    NextPts = Other.NextPts;
    Quality = Other.Quality;
    DecodedChannels = Other.DecodedChannels;
    DecodedRate = Other.DecodedRate;
    // Other is left with null pointers and Kept false, so its destructor frees nothing that now
    // belongs to this unit.
    Picture = std::exchange(Other.Picture, nullptr);
    Packet = std::exchange(Other.Packet, nullptr);
    Kept = std::exchange(Other.Kept, false);
    KeptSamples = std::move(Other.KeptSamples);
    // Kept already holds Other's state here: a kept unit's samples live in its own vector, while
    // an unkept unit still points into the reading stage's buffer.
    Samples = Kept ? KeptSamples.data() : Other.Samples;
    SamplesSize = Other.SamplesSize;
    Other.Samples = nullptr;
    Other.SamplesSize = 0;
    Error = std::move(Other.Error);
    return *this;
}

Unit::~Unit()
{
    if (Kept) {
        ff.av_frame_free(&Picture);
        ff.av_packet_free(&Packet);
    }
}

namespace {

// Whether every plane of Picture lies in one of its own buffers: the frame stage may
// point them at the engine's working copy, which the next picture overwrites.
bool PlanesOwned(const AVFrame *Picture)
{
    // Planes are checked up to the first null pointer; each must fall inside one of the frame's
    // reference-counted buffers, with null buffers skipped.
    for (int plane = 0; plane < AV_NUM_DATA_POINTERS && Picture->data[plane]; ++plane) {
        bool inside = false;
        for (const AVBufferRef *buffer : Picture->buf)
            if (buffer && Picture->data[plane] >= buffer->data && Picture->data[plane] < buffer->data + buffer->size)
                inside = true;
        if (!inside)
            return false;
    }
    return true;
}

// A reference to Picture that stays valid after the reading stage moves on.
AVFrame *KeptPicture(const AVFrame *Picture)
{
    AVFrame *kept = ff.av_frame_alloc();
    if (!kept)
        throw TranscodeException("av_mallocz fail");
    // Owned planes need only a new reference, with no pixel copy; otherwise fresh buffers of the
    // same format and size get the pixels and frame properties copied in.
    bool made = PlanesOwned(Picture) ? ff.av_frame_ref(kept, Picture) >= 0 : [&] {
        kept->format = Picture->format;
        kept->width = Picture->width;
        kept->height = Picture->height;
        return ff.av_frame_get_buffer(kept, 0) >= 0 && ff.av_frame_copy(kept, Picture) >= 0 &&
               ff.av_frame_copy_props(kept, Picture) >= 0;
    }();
    // Any failed step frees the partly built frame and is reported like an allocation failure.
    if (!made) {
        ff.av_frame_free(&kept);
        throw TranscodeException("av_mallocz fail");
    }
    return kept;
}

// The clock is copied at creation, so the output stage sees the stream's clock as it was for this
// unit even after the reading stage has moved on.
Unit UnitOf(Unit::Kind What, const TCustomTranscoder::InputStream &Ist)
{
    Unit unit;
    unit.What = What;
    unit.Source = Ist.TableIndex;
    unit.Pts = Ist.Pts;
    unit.NextPts = Ist.NextPts;
    unit.Quality = Ist.Quality;
    unit.DecodedChannels = Ist.DecodedChannels;
    unit.DecodedRate = Ist.DecodedRate;
    return unit;
}

} // namespace

Unit Unit::VideoOf(const TCustomTranscoder::InputStream &Ist, AVFrame *Picture)
{
    Unit unit = UnitOf(Video, Ist);
    unit.Picture = Picture;
    return unit;
}

Unit Unit::AudioOf(const TCustomTranscoder::InputStream &Ist, const uint8_t *Samples, int Size)
{
    Unit unit = UnitOf(Audio, Ist);
    unit.Samples = Samples;
    unit.SamplesSize = Size;
    return unit;
}

Unit Unit::CopyOf(const TCustomTranscoder::InputStream &Ist, AVPacket *Packet)
{
    Unit unit = UnitOf(Copy, Ist);
    unit.Packet = Packet;
    return unit;
}

Unit Unit::FlushOf(const TCustomTranscoder::InputStream &Ist) { return UnitOf(Flush, Ist); }

void Unit::Keep()
{
    // Calling Keep again is a no-op, since the unit already owns its data.
    if (Kept)
        return;
    // Copies are made before any field changes, so a failed packet clone frees the new picture and
    // leaves the unit as it was.
    AVFrame *picture = Picture ? KeptPicture(Picture) : nullptr;
    AVPacket *packet = Packet ? ff.av_packet_clone(Packet) : nullptr;
    if (Packet && !packet) {
        ff.av_frame_free(&picture);
        throw TranscodeException("av_mallocz fail");
    }
    // For video, copy and flush units Samples is null and SamplesSize 0, so this leaves an empty
    // vector.
    KeptSamples.assign(Samples, Samples + SamplesSize);
    Picture = picture;
    Packet = packet;
    Samples = KeptSamples.data();
    Kept = true;
}

// Work writes a slot's packets but does not free them; they are released here when the slot is
// destroyed.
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
    // A task owns its picture, so the one it held is freed before it takes Other's.
    ff.av_frame_free(&Picture);
    Slot = std::exchange(Other.Slot, nullptr);
    Picture = std::exchange(Other.Picture, nullptr);
    return *this;
}

EncodeTask::~EncodeTask() { ff.av_frame_free(&Picture); }

// An encoder slot starts not ready, which holds back every slot behind it until MarkReady is
// called on it.
PacketSlot *SlotList::AddEncoderSlot(TCustomTranscoder::OutputStream *Ost)
{
    auto slot = std::make_unique<PacketSlot>();
    slot->Ost = Ost;
    slot->FromEncoder = true;
    std::lock_guard lock(Guard);
    Slots.push_back(std::move(slot));
    return Slots.back().get();
}

// If the tail is already a deferral slot, it is reused, so consecutive output-stage packets share
// one slot. Otherwise a new slot is added, ready at once because its packets need no encoder and
// wait only for the slots ahead. With encoder slot A pending, packets P and Q both go into one new
// slot D; a later picture adds its slot after D, giving A, P, Q, then that picture.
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
    // Waiters in TakeHead recheck whether the head is now ready.
    HeadReady.notify_all();
}

std::unique_ptr<PacketSlot> SlotList::TakeHead(bool Wait)
{
    std::unique_lock lock(Guard);
    // With Wait, this blocks until the head is ready or the list is empty; an empty list still
    // returns null.
    if (Wait)
        HeadReady.wait(lock, [this] { return Slots.empty() || Slots.front()->Ready; });
    if (Slots.empty() || !Slots.front()->Ready)
        return nullptr;
    std::unique_ptr<PacketSlot> head = std::move(Slots.front());
    Slots.pop_front();
    return head;
}

// Ready and unready slots are both counted; WriteWaitingPackets compares this count with
// WaitingSlotLimit to decide whether to block.
size_t SlotList::Waiting()
{
    std::lock_guard lock(Guard);
    return Slots.size();
}

} // namespace stages
