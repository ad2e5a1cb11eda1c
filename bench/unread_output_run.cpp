/*
 * Starts a program with its stdout and stderr on two pipes, then, with nothing reading them, calls
 * `meanwhile`. Afterwards it drains both pipes to their end and only then waits for the child. The
 * result holds the child's exit status, peak resident memory and wall time, plus the byte count
 * read from the pipes.
 */
#include "unread_output_run.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tavex::bench {

namespace {

// Reads both pipes until each has ended; answers the bytes read.
std::uint64_t ReadBothToTheEnd(std::array<int, 2> fds)
{
    std::uint64_t bytes = 0;
    std::array<pollfd, 2> open = {{{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}}};
    // poll skips entries whose fd is negative, so a pipe set to -1 drops out, and the loop ends
    // once both have.
    while (open[0].fd >= 0 || open[1].fd >= 0) {
        if (::poll(open.data(), open.size(), -1) < 0 && errno != EINTR) {
            break;
        }
        for (pollfd& pipe : open) {
            if (pipe.fd < 0 || pipe.revents == 0) {
                continue;
            }
            char buffer[65536];
            const ssize_t got = ::read(pipe.fd, buffer, sizeof buffer);
            if (got > 0) {
                bytes += static_cast<std::uint64_t>(got);
            } else if (got == 0 || errno != EINTR) {
                ::close(pipe.fd);
                // End of file and read errors other than EINTR both retire the pipe.
                pipe.fd = -1;
            }
        }
    }
    return bytes;
}

} // namespace

UnreadOutputRun RunWithOutputUnreadWhile(const std::vector<std::string>& arguments,
                                         const std::function<void()>& meanwhile)
{
    UnreadOutputRun result;
    int out[2];
    int err[2];
    if (arguments.empty() || ::pipe(out) != 0) {
        result.run.failure = "no pipe";
        return result;
    }
    if (::pipe(err) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        result.run.failure = "no pipe";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // The child keeps only its stdout and stderr copies, so each pipe reaches end of file when the
    // child and its descendants exit.
    for (const int fd : {out[0], out[1], err[0], err[1]}) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = -1;
    // posix_spawn does not search PATH, and it answers an error number instead of setting errno.
    const int spawnError = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawnError != 0) {
        ::close(out[0]);
        ::close(err[0]);
        result.run.failure = arguments[0] + ": " + std::strerror(spawnError);
        return result;
    }
    result.run.started = true;
    // Output the child writes while this runs stays in the full pipes or inside the child.
    meanwhile();
    // Draining before wait4 lets a child blocked on a full pipe finish; waiting first could hang.
    result.outputBytes = ReadBothToTheEnd({out[0], err[0]});
    int status = 0;
    struct rusage usage {};
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.run.peakResidentKiB = usage.ru_maxrss;
    // The time includes `meanwhile` and the draining.
    result.run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

} // namespace tavex::bench
