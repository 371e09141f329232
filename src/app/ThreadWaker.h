// Wakes the thread that owns it from any other thread: Wake() may be called anywhere,
// and woken() is emitted on the owning thread's event loop, once for any number of
// wakes that came before it ran.
//
// It uses an event counter of the kernel and a socket notifier rather than posting Qt
// events: a posted event is allocated on the calling thread and freed on the owning one
// inside the toolkit, a hand-over that the thread sanitizer cannot follow, whereas here
// no memory passes between the threads (the caller keeps its data behind its own lock).
#pragma once

#include <QObject>

class QSocketNotifier;

class TThreadWaker : public QObject {
    Q_OBJECT
public:
    explicit TThreadWaker(QObject *Parent = nullptr);
    ~TThreadWaker() override;

    // Any thread.
    void Wake();

signals:
    void woken();

private:
    void Drain();

    int Counter = -1;
    QSocketNotifier *Notifier = nullptr;
};
