// A control whose choice the selected profile cannot carry out is disabled and says why
// in its tooltip; the others stay enabled. One table of profiles and what they leave out.
#include "GuiTestSupport.h"

#include <QSlider>

namespace gui_tests {
namespace {

struct TProfileCase {
    const char *Profile;
    bool Picture;            // quality, size and rate are used
    bool Sound;              // audio quality and channels are used
    bool Volume;
    const char *Why;         // what the disabled controls' tooltip says
};

const TProfileCase Cases[] = {
    {"MKV - Copy All Streams (*.mkv)", false, false, false, "copies the streams without re-encoding them"},
    {"MP4 - Copy Streams (*.mp4)", false, false, false, "copies the streams without re-encoding them"},
    {"MP3 - Mpeg Layer3 Audio (*.mp3)", false, true, true, "writes sound only"},
    {"FLAC - Free Lossless Audio (*.flac)", false, true, true, "writes sound only"},
    {"MP4 - H.264 Video (*.mp4)", true, true, true, ""},
    {"AVI - XviD Video (*.avi)", true, true, true, ""},
};

TEST_F(WindowTest, ControlsAProfileCannotUseAreDisabledWithTheReason)
{
    auto window = OpenWindow();
    auto *format = Control<QComboBox>(*window, "ComboOutputFormat");
    for (const TProfileCase &entry : Cases) {
        SCOPED_TRACE(entry.Profile);
        Pick(format, entry.Profile);
        ASSERT_EQ(format->currentText(), entry.Profile);
        const std::pair<const char *, bool> controls[] = {
            {"ComboVideoQuality", entry.Picture}, {"ComboVideoSize", entry.Picture},
            {"ComboVideoFramerate", entry.Picture}, {"ComboAudioQuality", entry.Sound},
            {"ComboAudioChannels", entry.Sound},  {"TrackBar1", entry.Volume}};
        for (const auto &[name, used] : controls) {
            QWidget *control = Control<QWidget>(*window, name);
            EXPECT_EQ(control->isEnabled(), used) << name;
            if (!used) {
                EXPECT_TRUE(control->toolTip().contains(entry.Why)) << name << ": " << control->toolTip().toStdString();
                EXPECT_TRUE(control->toolTip().contains(QString(entry.Profile).section(" (", 0, 0))) << name;
            } else if (control->toolTip().contains("does not use")) {
                ADD_FAILURE() << name << " still says " << control->toolTip().toStdString();
            }
        }
    }
}

} // namespace
} // namespace gui_tests
