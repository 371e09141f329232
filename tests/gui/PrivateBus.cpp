/*
 * Starts a dbus-daemon from a configuration written into Folder and keeps the address it prints;
 * the destructor stops it. If dbus-daemon is missing, Missing says so and nothing starts.
 */
#include "PrivateBus.h"

#include <fstream>

#include "OutsidePrograms.h"

TPrivateBus::TPrivateBus(const std::string &Folder)
{
    const std::string config = Folder + "/bus.conf";
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                             "<auth>EXTERNAL</auth>"
                             "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    Missing = testing_support::OutsideProgramMissing("dbus-daemon");
    if (!Missing.empty())
        return;
    // --print-address=1 writes the bus address as the first line of standard output, so one line
    // is read; if none comes within five seconds, Address stays empty.
    Daemon.start("dbus-daemon", {"--nofork", "--print-address=1", "--config-file=" + QString::fromStdString(config)});
    if (Daemon.waitForStarted(5000) && Daemon.waitForReadyRead(5000))
        Address = QString::fromUtf8(Daemon.readLine()).trimmed();
}

TPrivateBus::~TPrivateBus()
{
    Daemon.terminate();
    Daemon.waitForFinished(5000);
}
