#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace tavrin {
namespace test {

// Runs an independent tool (openssl, nginx, gzip ...) for a test. A tool that cannot be started
// exits with 127, so the test fails rather than skips.
class ExternalProcess {
public:
    struct Result {
        int exitCode = -1;
        std::string output;  // standard output
        std::string errors;  // standard error
    };

    // Runs to completion with `input` on standard input; a run past the time-out is killed (exit code -1).
    static Result Run(const std::vector<std::string>& arguments, const std::string& input = "",
                      std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // Starts a process in the background with standard input open and standard output and error merged.
    explicit ExternalProcess(const std::vector<std::string>& arguments);
    // Terminates the process if it still runs and reaps it.
    ~ExternalProcess();
    ExternalProcess(const ExternalProcess&) = delete;
    ExternalProcess& operator=(const ExternalProcess&) = delete;

    pid_t GetPid() const { return pid_; }
    void WriteInput(const std::string& text);
    void CloseInput();
    // Waits for the exit and returns the exit code, or -1 after the time-out (the process keeps running).
    int Wait(std::chrono::milliseconds timeout);
    // Everything the process wrote so far (standard output and error together).
    std::string ReadOutput();

private:
    void Drain(int timeoutMilliseconds);

    pid_t pid_ = -1;
    int inputFd_ = -1;
    int outputFd_ = -1;
    int exitCode_ = -1;
    bool reaped_ = false;
    std::string output_;
};

}  // namespace test
}  // namespace tavrin
