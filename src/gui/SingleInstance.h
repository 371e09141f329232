// One window per session: the running window offers itself on the session bus under the
// program's desktop id, and a second start hands it the files named on its command line
// (as absolute paths, since the running window has its own working folder) and ends, as
// desktop programs do. `quillon --new-window` skips the hand-over.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

class TMainWindow;

// The bus name, object path and interface the running window answers on.
QString WindowServiceName();
inline constexpr char WindowObjectPath[] = "/Window";
inline constexpr char WindowInterface[] = "example.ombrel.Quillon.Window";

// Offers Window on Bus; false when another window owns the name already (or there is no
// bus): the window then simply runs on its own.
bool OfferWindowOnBus(TMainWindow &Window, QDBusConnection Bus);

// Hands Files to the window running on Bus: true when one took them (the caller ends),
// false when none runs or it did not answer (the caller opens its own window).
bool HandFilesToRunningWindow(QDBusConnection Bus, const QStringList &Files);

// The window's side of the bus: AddFiles(array of string) adds the files as a drop does
// and brings the window to the front.
class TWindowService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "example.ombrel.Quillon.Window")
public:
    explicit TWindowService(TMainWindow &Window);

public slots:
    void AddFiles(const QStringList &Files);

private:
    TMainWindow &Window;
};
