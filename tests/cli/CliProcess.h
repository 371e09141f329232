// Runs the built quillon-cli as a child process: its exit status, what it wrote to
// standard output and standard error, and (for the stop tests) its output line by line
// while it runs, with signals sent to it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace cli_testing {

std::string CliPath();

struct CliResult {
    int ExitStatus = -1;      // 128 + signal when the process died of a signal
    std::string Out, Err;
    std::vector<std::string> OutLines() const;
};

// Runs quillon-cli with Arguments and waits for it; stdout and stderr are pipes (not a
// terminal).
CliResult RunCli(const std::vector<std::string> &Arguments);

// A running quillon-cli whose standard output is read as it comes. With TerminalColumns
// above 0 it runs on a pseudo-terminal that wide (standard error then arrives mixed into
// standard output). With Cores above 0 it may run on that many of the test's cores only
// (its CPU affinity), as under `taskset`.
class CliProcess {
public:
    explicit CliProcess(const std::vector<std::string> &Arguments, int TerminalColumns = 0, int Cores = 0);
    ~CliProcess();
    CliProcess(const CliProcess &) = delete;
    CliProcess &operator=(const CliProcess &) = delete;

    // The next line of standard output without its line feed; false at its end or when
    // nothing came within TimeoutMs.
    bool ReadLine(std::string &Line, int TimeoutMs = 120000);
    void Signal(int Number);
    // Reads the rest and waits for the end; the exit status as in CliResult.
    CliResult Finish();

private:
    bool Fill(int TimeoutMs);
    static void Exec(std::vector<std::string> Words, int Cores);

    pid_t Pid = -1;
    int OutFd = -1, ErrFd = -1;
    std::string Pending, Err, Seen;
};

// The value of a field in one JSON line of quillon-cli ("status" in {"status":"Done"}),
// texts unescaped for the simple cases the tests use; empty when absent.
std::string JsonField(const std::string &Line, const std::string &Name);

// The number of cores the test may run on.
int TestCores();

} // namespace cli_testing
