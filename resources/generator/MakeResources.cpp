// Makes the program's sounds and speaker glyphs at build time, so that the repository
// holds their recipe rather than binary files.
//
//   make_resources <folder>   writes beep.wav, pop.wav, snap.wav, type.wav and
//                             spkfull.png, spkhalf.png, spkmute.png (the volume
//                             button) and camera.png (the snapshot button) into <folder>
//
// The sounds are 16-bit mono PCM at 22050 Hz; noise comes from a fixed-seed generator so
// every build writes the same bytes.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int SampleRate = 22050;
constexpr double Pi = std::numbers::pi;

using Samples = std::vector<double>; // -1..1

// ---- sounds

class Noise {
public:
    double Next()
    {
        State = State * 1664525u + 1013904223u;
        return static_cast<double>(State >> 8) / static_cast<double>(1u << 23) - 1.0;
    }

private:
    uint32_t State = 0x5eed1234u;
};

Samples Silence(double Seconds)
{
    return Samples(static_cast<std::size_t>(Seconds * SampleRate), 0.0);
}

// Short linear fades at both ends keep the speaker from clicking.
void Fade(Samples &Sound, double Seconds)
{
    const std::size_t length = std::min(Sound.size() / 2, static_cast<std::size_t>(Seconds * SampleRate));
    for (std::size_t i = 0; i < length; ++i) {
        const double gain = static_cast<double>(i) / static_cast<double>(length);
        Sound[i] *= gain;
        Sound[Sound.size() - 1 - i] *= gain;
    }
}

// A plain 880 Hz tone.
Samples Beep()
{
    Samples sound = Silence(0.18);
    for (std::size_t i = 0; i < sound.size(); ++i)
        sound[i] = 0.5 * std::sin(2 * Pi * 880.0 * static_cast<double>(i) / SampleRate);
    Fade(sound, 0.005);
    return sound;
}

// A falling blip that dies away quickly.
Samples Pop()
{
    Samples sound = Silence(0.06);
    double phase = 0;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / SampleRate;
        phase += 2 * Pi * (150.0 + 650.0 * std::exp(-t * 60.0)) / SampleRate;
        sound[i] = 0.7 * std::sin(phase) * std::exp(-t * 55.0);
    }
    Fade(sound, 0.002);
    return sound;
}

// A burst of high-passed noise with a dull knock under it, starting at Start seconds.
void AddClack(Samples &Sound, double Start, double Length, double Decay, double Level, Noise &Source)
{
    const std::size_t first = static_cast<std::size_t>(Start * SampleRate);
    const std::size_t count = static_cast<std::size_t>(Length * SampleRate);
    double previous = 0;
    for (std::size_t i = 0; i < count && first + i < Sound.size(); ++i) {
        const double t = static_cast<double>(i) / SampleRate;
        const double white = Source.Next();
        const double hiss = white - 0.85 * previous; // simple high-pass: a crisp edge
        previous = white;
        const double knock = std::sin(2 * Pi * 180.0 * t);
        Sound[first + i] += Level * std::exp(-t * Decay) * (0.7 * hiss + 0.3 * knock);
    }
}

// The camera: the shutter opens and closes.
Samples Snap()
{
    Noise source;
    Samples sound = Silence(0.16);
    AddClack(sound, 0.000, 0.045, 90.0, 0.8, source);
    AddClack(sound, 0.075, 0.060, 70.0, 0.6, source);
    Fade(sound, 0.001);
    return sound;
}

// One typewriter key.
Samples Type()
{
    Noise source;
    Samples sound = Silence(0.05);
    AddClack(sound, 0.0, 0.05, 150.0, 0.8, source);
    Fade(sound, 0.001);
    return sound;
}

void PutLittleEndian(std::string &Bytes, uint32_t Value, int Size)
{
    for (int i = 0; i < Size; ++i)
        Bytes.push_back(static_cast<char>((Value >> (8 * i)) & 0xff));
}

std::string WaveFile(const Samples &Sound)
{
    const uint32_t dataSize = static_cast<uint32_t>(Sound.size() * 2);
    std::string bytes = "RIFF";
    PutLittleEndian(bytes, 36 + dataSize, 4);
    bytes += "WAVEfmt ";
    PutLittleEndian(bytes, 16, 4);
    PutLittleEndian(bytes, 1, 2);              // PCM
    PutLittleEndian(bytes, 1, 2);              // mono
    PutLittleEndian(bytes, SampleRate, 4);
    PutLittleEndian(bytes, SampleRate * 2, 4); // bytes per second
    PutLittleEndian(bytes, 2, 2);              // block align
    PutLittleEndian(bytes, 16, 2);             // bits per sample
    bytes += "data";
    PutLittleEndian(bytes, dataSize, 4);
    for (double sample : Sound) {
        const auto value = static_cast<int16_t>(std::lround(std::clamp(sample, -1.0, 1.0) * 32767.0));
        PutLittleEndian(bytes, static_cast<uint16_t>(value), 2);
    }
    return bytes;
}

bool WriteFile(const std::string &Path, const std::string &Bytes)
{
    std::ofstream file(Path, std::ios::binary | std::ios::trunc);
    file.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    return static_cast<bool>(file);
}

// ---- speaker glyphs, 16 x 16 with a transparent background

constexpr int GlyphSize = 16;

void DrawSpeaker(QPainter &Painter)
{
    QPainterPath speaker;
    speaker.moveTo(1.5, 5.5);
    speaker.lineTo(4.5, 5.5);
    speaker.lineTo(8.5, 1.5);
    speaker.lineTo(8.5, 14.5);
    speaker.lineTo(4.5, 10.5);
    speaker.lineTo(1.5, 10.5);
    speaker.closeSubpath();
    Painter.setPen(QPen(QColor(40, 40, 40), 1.0));
    Painter.setBrush(QColor(120, 120, 120));
    Painter.drawPath(speaker);
}

// Sound waves: arcs centred on the cone, Count of them.
void DrawWaves(QPainter &Painter, int Count)
{
    Painter.setPen(QPen(QColor(30, 90, 200), 1.3, Qt::SolidLine, Qt::RoundCap));
    Painter.setBrush(Qt::NoBrush);
    for (int wave = 0; wave < Count; ++wave) {
        const double radius = 4.0 + 3.0 * wave;
        Painter.drawArc(QRectF(7.5 - radius, 8.0 - radius, 2 * radius, 2 * radius), -45 * 16, 90 * 16);
    }
}

void DrawCross(QPainter &Painter)
{
    Painter.setPen(QPen(QColor(200, 30, 30), 1.6, Qt::SolidLine, Qt::RoundCap));
    Painter.drawLine(QPointF(10.5, 5.5), QPointF(14.5, 10.5));
    Painter.drawLine(QPointF(14.5, 5.5), QPointF(10.5, 10.5));
}

// The snapshot button: a small camera.
void DrawCamera(QPainter &Painter)
{
    Painter.setPen(QPen(QColor(40, 40, 40), 1.0));
    Painter.setBrush(QColor(120, 120, 120));
    Painter.drawRoundedRect(QRectF(1.5, 4.5, 13.0, 9.0), 1.5, 1.5);
    Painter.drawRect(QRectF(5.5, 2.5, 5.0, 2.0));
    Painter.setBrush(QColor(30, 90, 200));
    Painter.drawEllipse(QPointF(8.0, 9.0), 3.0, 3.0);
}

bool WriteGlyph(const std::string &Path, const std::function<void(QPainter &)> &DrawMark)
{
    QImage glyph(GlyphSize, GlyphSize, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    {
        QPainter painter(&glyph);
        painter.setRenderHint(QPainter::Antialiasing);
        DrawMark(painter);
    }
    return glyph.save(QString::fromStdString(Path), "PNG");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_resources <folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const bool written = WriteFile(folder + "beep.wav", WaveFile(Beep())) &&
                         WriteFile(folder + "pop.wav", WaveFile(Pop())) &&
                         WriteFile(folder + "snap.wav", WaveFile(Snap())) &&
                         WriteFile(folder + "type.wav", WaveFile(Type())) &&
                         WriteGlyph(folder + "spkfull.png", [](QPainter &p) { DrawSpeaker(p); DrawWaves(p, 2); }) &&
                         WriteGlyph(folder + "spkhalf.png", [](QPainter &p) { DrawSpeaker(p); DrawWaves(p, 1); }) &&
                         WriteGlyph(folder + "spkmute.png", [](QPainter &p) { DrawSpeaker(p); DrawCross(p); }) &&
                         WriteGlyph(folder + "camera.png", DrawCamera);
    if (!written) {
        std::fprintf(stderr, "make_resources: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
