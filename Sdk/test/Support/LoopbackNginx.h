#pragma once

#include "CommonTest/LoopbackPorts.h"
#include "SpawnedProgram.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

namespace tavrin {
namespace sdk {
namespace test {

// An unprivileged nginx on a free loopback port serving the html folder of a scratch directory over plain
// HTTP, with the caller's own directives (locations) in its server block. Stopped, and its directory removed,
// with the object. Header only, like SpawnedProgram.
class LoopbackNginx {
public:
    static bool Available() { return std::filesystem::exists("/usr/sbin/nginx"); }

    explicit LoopbackNginx(std::string serverDirectives = "") : serverDirectives_(std::move(serverDirectives)) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavrin-nginx-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        directory_ = pattern;
        for (const char* folder : {"html", "body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
            std::filesystem::create_directories(directory_ + "/" + folder);
        }
        for (int attempt = 0; attempt < kAttempts && !TryStart(); ++attempt) {
        }
    }
    ~LoopbackNginx() {
        Stop();
        if (!directory_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(directory_, ignored);
        }
    }
    LoopbackNginx(const LoopbackNginx&) = delete;
    LoopbackNginx& operator=(const LoopbackNginx&) = delete;

    bool Started() const { return pid_ > 0; }
    // What nginx serves: a path below it is a path of the URI.
    std::string Root() const { return directory_ + "/html"; }
    std::string Uri(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // A file of the scratch directory beside what nginx serves (logs of the programs around it).
    std::string ScratchFile(const std::string& name) const { return directory_ + "/" + name; }
    // How many requests for the path the access log holds (written as each request ends).
    size_t CountRequests(const std::string& path) const {
        std::ifstream log(directory_ + "/access.log");
        const std::string request = "\"GET " + path + " ";
        size_t count = 0;
        for (std::string line; std::getline(log, line);) {
            if (line.find(request) != std::string::npos) {
                ++count;
            }
        }
        return count;
    }

private:
    static constexpr int kAttempts = 5;
    static constexpr std::chrono::seconds kStartTimeout{10};

    // Another process may take the port between its choice and nginx's bind: then nginx exits and the
    // next attempt chooses again.
    bool TryStart() {
        port_ = tavrin::test::FreeLoopbackTcpPort();
        if (port_ == 0) {
            return false;
        }
        std::ostringstream conf;
        conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
             << "pid " << directory_ << "/nginx.pid;\nerror_log " << directory_ << "/error.log info;\n"
             << "events { worker_connections 128; }\n"
             << "http {\n  default_type application/octet-stream;\n"
             << "  types { application/x-mpegURL m3u8; video/mp2t ts; }\n"
             << "  access_log " << directory_ << "/access.log;\n"
             << "  client_body_temp_path " << directory_ << "/body;\n  proxy_temp_path " << directory_ << "/proxy;\n"
             << "  fastcgi_temp_path " << directory_ << "/fastcgi;\n  uwsgi_temp_path " << directory_ << "/uwsgi;\n"
             << "  scgi_temp_path " << directory_ << "/scgi;\n  root " << directory_ << "/html;\n"
             << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    server_name 127.0.0.1;\n"
             << serverDirectives_ << "\n  }\n}\n";
        const std::string confFile = directory_ + "/nginx.conf";
        std::ofstream(confFile) << conf.str();
        pid_ = SpawnedProgram::Start({"nginx", "-p", directory_, "-c", confFile, "-e", directory_ + "/error.log"},
                                     directory_ + "/nginx.out");
        if (pid_ < 0) {
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            // Its own socket: another server that took the port would accept on it too.
            if (tavrin::test::ListensOnLoopback(pid_, port_)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Stop();
        return false;
    }

    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    std::string serverDirectives_;
    std::string directory_;
    uint16_t port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
