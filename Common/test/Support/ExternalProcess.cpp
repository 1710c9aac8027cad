/*
 * Starts child processes with their standard streams on pipes and collects what they write. Run
 * drives a whole run in one poll loop: it feeds the input, gathers both outputs, then reaps the
 * child. An object instead keeps its child running; Wait, ReadOutput and the destructor move the
 * output into output_ through Drain. Once reaped_ is set, the pid is neither signalled nor waited
 * for again, since the kernel may give it to another process.
 */
#include "CommonTest/ExternalProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tavrin {
namespace test {
namespace {

constexpr int kCannotStartExitCode = 127;

struct Pipe {
    int read = -1;
    int write = -1;
};

// Close-on-exec keeps the parent's pipe ends out of the child; the dup2 copies made in Spawn lack
// the flag and survive. A child that inherited the write end of its own input would never see end
// of file.
Pipe MakePipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe2 failed");
    }
    return {fds[0], fds[1]};
}

void CloseFd(int* fd) {
    if (*fd >= 0) {
        close(*fd);
        *fd = -1;
    }
}

// Returns the pid, or -1 when the program could not be started. The arguments must hold at least
// the program's name, which is looked up in PATH when it has no slash.
pid_t Spawn(const std::vector<std::string>& arguments, int stdinFd, int stdoutFd, int stderrFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

// Death by a signal maps to 128 plus the signal's number, as in a shell: SIGTERM (15) gives 143.
int ExitCodeOf(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return 128 + WTERMSIG(status);
}

}  // namespace

ExternalProcess::Result ExternalProcess::Run(const std::vector<std::string>& arguments, const std::string& input,
                                             std::chrono::milliseconds timeout) {
    Pipe in = MakePipe();
    Pipe out = MakePipe();
    Pipe err = MakePipe();
    Result result;
    const pid_t pid = Spawn(arguments, in.read, out.write, err.write);
    // The parent must drop its copies of the child's ends, or the outputs would never report end
    // of file.
    CloseFd(&in.read);
    CloseFd(&out.write);
    CloseFd(&err.write);
    if (pid < 0) {
        CloseFd(&in.write);
        CloseFd(&out.read);
        CloseFd(&err.read);
        result.exitCode = kCannotStartExitCode;
        result.errors = "cannot start " + arguments.front();
        return result;
    }
    size_t written = 0;
    if (input.empty()) {
        CloseFd(&in.write);
    } else {
        // A blocking write of a large input could hang while the child itself waits for its full
        // output pipe to be read.
        fcntl(in.write, F_SETFL, O_NONBLOCK);
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (out.read >= 0 || err.read >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        pollfd fds[3] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}, {in.write, POLLOUT, 0}};
        if (poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            break;
        }
        char buffer[65536];
        for (int index = 0; index < 2; ++index) {
            int* fd = index == 0 ? &out.read : &err.read;
            if (*fd >= 0 && (fds[index].revents & (POLLIN | POLLHUP | POLLERR))) {
                // One read per wake: these descriptors block, so a second read could wait past the
                // deadline. POLLHUP counts as well, because end of file may come without POLLIN.
                const ssize_t count = read(*fd, buffer, sizeof(buffer));
                if (count > 0) {
                    (index == 0 ? result.output : result.errors).append(buffer, static_cast<size_t>(count));
                } else if (count == 0 || errno != EAGAIN) {
                    CloseFd(fd);
                }
            }
        }
        if (in.write >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t count = write(in.write, input.data() + written, input.size() - written);
            if (count > 0) {
                written += static_cast<size_t>(count);
            }
            if (count < 0 && errno != EAGAIN) {
                CloseFd(&in.write);
            } else if (written == input.size()) {
                CloseFd(&in.write);
            }
        }
    }
    CloseFd(&in.write);
    CloseFd(&out.read);
    CloseFd(&err.read);
    int status = 0;
    waitpid(pid, &status, 0);
    // The clock decides, so a run killed at the deadline gives -1 and not 128 + 9 = 137.
    result.exitCode = std::chrono::steady_clock::now() >= deadline ? -1 : ExitCodeOf(status);
    return result;
}

ExternalProcess::ExternalProcess(const std::vector<std::string>& arguments) {
    Pipe in = MakePipe();
    Pipe out = MakePipe();
    pid_ = Spawn(arguments, in.read, out.write, out.write);
    CloseFd(&in.read);
    CloseFd(&out.write);
    inputFd_ = in.write;
    outputFd_ = out.read;
    fcntl(outputFd_, F_SETFL, O_NONBLOCK);
    if (pid_ < 0) {
        // Marked as reaped because kill with pid -1 would signal every process that this one may
        // signal.
        reaped_ = true;
        exitCode_ = kCannotStartExitCode;
        output_ = "cannot start " + arguments.front();
    }
}

ExternalProcess::~ExternalProcess() {
    CloseFd(&inputFd_);
    if (!reaped_) {
        kill(pid_, SIGTERM);
        if (Wait(std::chrono::seconds(5)) == -1 && !reaped_) {
            // SIGKILL cannot be caught or ignored, so the child ends and the blocking waitpid
            // returns.
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    CloseFd(&outputFd_);
}

void ExternalProcess::WriteInput(const std::string& text) {
    size_t written = 0;
    while (inputFd_ >= 0 && written < text.size()) {
        const ssize_t count = write(inputFd_, text.data() + written, text.size() - written);
        if (count <= 0) {
            break;
        }
        written += static_cast<size_t>(count);
    }
}

void ExternalProcess::CloseInput() {
    CloseFd(&inputFd_);
}

int ExternalProcess::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!reaped_) {
        int status = 0;
        const pid_t result = waitpid(pid_, &status, WNOHANG);
        if (result == pid_) {
            reaped_ = true;
            exitCode_ = ExitCodeOf(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return -1;
        }
        // Reading while waiting matters: a child blocked on a full pipe would never exit.
        Drain(10);
    }
    Drain(0);
    return exitCode_;
}

std::string ExternalProcess::ReadOutput() {
    Drain(0);
    return output_;
}

void ExternalProcess::Drain(int timeoutMilliseconds) {
    if (outputFd_ < 0) {
        return;
    }
    pollfd fd{outputFd_, POLLIN, 0};
    if (poll(&fd, 1, timeoutMilliseconds) <= 0) {
        return;
    }
    char buffer[65536];
    // The descriptor is non-blocking, so read fails and ends the loop once the pipe is empty.
    for (;;) {
        const ssize_t count = read(outputFd_, buffer, sizeof(buffer));
        if (count > 0) {
            output_.append(buffer, static_cast<size_t>(count));
            continue;
        }
        if (count == 0) {
            CloseFd(&outputFd_);
        }
        return;
    }
}

}  // namespace test
}  // namespace tavrin
