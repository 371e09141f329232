/*
 * Runs fuzz cases in forked children, up to Jobs at once, and judges each from what it left in its
 * case folder. RunCases asks Next for a case whenever a slot is free. Start builds the case's
 * input from a seed clip, hashes it and forks a child whose output goes to child.log. The parent
 * polls every 10 ms and kills any child over the time bound. Judge then reads the results, the log
 * and the input again, and Count sorts each failure by its opening words into the batch figures,
 * while failed cases' recipes are appended to failures.txt.
 */
#include "Supervisor.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "MediaApi.h"
#include "SeedClips.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// An output fails only when it is over this many times its source's size and also beyond the
// container allowance below.
constexpr double MaxOutputRatio = 10.0;
// A source cut down to a few hundred bytes still converts to a file with the container's
// own headers (an AVI header alone takes several kilobytes): those bytes are allowed on top.
constexpr int64_t ContainerAllowance = 16 * 1024;

// What the sanitizers print when they find something.
const char *const SanitizerMarks[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                                      "ERROR: UndefinedBehaviorSanitizer", "WARNING: ThreadSanitizer"};

// Reads the whole file as one string; a file that cannot be opened reads as empty.
std::string ReadBytes(const std::string &Path)
{
    std::ifstream file(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool WriteBytes(const std::string &Path, const std::string &Bytes)
{
    std::ofstream file(Path, std::ios::binary | std::ios::trunc);
    file.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    return static_cast<bool>(file);
}

// 64-bit FNV-1a hash of the bytes, taken before the fork and again in Judge to tell whether the
// child changed its input file.
uint64_t Fnv1a(const std::string &Bytes)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (unsigned char byte : Bytes)
        hash = (hash ^ byte) * 0x100000001B3ull;
    return hash;
}

// One slot's case: its report, the input path and hash, the child's pid (-1 until forked), its
// start time, and whether it was killed for taking too long.
struct Running {
    CaseReport Report;
    std::string Source;
    uint64_t SourceHash = 0;
    pid_t Child = -1;
    Clock::time_point Started;
    bool TimedOut = false;
};

// The child: its output goes to the case's log, the libraries stay quiet so that only
// what the sanitizers say is there, and it ends through exit() so that the leak checker
// runs.
[[noreturn]] void ChildMain(const Running &Case)
{
    const std::string log = Case.Report.Folder + "/child.log";
    // If the log cannot be opened, the child keeps writing to the parent's stdout and stderr.
    int descriptor = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (descriptor >= 0) {
        dup2(descriptor, STDOUT_FILENO);
        dup2(descriptor, STDERR_FILENO);
        close(descriptor);
    }
    ff.av_log_set_level(AV_LOG_QUIET);
    DoCaseWork(Case.Report.Case, Case.Source, Case.Report.Folder + "/out", Case.Report.Folder + "/results.txt");
    // Flushes every C stream so that buffered output reaches child.log before the process ends.
    std::fflush(nullptr);
    std::exit(0);
}

bool Start(const SupervisorSettings &Settings, const FuzzCase &Case, uint64_t Number, Running &Slot)
{
    // Resets the slot so that failures, TimedOut or a pid from the slot's previous case do not
    // carry over.
    Slot = Running{};
    Slot.Report.Case = Case;
    Slot.Report.Folder = Settings.WorkFolder + "/cases/" + std::to_string(Number);
    // Removes any folder left by an earlier run with the same number, so its old results or log
    // are not read as this case's.
    fs::remove_all(Slot.Report.Folder);
    fs::create_directories(Slot.Report.Folder + "/out");

    const SeedClip *seed = FindSeedClip(Case.SeedName);
    std::string error;
    // An unknown seed name gives an empty path with the error left empty.
    const std::string seedPath = seed ? MakeSeedClip(*seed, Settings.WorkFolder + "/seeds", error) : "";
    if (seedPath.empty()) {
        Slot.Report.Failures.push_back("seed clip " + Case.SeedName + " not made: " + error);
        return false;
    }
    std::string bytes = ReadBytes(seedPath);
    Apply(Case.Mutations, bytes);
    // The input keeps the seed's extension: for a seed ending in .avi, case 7 writes
    // cases/7/input.avi.
    Slot.Source = Slot.Report.Folder + "/input" + fs::path(seedPath).extension().string();
    if (!WriteBytes(Slot.Source, bytes)) {
        Slot.Report.Failures.push_back("cannot write " + Slot.Source);
        return false;
    }
    Slot.Report.SourceBytes = static_cast<int64_t>(bytes.size());
    Slot.SourceHash = Fnv1a(bytes);
    // Flushes before forking so that output still buffered in the parent is not written a second
    // time by the child.
    std::fflush(nullptr);
    Slot.Started = Clock::now();
    Slot.Child = fork();
    if (Slot.Child == 0)
        ChildMain(Slot);
    // A false return leaves the slot free, and RunCases finishes the case at once with the failure
    // recorded here.
    if (Slot.Child < 0) {
        Slot.Report.Failures.push_back("fork failed");
        return false;
    }
    return true;
}

void Judge(Running &Slot, int Status)
{
    CaseReport &report = Slot.Report;
    // Measured when the parent judges, which can be up to one 10 ms poll after the child ended.
    report.Seconds = std::chrono::duration<double>(Clock::now() - Slot.Started).count();
    report.Results = ReadResults(report.Folder + "/results.txt");
    const std::string log = ReadBytes(report.Folder + "/child.log");
    // Only the first mark found is recorded.
    for (const char *mark : SanitizerMarks)
        if (log.find(mark) != std::string::npos) {
            report.Failures.push_back(std::string("sanitizer report: ") + mark);
            break;
        }
    // Only one of these failures is recorded. The result count is checked only after a clean exit,
    // which must leave exactly two conversions.
    if (Slot.TimedOut)
        report.Failures.push_back("timeout");
    else if (WIFSIGNALED(Status))
        report.Failures.push_back("crash: signal " + std::to_string(WTERMSIG(Status)));
    else if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
        report.Failures.push_back("crash: exit status " + std::to_string(WEXITSTATUS(Status)));
    else if (report.Results.size() != 2)
        report.Failures.push_back("conversions missing from the results");
    for (const ConversionResult &result : report.Results) {
        if (result.Outcome == "Done" && result.OutputBytes <= 0)
            report.Failures.push_back("Done without an output file: " + result.Profile);
        if (result.OutputBytes > 0) {
            // Example: with a 1000-byte source, a 12000-byte output (12x) stays within 10000 +
            // 16384 and counts only as over by headers. A 30000-byte output fails.
            double ratio = static_cast<double>(result.OutputBytes) / static_cast<double>(report.SourceBytes);
            report.LargestRatio = std::max(report.LargestRatio, ratio);
            if (ratio > MaxOutputRatio &&
                result.OutputBytes > static_cast<int64_t>(MaxOutputRatio * report.SourceBytes) + ContainerAllowance)
                report.Failures.push_back("output over ten times its source: " + result.Profile);
            else if (ratio > MaxOutputRatio)
                report.OverTenTimesByHeaders++;
        }
    }
    if (Fnv1a(ReadBytes(Slot.Source)) != Slot.SourceHash)
        report.Failures.push_back("source changed");
}

void Count(BatchFigures &Figures, const CaseReport &Report)
{
    Figures.Cases++;
    Figures.SlowestSeconds = std::max(Figures.SlowestSeconds, Report.Seconds);
    Figures.LargestRatio = std::max(Figures.LargestRatio, Report.LargestRatio);
    for (const ConversionResult &result : Report.Results)
        (result.Outcome == "Done" ? Figures.Done : result.Outcome == "Fail" ? Figures.Fail : Figures.Abort)++;
    Figures.OverTenTimesByHeaders += Report.OverTenTimesByHeaders;
    if (!Report.Failures.empty())
        Figures.Failed++;
    // Sorts failures by their opening words. Seed, write, fork and missing-conversion failures
    // match none of these but still count in Failed.
    for (const std::string &failure : Report.Failures) {
        auto starts = [&](const char *Text) { return failure.rfind(Text, 0) == 0; };
        if (starts("crash"))
            Figures.Crashes++;
        else if (starts("sanitizer"))
            Figures.SanitizerReports++;
        else if (starts("timeout"))
            Figures.Timeouts++;
        else if (starts("output over"))
            Figures.OverTenTimes++;
        else if (starts("Done without"))
            Figures.DoneWithoutOutput++;
        else if (starts("source changed"))
            Figures.SourcesChanged++;
    }
}

} // namespace

std::string BatchFigures::Summary() const
{
    // snprintf cuts the text at the buffer's size rather than overrunning it.
    char text[640];
    std::snprintf(text, sizeof text,
                  "cases %d, failed %d: crashes %d, sanitizer reports %d, over the time bound %d, outputs over 10x "
                  "their source %d, Done without an output file %d, sources changed %d\n"
                  "conversions: Done %d, Fail %d, Abort %d; slowest case %.1f s; largest output %.2fx its source; "
                  "outputs over 10x only by the container's headers (tiny sources) %d",
                  Cases, Failed, Crashes, SanitizerReports, Timeouts, OverTenTimes, DoneWithoutOutput, SourcesChanged,
                  Done, Fail, Abort, SlowestSeconds, LargestRatio, OverTenTimesByHeaders);
    return text;
}

BatchFigures RunCases(const SupervisorSettings &Settings, const std::function<bool(FuzzCase &)> &Next,
                      const std::function<void(const CaseReport &)> &Report)
{
    BatchFigures figures;
    // Opened for appending, so recipes from earlier batches stay in the file.
    std::ofstream failures(Settings.WorkFolder + "/failures.txt", std::ios::app);
    // A Jobs below 1 still gives one slot.
    std::vector<Running> slots(static_cast<size_t>(std::max(1, Settings.Jobs)));
    std::vector<bool> busy(slots.size(), false);
    uint64_t number = 0;
    bool more = true;
    auto finish = [&](Running &Slot) {
        Count(figures, Slot.Report);
        if (!Slot.Report.Failures.empty())
            failures << Slot.Report.Case.Recipe() << "  # " << Slot.Report.Failures.front() << std::endl;
        else if (!Settings.KeepPassed)
            fs::remove_all(Slot.Report.Folder);
        Report(Slot.Report);
    };
    for (;;) {
        // Fills every free slot. A case whose Start failed is finished at once, and its slot is
        // filled again on the next pass.
        for (size_t i = 0; i < slots.size() && more; ++i) {
            if (busy[i])
                continue;
            FuzzCase next;
            if (!(more = Next(next)))
                break;
            busy[i] = Start(Settings, next, number++, slots[i]);
            if (!busy[i])
                finish(slots[i]);
        }
        // Stops only once Next has no more cases and no child is still running.
        if (!more && std::none_of(busy.begin(), busy.end(), [](bool b) { return b; }))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (size_t i = 0; i < slots.size(); ++i) {
            if (!busy[i])
                continue;
            Running &slot = slots[i];
            int status = 0;
            // With WNOHANG this returns 0 while the child is still running.
            pid_t ended = waitpid(slot.Child, &status, WNOHANG);
            if (ended == 0) {
                double seconds = std::chrono::duration<double>(Clock::now() - slot.Started).count();
                // With TimeoutSeconds 60, a child still running at 60.01 s is killed.
                if (seconds <= Settings.TimeoutSeconds)
                    continue;
                slot.TimedOut = true;
                kill(slot.Child, SIGKILL);
                // The blocking wait reaps the killed child. Its status then shows the kill signal,
                // but Judge reports the timeout first.
                waitpid(slot.Child, &status, 0);
            }
            Judge(slot, status);
            busy[i] = false;
            finish(slot);
        }
    }
    return figures;
}

} // namespace fuzz
