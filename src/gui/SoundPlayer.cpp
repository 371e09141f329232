#include "SoundPlayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMediaDevices>
#include <QResource>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// A sound that has not finished this long after its own length is given up on, so a
// device that stalls cannot hang the window.
constexpr int PlaybackMarginMs = 500;
constexpr int PollIntervalMs = 10;

struct TWave {
    QAudioFormat Format;
    QByteArray Samples; // a view into the resource's bytes
};

quint32 ReadU32(const char *Bytes) { return qFromLittleEndian<quint32>(Bytes); }
quint16 ReadU16(const char *Bytes) { return qFromLittleEndian<quint16>(Bytes); }

QAudioFormat::SampleFormat SampleFormatFor(int BitsPerSample)
{
    switch (BitsPerSample) {
    case 8: return QAudioFormat::UInt8;
    case 16: return QAudioFormat::Int16;
    case 32: return QAudioFormat::Int32;
    default: return QAudioFormat::Unknown;
    }
}

bool ReadFormatChunk(const char *Chunk, quint32 Size, QAudioFormat &Format)
{
    constexpr quint16 PcmTag = 1;
    if (Size < 16 || ReadU16(Chunk) != PcmTag)
        return false;
    Format.setChannelCount(ReadU16(Chunk + 2));
    Format.setSampleRate(static_cast<int>(ReadU32(Chunk + 4)));
    Format.setSampleFormat(SampleFormatFor(ReadU16(Chunk + 14)));
    return Format.isValid();
}

// Walks the RIFF chunks of a PCM WAV file for its format and its samples.
bool ParseWave(const QByteArray &Bytes, TWave &Wave)
{
    const char *data = Bytes.constData();
    const qsizetype size = Bytes.size();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    for (qsizetype at = 12; at + 8 <= size;) {
        const quint32 chunkSize = ReadU32(data + at + 4);
        const char *chunk = data + at + 8;
        const qsizetype available = size - (at + 8);
        if (std::memcmp(data + at, "fmt ", 4) == 0) {
            haveFormat = chunkSize <= available && ReadFormatChunk(chunk, chunkSize, Wave.Format);
        } else if (std::memcmp(data + at, "data", 4) == 0) {
            Wave.Samples = QByteArray::fromRawData(chunk, std::min<qsizetype>(chunkSize, available));
            return haveFormat;
        }
        at += 8 + static_cast<qsizetype>(chunkSize) + (chunkSize & 1);
    }
    return false;
}

// Plays the samples on the device and waits for their end: until the device has played
// as much time as the sound lasts (having handed over all bytes is not the end: the
// device still holds some). User input waits meanwhile, so no button can be pressed
// again in the middle of the sound.
bool PlayOn(const QAudioDevice &Device, TWave &Wave)
{
    QBuffer buffer(&Wave.Samples);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QAudioSink sink(Device, Wave.Format);
    const qint64 lengthUs = Wave.Format.durationForBytes(static_cast<qint32>(Wave.Samples.size()));
    auto finished = [&sink, lengthUs] {
        return sink.state() == QAudio::StoppedState || sink.processedUSecs() >= lengthUs;
    };
    QEventLoop loop;
    QTimer watch;
    watch.setInterval(PollIntervalMs);
    QObject::connect(&watch, &QTimer::timeout, &loop, [&loop, &finished] {
        if (finished())
            loop.quit();
    });
    QTimer::singleShot(static_cast<int>(lengthUs / 1000) + PlaybackMarginMs, &loop, &QEventLoop::quit);
    sink.start(&buffer);
    if (sink.state() == QAudio::StoppedState)
        return false;
    watch.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    const bool played = sink.error() == QAudio::NoError || sink.error() == QAudio::UnderrunError;
    sink.stop();
    return played;
}

} // namespace

void UseGStreamerMediaBackend()
{
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

void InitQuillonResources()
{
    static const bool initialised = [] {
        Q_INIT_RESOURCE(quillon);
        return true;
    }();
    (void)initialised;
}

QString WaveResourcePath(const QString &Name)
{
    return QStringLiteral(":/WAV/") + Name.toUpper();
}

QString GlyphResourcePath(const QString &Name)
{
    return QStringLiteral(":/BITMAP/") + Name.toUpper();
}

bool PlayWaveResource(const QString &Name)
{
    if (!QCoreApplication::instance())
        return false;
    UseGStreamerMediaBackend();
    InitQuillonResources();
    const QResource resource(WaveResourcePath(Name));
    if (!resource.isValid())
        return false;
    const QByteArray bytes = resource.uncompressedData();
    TWave wave;
    if (!ParseWave(bytes, wave))
        return false;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(wave.Format))
        return false;
    return PlayOn(device, wave);
}
