#include "ProgramRun.h"

#include "OutsidePrograms.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char **environ;

namespace testing_support {

ProgramRun RunProgram(const std::vector<std::string> &Arguments)
{
    ProgramRun run;
    // A bare name is an outside program: it must be on the list of what the install script
    // brings. Paths are the project's own programs, or tools CMake located.
    if (!Arguments.empty() && Arguments[0].find('/') == std::string::npos) {
        run.Output = OutsideProgramMissing(Arguments[0]);
        if (!run.Output.empty())
            return run;
    }
    // Close-on-exec, so that a program started meanwhile by another thread does not hold
    // the write end open; the child's copy made by dup2 stays open.
    int pipeEnds[2];
    if (Arguments.empty() || pipe2(pipeEnds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    std::vector<char *> argv;
    for (const std::string &argument : Arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return run;
    }
    run.Started = true;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0)
            run.Output.append(buffer, static_cast<size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        run.ExitStatus = WEXITSTATUS(status);
    return run;
}

} // namespace testing_support
