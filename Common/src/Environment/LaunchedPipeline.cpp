#include "LaunchedPipeline.h"

#include "Common/System/Checks.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace tavrin {
namespace environment {

namespace {

// Closes the pipe ends still held by the parent.
class Fds {
public:
    ~Fds() {
        for (int fd : fds_) {
            ::close(fd);
        }
    }
    void Add(int fd) { fds_.push_back(fd); }

private:
    std::vector<int> fds_;
};

// Reaps the child if it has exited; true once it is gone.
bool Reaped(pid_t pid, bool block) {
    for (;;) {
        const pid_t result = ::waitpid(pid, nullptr, block ? 0 : WNOHANG);
        if (result == pid || (result < 0 && errno != EINTR)) {
            return true;
        }
        if (result == 0) {
            return false;
        }
    }
}

}  // namespace

std::shared_ptr<LaunchedPipeline> LaunchedPipeline::Start(const ProcessUtilities::Pipeline& pipeline, int outputFd) {
    TAVRIN_CHECK(!pipeline.empty(), "Cannot start an empty pipeline");
    auto launched = std::make_shared<LaunchedPipeline>();
    Fds parentEnds;
    int previousRead = -1;
    for (size_t i = 0; i < pipeline.size(); ++i) {
        const auto& arguments = pipeline[i];
        if (arguments.empty() || arguments.front().empty()) {
            launched->Terminate();
            TAVRIN_FAIL("Cannot start a program without a name");
        }
        const std::string executable = ProcessUtilities::FindExecutable(arguments.front());
        if (executable.empty()) {
            launched->Terminate();
            TAVRIN_FAIL("Cannot find the program [" << arguments.front() << "]");
        }
        int pipeEnds[2] = {-1, -1};
        const bool last = i + 1 == pipeline.size();
        if (!last && ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
            launched->Terminate();
            TAVRIN_FAIL("Cannot make a pipe: " << std::strerror(errno));
        }
        if (!last) {
            parentEnds.Add(pipeEnds[0]);
            parentEnds.Add(pipeEnds[1]);
        }

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (previousRead >= 0) {
            posix_spawn_file_actions_adddup2(&actions, previousRead, STDIN_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        }
        if (!last) {
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        } else if (outputFd >= 0) {
            posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
        }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        // No descriptor of this process (sockets, other pipes) leaks into the program.
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        sigfillset(&signals);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        std::vector<char*> argv;
        argv.reserve(arguments.size() + 1);
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int error = ::posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (error != 0) {
            launched->Terminate();
            TAVRIN_FAIL("Cannot start [" << executable << "]: " << std::strerror(error));
        }
        {
            std::lock_guard<std::mutex> lock(launched->mutex_);
            launched->running_.push_back(pid);
        }
        previousRead = last ? -1 : pipeEnds[0];
    }
    return launched;
}

LaunchedPipeline::~LaunchedPipeline() {
    Terminate();
}

void LaunchedPipeline::Wait() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (pid_t pid : running_) {
        Reaped(pid, true);
    }
    running_.clear();
}

void LaunchedPipeline::Terminate() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (running_.empty()) {
        return;
    }
    for (pid_t pid : running_) {
        ::kill(pid, SIGTERM);
    }
    const auto deadline = std::chrono::steady_clock::now() + ProcessUtilities::kTerminationGrace;
    std::vector<pid_t> left = running_;
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
        std::vector<pid_t> still;
        for (pid_t pid : left) {
            if (!Reaped(pid, false)) {
                still.push_back(pid);
            }
        }
        left.swap(still);
        if (!left.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    for (pid_t pid : left) {
        ::kill(pid, SIGKILL);
        Reaped(pid, true);
    }
    running_.clear();
}

}  // namespace environment
}  // namespace tavrin
