#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace tavrin {
namespace sdk {
namespace test {

// A program started from the search path, its output and errors going to a file (or nowhere). Header only,
// so that benchmarks built without the tests' libraries can use it.
class SpawnedProgram {
public:
    // The child's process id, or -1 when it could not be started.
    static pid_t Start(const std::vector<std::string>& arguments, const std::string& logFile = "") {
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 1);
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        const std::string& log = logFile.empty() ? kNowhere : logFile;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        if (argv.front() == nullptr || posix_spawnp(&pid, argv.front(), &actions, nullptr, argv.data(), environ) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // Runs the program to its end: its exit code, or -1 when it could not be started or did not exit.
    static int Run(const std::vector<std::string>& arguments, const std::string& logFile = "") {
        const pid_t pid = Start(arguments, logFile);
        if (pid < 0) {
            return -1;
        }
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) {
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    static inline const std::string kNowhere = "/dev/null";
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
