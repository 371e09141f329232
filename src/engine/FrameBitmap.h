// A 24-bit picture handed to the owner's custom frame hook: rows of packed B, G, R bytes,
// top row first. The owner may paint into it from its own thread while the engine waits,
// so the engine holds the bitmap's lock for the duration of the hook call.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

class TFrameBitmap {
public:
    TFrameBitmap(int Width, int Height);

    int Width() const { return BitmapWidth; }
    int Height() const { return BitmapHeight; }
    // Bytes of one row that hold pixels (3 per pixel).
    int RowBytes() const { return BitmapWidth * 3; }
    // Distance between the starts of two rows (rows are padded to four bytes).
    int Stride() const { return BitmapStride; }

    uint8_t *ScanLine(int Row) { return Pixels.data() + static_cast<size_t>(Row) * BitmapStride; }
    const uint8_t *ScanLine(int Row) const { return Pixels.data() + static_cast<size_t>(Row) * BitmapStride; }

    // The canvas lock: re-entrant, so a hook may lock again while the engine holds it.
    void Lock() { CanvasLock.lock(); }
    void Unlock() { CanvasLock.unlock(); }

    // Copies rows of packed BGR pixels in (FromPicture) or out (ToPicture); each row
    // of the picture holds at least RowBytes() bytes, LineSize apart.
    void FromPicture(const uint8_t *Data, int LineSize);
    void ToPicture(uint8_t *Data, int LineSize) const;

private:
    int BitmapWidth, BitmapHeight, BitmapStride;
    std::vector<uint8_t> Pixels;
    std::recursive_mutex CanvasLock;
};
