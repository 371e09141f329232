// The program's sounds and glyphs as built into it, and playing a sound on a machine
// that may have no audio device.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMediaDevices>
#include <QAudioDevice>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>

#include "SoundPlayer.h"

namespace {

// What ReadWave learned of a WAV file; on a header it does not recognise, every field stays zero
// or false.
struct TWaveFacts {
    bool Pcm = false;
    int Channels = 0, SampleRate = 0, Bits = 0;
    int Samples = 0;
    int Peak = 0;
};

// Reads the canonical 44-byte header the generator writes and the samples after it.
TWaveFacts ReadWave(const QByteArray &Bytes)
{
    TWaveFacts facts;
    // Returning the default facts makes every later check fail, so anything but RIFF/WAVE with
    // "fmt " at byte 12 and "data" at byte 36 is reported rather than misread.
    if (Bytes.size() < 44 || !Bytes.startsWith("RIFF") || Bytes.mid(8, 8) != "WAVEfmt " || Bytes.mid(36, 4) != "data")
        return facts;
    const char *data = Bytes.constData();
    // Format code 1 at byte 20 means uncompressed PCM; channels, sample rate and bits follow at
    // bytes 22, 24 and 34, all little-endian.
    facts.Pcm = qFromLittleEndian<quint16>(data + 20) == 1;
    facts.Channels = qFromLittleEndian<quint16>(data + 22);
    facts.SampleRate = static_cast<int>(qFromLittleEndian<quint32>(data + 24));
    facts.Bits = qFromLittleEndian<quint16>(data + 34);
    const auto dataSize = static_cast<int>(qFromLittleEndian<quint32>(data + 40));
    // If the data size disagrees with the bytes actually present, Samples and Peak stay zero, so
    // the length and loudness checks fail.
    if (dataSize != Bytes.size() - 44)
        return facts;
    // Two bytes per sample, the 16-bit mono layout the test then checks the header claims.
    facts.Samples = dataSize / 2;
    for (int i = 0; i < facts.Samples; ++i)
        facts.Peak = std::max(facts.Peak, std::abs(static_cast<int>(qFromLittleEndian<qint16>(data + 44 + 2 * i))));
    return facts;
}

class WaveResourceTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override { InitQuillonResources(); }
};

TEST_P(WaveResourceTest, IsAnAudiblePcmSoundOfAFractionOfASecond)
{
    QFile resource(WaveResourcePath(GetParam()));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly)) << resource.fileName().toStdString();
    const TWaveFacts wave = ReadWave(resource.readAll());
    EXPECT_TRUE(wave.Pcm);
    EXPECT_EQ(wave.Channels, 1);
    EXPECT_EQ(wave.Bits, 16);
    EXPECT_EQ(wave.SampleRate, 22050);
    // At 22050 Hz the bounds are 441 samples and 22050 samples.
    EXPECT_GT(wave.Samples, wave.SampleRate / 50);  // longer than 20 ms
    EXPECT_LT(wave.Samples, wave.SampleRate);       // shorter than a second
    // The peak must exceed 8191, a quarter of 16-bit full scale, so a near-silent sound fails.
    EXPECT_GT(wave.Peak, 32767 / 4);
}

TEST_P(WaveResourceTest, PlayingReturnsWhetherOrNotThereIsADevice)
{
    QElapsedTimer clock;
    clock.start();
    // The name is lowered to show that playing finds the sound in any letter case.
    const bool played = PlayWaveResource(QString::fromLatin1(GetParam()).toLower());
    EXPECT_LT(clock.elapsed(), 3000);
    // The result is pinned down only without an output device; with one, either result passes as
    // long as it came back in time.
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        EXPECT_FALSE(played);
    }
}

// Each case is named after its sound, so a listing shows for example .../BEEP.
INSTANTIATE_TEST_SUITE_P(Sounds, WaveResourceTest, ::testing::Values("BEEP", "POP", "SNAP", "TYPE"),
                         [](const auto &Info) { return std::string(Info.param); });

TEST(WaveResources, NamesAreFoundInAnyLetterCase)
{
    EXPECT_EQ(WaveResourcePath("Snap"), ":/WAV/SNAP");
    EXPECT_EQ(GlyphResourcePath("spkmute"), ":/BITMAP/SPKMUTE");
    EXPECT_FALSE(PlayWaveResource("NOSUCHSOUND"));
}

TEST(GlyphResources, AreSmallPicturesOnATransparentGround)
{
    InitQuillonResources();
    std::vector<QImage> speakers;
    for (const char *name : {"SPKFULL", "SPKHALF", "SPKMUTE", "CAMERA"}) {
        SCOPED_TRACE(name);
        const QImage glyph(GlyphResourcePath(name));
        ASSERT_FALSE(glyph.isNull());
        EXPECT_EQ(glyph.size(), QSize(16, 16));
        EXPECT_TRUE(glyph.hasAlphaChannel());
        // The corner must be fully transparent and the centre fully opaque.
        EXPECT_EQ(qAlpha(glyph.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(glyph.pixel(8, 8)), 255);
        speakers.push_back(glyph);
    }
    // The three speaker glyphs must differ pairwise; the camera glyph, pushed fourth, is not
    // compared.
    EXPECT_NE(speakers[0], speakers[1]);
    EXPECT_NE(speakers[1], speakers[2]);
    EXPECT_NE(speakers[0], speakers[2]);
}

} // namespace
