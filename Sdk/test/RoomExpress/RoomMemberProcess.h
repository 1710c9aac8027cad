#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// A room member run by this same test program in a process of its own (each process holds one SDK
// context): commands go to its input, its "MEMBER " lines are kept, without the prefix.
class RoomMemberProcess {
public:
    RoomMemberProcess() = default;
    RoomMemberProcess(const RoomMemberProcess&) = delete;
    RoomMemberProcess& operator=(const RoomMemberProcess&) = delete;

    // Runs the program with `arguments` and `environment` ("NAME=value") added to this process's own.
    bool Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0) {
            return false;
        }
        // Made before the fork: the child only calls what is safe between fork and exec.
        std::vector<std::string> variables(environment);
        for (char** variable = environ; *variable != nullptr; ++variable) {
            variables.emplace_back(*variable);
        }
        std::vector<char*> envp;
        for (auto& variable : variables) {
            envp.push_back(&variable[0]);
        }
        envp.push_back(nullptr);
        std::vector<std::string> words{"/proc/self/exe"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& word : words) {
            argv.push_back(&word[0]);
        }
        argv.push_back(nullptr);
        char program[4096] = {};
        const ssize_t length = readlink("/proc/self/exe", program, sizeof(program) - 1);
        if (length <= 0) {
            return false;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            if (getenv("ROOMCHAT_GDB") && std::string(environment[1]).find("AUTH") != std::string::npos &&
                getenv("ROOMCHAT_FIRST") == nullptr) {
                std::vector<char*> g{(char*)"/usr/bin/gdb", (char*)"-batch",
                                     (char*)"-ex",          (char*)"set pagination off",
                                     (char*)"-ex",          (char*)"break ThreadAsserter.cpp:59",
                                     (char*)"-ex",          (char*)"run",
                                     (char*)"-ex",          (char*)"bt 40",
                                     (char*)"-ex",          (char*)"kill",
                                     (char*)"--args"};
                for (auto* a : argv)
                    g.push_back(a);
                g[g.size() - argv.size()] = program;
                execve("/usr/bin/gdb", g.data(), envp.data());
            }
            execve(program, argv.data(), envp.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = fdopen(out[0], "r");
        drain_ = std::thread([this] {
            char text[8192];
            const std::string prefix = "MEMBER ";
            while (output_ != nullptr && std::fgets(text, sizeof(text), output_) != nullptr) {
                std::string line(text);
                line.erase(line.find_last_not_of("\r\n") + 1);
                std::lock_guard<std::mutex> lock(mutex_);
                if (line.rfind(prefix, 0) != 0) {
                    others_.push_back(line);
                    continue;
                }
                lines_.push_back(line.substr(prefix.size()));
                changed_.notify_all();
            }
        });
        return pid_ > 0;
    }

    bool Send(const std::string& command) {
        const std::string text = command + "\n";
        return input_ >= 0 && write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    // The first line from the `from`th on that starts with `start` and meets `condition`; empty when none
    // came in time. *index (when given) receives its position.
    std::string Await(const std::string& start, const std::function<bool(const std::string&)>& condition = nullptr,
                      size_t from = 0, std::chrono::seconds timeout = std::chrono::seconds(30),
                      size_t* index = nullptr) {
        std::unique_lock<std::mutex> lock(mutex_);
        std::string found;
        changed_.wait_for(lock, timeout, [&] {
            for (size_t line = from; line < lines_.size(); ++line) {
                if (lines_[line].rfind(start, 0) == 0 && (!condition || condition(lines_[line]))) {
                    found = lines_[line];
                    if (index != nullptr) {
                        *index = line;
                    }
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    // The program's other lines (its test report), for a failure's message.
    std::string Transcript() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string text;
        for (const auto& line : others_) {
            text += line + "\n";
        }
        return text;
    }

    size_t LineCount() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_.size();
    }

    // Asks for a line and waits for the answer that starts with `start`.
    std::string Ask(const std::string& command, const std::string& start,
                    std::chrono::seconds timeout = std::chrono::seconds(30)) {
        const size_t from = LineCount();
        Send(command);
        return Await(start, nullptr, from, timeout);
    }

    // Ends the input and waits for the exit status (-1 when it had to be killed).
    int Finish(std::chrono::seconds timeout = std::chrono::seconds(30)) {
        if (input_ >= 0) {
            Send("QUIT");
            close(input_);
            input_ = -1;
        }
        int status = -1;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (pid_ > 0) {
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                pid_ = -1;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    ~RoomMemberProcess() {
        Finish();
        if (drain_.joinable()) {
            drain_.join();
        }
        if (output_ != nullptr) {
            std::fclose(output_);
        }
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    FILE* output_ = nullptr;
    std::thread drain_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    std::vector<std::string> others_;
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
