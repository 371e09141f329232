// main() of the window tests: one application object for all of them, on the offscreen
// platform unless another one is asked for. The window binds the media libraries itself.
//
// Plain "offscreen" gets a screen of a common desktop's size (the platform's own is
// 800x600, smaller than the window's first size): the tests of the window's first size
// see it as on a desktop, and the tests of small screens and scale factors start a child
// with a screen of their own (ScreenConfig).
#include <QApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

#include <gtest/gtest.h>

#include "ScreenConfig.h"

int main(int argc, char **argv)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    QString config;
    if (platform.isEmpty() || platform == "offscreen") {
        config = QDir::temp().filePath(QString("quillon-gui-tests-screen-%1.json").arg(getpid()));
        gui_tests::WriteScreenConfig(config, 1920, 1080);
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    }
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!config.isEmpty())
        QFile::remove(config);
    return result;
}
