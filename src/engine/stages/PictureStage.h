// The picture stage: each picture the frame stage let through goes to an output stream's
// encoder where the output stage takes it. It decides how often the picture is shown at
// the output's rate (dropped, shown once, or repeated into the slots it skipped), crops,
// pads and scales it to the encoder's size and format, draws the burnt-in subtitles on
// it and hands it to the encoding stage.
#pragma once

#include "Transcoder.h"

namespace stages {

class TPictureStage {
public:
    using InputStream = TCustomTranscoder::InputStream;
    using OutputStream = TCustomTranscoder::OutputStream;

    explicit TPictureStage(TCustomTranscoder &Engine) : Engine(Engine) {}
    TPictureStage(const TPictureStage &) = delete;
    TPictureStage &operator=(const TPictureStage &) = delete;

    // A picture of Ist for Ost's encoder, at the clock the unit carried.
    void DoVideoOut(AVFormatContext *Output, OutputStream &Ost, InputStream &Ist, AVFrame *Picture);
    // The picture cropped, padded and scaled to the encoder's size and format: Picture
    // itself, a view of it, or the stream's own buffer; null (logged) when it cannot be.
    AVFrame *PreparePicture(OutputStream &Ost, AVFrame *Picture);

private:
    // The clock (µs) a decoded picture of Ist has as Ost's file counts it, from the
    // picture's own time where it has one.
    int64_t PictureClock(const OutputStream &Ost, const InputStream &Ist, const AVFrame *Picture) const;
    // The output picture Final with the subtitles showing at the source picture's time
    // drawn on (a copy), or Final itself when none shows.
    AVFrame *BurnSubtitles(OutputStream &Ost, const InputStream &Ist, const AVFrame *Picture, AVFrame *Final);
    // For the report's drop= and dup=: a picture left out, or Added showings of pictures
    // again (logged as Told, the repeats beyond the picture's own showing).
    void CountDropped();
    void CountDuplicated(int64_t Added, int64_t Told);

    TCustomTranscoder &Engine;
};

} // namespace stages
