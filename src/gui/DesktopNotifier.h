// The converter's word to the desktop over the session bus: the launcher's progress bar
// during a batch (the com.canonical.Unity.LauncherEntry signal that docks and task bars
// read) and a notification (org.freedesktop.Notifications) when a batch ends while the
// window is not looked at. Without a session bus, or without a notification service,
// nothing happens and nothing waits: every message is sent without waiting for a reply.
#pragma once

#include <QObject>
#include <QString>

class TDesktopNotifier : public QObject {
    Q_OBJECT
public:
    explicit TDesktopNotifier(QObject *Parent = nullptr);

    // The launcher's progress: Fraction 0..1, shown or not. Only changes are sent (in
    // whole percents).
    void ShowProgress(double Fraction, bool Visible);
    // A desktop notification from the program.
    void Notify(const QString &Summary, const QString &Body);

private:
    int SentPercent = -1;
    bool SentVisible = false;
};
