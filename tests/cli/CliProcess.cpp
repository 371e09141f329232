/*
 * Starts quillon-cli in a forked child and collects what it writes. Output goes either through two
 * close-on-exec pipes, one for standard output and one for standard error, or through a
 * pseudo-terminal whose master carries both. RunCli is the one-shot path: it constructs the
 * process, then calls Finish, which polls both descriptors until each ends and then reaps the
 * child. ReadLine and Fill serve tests that watch output while the child runs; the lines they hand
 * out are kept in Seen and the unread rest in Pending, so Finish still returns the whole output.
 * The destructor kills and reaps any child that Finish has not reaped.
 */
#include "CliProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace cli_testing {

namespace {

// Appends one read's worth of bytes to Into. End of stream, or any error other than EINTR or
// EAGAIN, closes Fd and sets it to -1, which is how the callers' loops learn that the stream is
// done.
void ReadAvailable(int &Fd, std::string &Into)
{
    char buffer[65536];
    const ssize_t count = read(Fd, buffer, sizeof buffer);
    if (count > 0) {
        Into.append(buffer, static_cast<size_t>(count));
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        close(Fd);
        Fd = -1;
    }
}

// Keeps the first Cores cores of the process's affinity mask.
void LimitCores(int Cores)
{
    cpu_set_t allowed, kept;
    CPU_ZERO(&kept);
    // Runs in the child before execv, where the mask carries over into the executed program; a
    // failure ends the child with status 126.
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        _exit(126);
    // Walks core numbers upward and keeps allowed ones until Cores are kept: with allowed cores
    // {0, 2, 5, 7} and Cores 2, kept is {0, 2}.
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&kept) < Cores; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            CPU_SET(cpu, &kept);
    if (sched_setaffinity(0, sizeof kept, &kept) != 0)
        _exit(126);
}

// Turns a waitpid status into a shell-style number: the exit code, or 128 plus the signal, so
// SIGINT (2) gives 130 and SIGTERM (15) gives 143; anything else gives -1.
int StatusOf(int WaitStatus)
{
    if (WIFEXITED(WaitStatus))
        return WEXITSTATUS(WaitStatus);
    if (WIFSIGNALED(WaitStatus))
        return 128 + WTERMSIG(WaitStatus);
    return -1;
}

} // namespace

std::string CliPath()
{
    return std::string(QUILLON_BIN_DIR) + "/quillon-cli";
}

// Splits Out at line feeds; a final line feed adds no empty line, and an empty Out gives no lines.
std::vector<std::string> CliResult::OutLines() const
{
    std::vector<std::string> lines;
    std::istringstream stream(Out);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

CliResult RunCli(const std::vector<std::string> &Arguments)
{
    CliProcess process(Arguments);
    return process.Finish();
}

// Runs only in the forked child. Words is taken by value so data() yields the writable char
// pointers execv needs; argv[0] is the path from CliPath.
void CliProcess::Exec(std::vector<std::string> Words, int Cores)
{
    if (Cores > 0)
        LimitCores(Cores);
    std::vector<char *> argv;
    for (std::string &word : Words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // The test runner may block signals; the program must see them as a shell starts it.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    execv(argv[0], argv.data());
    // execv returns only on failure; _exit ends the child without running the test process's exit
    // handlers, and Finish then reports status 127.
    _exit(127);
}

CliProcess::CliProcess(const std::vector<std::string> &Arguments, int TerminalColumns, int Cores)
{
    std::vector<std::string> words{CliPath()};
    words.insert(words.end(), Arguments.begin(), Arguments.end());
    // On a pseudo-terminal the master becomes OutFd and ErrFd stays -1, so standard error is read
    // as part of standard output; the height is fixed at 24 rows.
    if (TerminalColumns > 0) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = static_cast<unsigned short>(TerminalColumns);
        Pid = forkpty(&OutFd, nullptr, nullptr, &size);
        if (Pid < 0)
            throw std::runtime_error("forkpty failed");
        if (Pid == 0)
            Exec(words, Cores);
        return;
    }
    int out[2], err[2];
    // O_CLOEXEC keeps the pipe ends out of the executed program; dup2 makes copies without that
    // flag, so the child's standard output and error survive execv.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    Pid = fork();
    if (Pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        Exec(words, Cores);
    }
    // The parent drops its write ends so that its reads see end of stream once the child's copies
    // are closed.
    close(out[1]);
    close(err[1]);
    OutFd = out[0];
    ErrFd = err[0];
}

CliProcess::~CliProcess()
{
    // Kills and reaps a child that Finish has not reaped; Finish sets Pid to -1, so a finished
    // process is left alone.
    if (Pid > 0) {
        kill(Pid, SIGKILL);
        waitpid(Pid, nullptr, 0);
    }
    if (OutFd >= 0)
        close(OutFd);
    if (ErrFd >= 0)
        close(ErrFd);
}

bool CliProcess::Fill(int TimeoutMs)
{
    // poll ignores a descriptor of -1, so a stream that has already ended reports no events.
    // Returns false on timeout or poll error, and true when any stream had data, even if only
    // standard error did.
    pollfd fds[2] = {{OutFd, POLLIN, 0}, {ErrFd, POLLIN, 0}};
    const int ready = poll(fds, 2, TimeoutMs);
    if (ready <= 0)
        return false;
    if (fds[0].revents)
        ReadAvailable(OutFd, Pending);
    if (fds[1].revents)
        ReadAvailable(ErrFd, Err);
    return true;
}

bool CliProcess::ReadLine(std::string &Line, int TimeoutMs)
{
    // One deadline covers the whole call: each Fill waits only for what is left of TimeoutMs,
    // however many pieces arrive without a line feed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    for (;;) {
        const size_t newline = Pending.find('\n');
        if (newline != std::string::npos) {
            Line = Pending.substr(0, newline);
            Seen += Pending.substr(0, newline + 1);
            Pending.erase(0, newline + 1);
            return true;
        }
        // Standard output has ended without another line feed; any trailing partial line stays in
        // Pending for Finish.
        if (OutFd < 0)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !Fill(static_cast<int>(left)))
            return false;
    }
}

void CliProcess::Signal(int Number)
{
    kill(Pid, Number);
}

CliResult CliProcess::Finish()
{
    // Blocks with no timeout until both streams end, and only then reaps the child with waitpid.
    while (OutFd >= 0 || ErrFd >= 0) {
        pollfd fds[2] = {{OutFd, POLLIN, 0}, {ErrFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        if (OutFd >= 0 && fds[0].revents)
            ReadAvailable(OutFd, Pending);
        if (ErrFd >= 0 && fds[1].revents)
            ReadAvailable(ErrFd, Err);
    }
    int status = 0;
    waitpid(Pid, &status, 0);
    Pid = -1;
    CliResult result;
    result.ExitStatus = StatusOf(status);
    // Lines already handed out by ReadLine come first, followed by everything not yet read as
    // lines.
    result.Out = Seen + Pending;
    result.Err = Err;
    return result;
}

// Finds the first "Name": with no space after the colon. An unquoted value runs to the next comma
// or closing brace, so "eta_ms":null gives null. Inside a quoted value a backslash is dropped and
// the next character kept as it is.
std::string JsonField(const std::string &Line, const std::string &Name)
{
    const std::string key = "\"" + Name + "\":";
    size_t at = Line.find(key);
    if (at == std::string::npos)
        return std::string();
    at += key.size();
    if (Line[at] != '"') {
        const size_t end = Line.find_first_of(",}", at);
        return Line.substr(at, end - at);
    }
    std::string value;
    for (size_t i = at + 1; i < Line.size() && Line[i] != '"'; ++i) {
        if (Line[i] == '\\' && i + 1 < Line.size())
            ++i;
        value += Line[i];
    }
    return value;
}

int TestCores()
{
    cpu_set_t allowed;
    // If the mask cannot be read, one core is assumed.
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return 1;
    return CPU_COUNT(&allowed);
}

} // namespace cli_testing
