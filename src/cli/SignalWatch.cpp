#include "SignalWatch.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>

#include "ExitStatus.h"

namespace signal_watch {

namespace {

std::atomic<int> FirstSignal{0};

sigset_t StopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

[[noreturn]] void QuitAtOnce(int Signal)
{
    // Files being written stay as they are; the line feed also ends a terminal's status line.
    constexpr char message[] = "\nquillon-cli: quit at once\n";
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    _exit(exit_status::SignalBase + Signal);
}

} // namespace

void BlockStopSignals()
{
    sigset_t set = StopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void StartWatcher(std::function<void(int Signal)> OnStop)
{
    // Detached: it lives until the process ends, blocked in sigwait.
    std::thread([OnStop = std::move(OnStop)] {
        const sigset_t set = StopSignals();
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0)
                continue;
            int none = 0;
            if (!FirstSignal.compare_exchange_strong(none, signal))
                QuitAtOnce(signal);
            OnStop(signal);
        }
    }).detach();
}

int StopSignal()
{
    return FirstSignal.load();
}

} // namespace signal_watch
