// A child process made by fork that runs one function under an alarm, so that a step that
// blocks fails its test instead of hanging the suite, and what it wrote and how it ended.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

struct ChildEnd {
    bool exited = false;  // ended by exit or _exit (not by a signal)
    int status = -1;      // its exit status, or the signal that ended it
    std::string written;  // what it wrote to the pipe it was given

    bool exitedWith(int expected) const { return exited && status == expected; }
};

// How the child leaves once body returned its exit status: by _exit (nothing of this process's
// teardown runs in the copy) or by exit (its exit handlers and static destructors run, as when a
// forked program ends).
enum class ChildLeaves { Immediately, ThroughExit };

// Forks; the child runs body with the write end of a pipe and leaves with its result as the
// exit status. An alarm of `seconds` ends a child that does not return (the alarm also outlives
// an exec).
inline ChildEnd runInChild(const std::function<int(int pipe)> &body, ChildLeaves leaves,
                           unsigned seconds = 20) {
    ChildEnd end;
    int channel[2];
    if (pipe(channel) != 0) return end;
    std::fflush(nullptr);  // no buffered output of the parent's is written twice
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return end;
    }
    if (child == 0) {
        close(channel[0]);
        alarm(seconds);
        const int status = body(channel[1]);
        close(channel[1]);
        if (leaves == ChildLeaves::ThroughExit) std::exit(status);
        _exit(status);
    }
    close(channel[1]);
    char buffer[256];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) end.written.append(buffer, static_cast<size_t>(n));
    close(channel[0]);
    int ended = 0;
    if (waitpid(child, &ended, 0) != child) return end;
    end.exited = WIFEXITED(ended);
    end.status = end.exited ? WEXITSTATUS(ended) : WTERMSIG(ended);
    return end;
}

// What a child's body returns after writing its answer to the pipe: 0 once all of it is written.
inline int answer(int pipe, const std::string &text) {
    return write(pipe, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1;
}

// Runs a program with the arguments (argv[0] first), its output and error output going to the
// pipe, under an alarm of `seconds`.
inline ChildEnd runProgram(char *const argv[], unsigned seconds = 20) {
    return runInChild(
        [&](int out) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            execv(argv[0], argv);
            return 127;
        },
        ChildLeaves::Immediately, seconds);
}
