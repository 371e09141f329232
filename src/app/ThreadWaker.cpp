/*
 * Wakes the object's own thread from elsewhere. Wake adds to an eventfd counter, the socket
 * notifier sees the counter readable in the object's thread, and Drain empties it and emits woken.
 * With the eventfd, several Wakes before a drain give one woken.
 */
#include "ThreadWaker.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

TThreadWaker::TThreadWaker(QObject *Parent) : QObject(Parent)
{
    Counter = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (Counter < 0)
        return;
    Notifier = new QSocketNotifier(Counter, QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, [this] { Drain(); });
}

TThreadWaker::~TThreadWaker()
{
    // Deleted before the descriptor is closed, so the notifier never watches a closed one.
    delete Notifier;
    if (Counter >= 0)
        close(Counter);
}

void TThreadWaker::Wake()
{
    if (Counter >= 0) {
        eventfd_write(Counter, 1);
        return;
    }
    // Without a kernel counter (none left to this process) a queued call does it.
    QMetaObject::invokeMethod(this, [this] { emit woken(); }, Qt::QueuedConnection);
}

void TThreadWaker::Drain()
{
    eventfd_t count = 0;
    eventfd_read(Counter, &count);
    emit woken();
}
