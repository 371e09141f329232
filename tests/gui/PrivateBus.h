// A D-Bus bus of the test's own: dbus-daemon with a configuration that lets everything
// through, listening on a socket of its own under /tmp (a test's folder would make the
// socket's path too long). The window's tests use it as the session bus (desktop
// notifications) or as the system bus (the login manager).
#pragma once

#include <QProcess>
#include <QString>

#include <string>

class TPrivateBus {
public:
    explicit TPrivateBus(const std::string &Folder);
    ~TPrivateBus();
    TPrivateBus(const TPrivateBus &) = delete;
    TPrivateBus &operator=(const TPrivateBus &) = delete;

    QString Address;       // empty when the bus did not start
    std::string Missing;   // why dbus-daemon could not be started, naming its package

private:
    QProcess Daemon;
};
