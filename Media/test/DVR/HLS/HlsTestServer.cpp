/*
 * Runs two local servers for HLS tests. The first prepares a scratch directory, has openssl make
 * an authority and a server certificate, then launches nginx and polls until that process listens;
 * files written under html are served at the matching path, and the access log is read back from
 * the same directory. Both the certificate files and the configuration must exist before nginx
 * starts. The second server is a thread around one listening socket that sends a fixed response,
 * whose declared length need not match its body, until the destructor raises the stop flag and
 * joins it.
 */
#include "HlsTestServer.h"

#include "CommonTest/LoopbackPorts.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {
namespace test {
namespace {

// Together these bound the constructor's wait for nginx: five attempts of ten seconds are about 50
// seconds at worst, and an attempt whose process exits ends sooner.
constexpr int kHlsTestServerStartAttempts = 5;
constexpr auto kHlsTestServerStartTimeout = std::chrono::seconds(10);

// Needs at least two arguments, since the failure message prints the first two. ASSERT_EQ leaves
// only this helper, so a failed command is recorded and the constructor carries on.
void HlsTestServerRun(const std::vector<std::string>& arguments) {
    const auto result = tavrin::test::ExternalProcess::Run(arguments);
    ASSERT_EQ(result.exitCode, 0) << arguments[0] << " " << arguments[1] << ": " << result.errors;
}

}  // namespace

HlsTestServer::HlsTestServer() {
    // html is the served root; the others are the temporary paths named in nginx.conf, which keep
    // nginx's files inside the scratch directory.
    for (const char* folder : {"html", "body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
        std::filesystem::create_directories(directory_.File(folder));
    }
    // An authority of this run and a server certificate it signs.
    const std::string dir = directory_.GetPath();
    authorityFile_ = dir + "/ca.pem";
    directory_.WriteFile("server.ext", "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    // The authority comes first because its key signs the server certificate below. -nodes leaves
    // the key unencrypted, so openssl asks for no passphrase.
    HlsTestServerRun({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/ca.key", "-out",
                      authorityFile_, "-days", "2", "-subj", "/CN=Tavrin HLS test authority"});
    HlsTestServerRun({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/server.key", "-out",
                      dir + "/server.csr", "-subj", "/CN=127.0.0.1"});
    // The alternative names reach the certificate through -extfile; the signing request itself
    // carries only the subject.
    HlsTestServerRun({"openssl", "x509", "-req", "-in", dir + "/server.csr", "-CA", authorityFile_, "-CAkey",
                      dir + "/ca.key", "-CAcreateserial", "-out", dir + "/server.pem", "-days", "2", "-extfile",
                      dir + "/server.ext"});
    for (int attempt = 0; attempt < kHlsTestServerStartAttempts; ++attempt) {
        if (TryStart()) {
            return;
        }
    }
    // Records a failure without throwing, so the object is still constructed. process_ holds the
    // last attempt, whose output joins the error log in the message.
    ADD_FAILURE() << "nginx did not start: " << directory_.ReadFile("error.log")
                  << (process_ ? process_->ReadOutput() : "");
}

// Drops the process before member destruction begins, while the directory with its configuration
// and logs still exists.
HlsTestServer::~HlsTestServer() {
    process_.reset();
}

// Makes one attempt on a newly chosen port. Returns false if the process exits or the timeout
// passes, and the constructor then tries again with another port and a rewritten configuration.
bool HlsTestServer::TryStart() {
    process_.reset();
    port = tavrin::test::FreeLoopbackTcpPort();
    const std::string dir = directory_.GetPath();
    std::ostringstream conf;
    // Without a daemon or a master process, the launched process itself owns the listening socket,
    // so the check by GetPid() below can find it.
    conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
         << "pid " << dir << "/nginx.pid;\nerror_log " << dir << "/error.log info;\n"
         << "events { worker_connections 128; }\n"
         << "http {\n  default_type application/octet-stream;\n"
         << "  log_format hls '$status $request_uri $content_type';\n"
         << "  access_log " << dir << "/access.log hls;\n"
         << "  client_body_temp_path " << dir << "/body;\n  proxy_temp_path " << dir << "/proxy;\n"
         << "  fastcgi_temp_path " << dir << "/fastcgi;\n  uwsgi_temp_path " << dir << "/uwsgi;\n"
         << "  scgi_temp_path " << dir << "/scgi;\n  root " << dir << "/html;\n"
         << "  server {\n    listen 127.0.0.1:" << port << " ssl;\n    server_name 127.0.0.1 localhost;\n"
         << "    ssl_certificate " << dir << "/server.pem;\n    ssl_certificate_key " << dir << "/server.key;\n"
         << "    location = /fail503 { return 503 \"busy\"; }\n"
         << "    location = /missing { return 404; }\n"
         << "    location ~ ^/moved/(.*)$ { return 302 https://localhost:" << port << "/$1; }\n"
         << "  }\n}\n";
    const std::string confFile = directory_.WriteFile("nginx.conf", conf.str());
    // -e names the error log on the command line, so that errors met before the configuration is
    // read land there too.
    process_ = std::make_unique<tavrin::test::ExternalProcess>(
        std::vector<std::string>{"nginx", "-p", dir, "-c", confFile, "-e", dir + "/error.log"});
    const auto deadline = std::chrono::steady_clock::now() + kHlsTestServerStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // A zero wait only polls: -1 means still running, and any other value ends the attempt.
        if (process_->Wait(std::chrono::milliseconds(0)) != -1) {
            return false;
        }
        // Its own socket: another server that took the port meanwhile would accept on it too.
        if (tavrin::test::ListensOnLoopback(process_->GetPid(), port)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string HlsTestServer::Uri(const std::string& path, const std::string& host) const {
    return "https://" + host + ":" + std::to_string(port) + path;
}

// The path starts with a slash, as in Uri: "/a/b.ts" lands in html/a/b.ts. Missing folders are
// created and an existing file is replaced.
void HlsTestServer::WriteFile(const std::string& path, const std::string& contents) const {
    const std::filesystem::path file = directory_.File("html" + path);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << contents;
}

// Yields an empty list if the log cannot be opened.
std::vector<std::string> HlsTestServer::AccessLog() const {
    std::vector<std::string> lines;
    std::ifstream log(directory_.File("access.log"));
    std::string line;
    while (std::getline(log, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Shared by the server object and its thread. stop is atomic because the destructor writes it
// while the thread reads it.
struct HlsShortBodyServerState {
    std::atomic<bool> stop{false};
    std::thread thread;
};

// With a declaredLength of 100 and the body "abc", the client is promised 100 bytes and sees the
// connection close after 3.
HlsShortBodyServer::HlsShortBodyServer(uint64_t declaredLength, std::string body)
    : state_(std::make_shared<HlsShortBodyServerState>()) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port lets the system choose a free one, which getsockname reads back after bind.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(listener_, 8);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    const int listener = listener_;
    const std::string response =
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(declaredLength) + "\r\nConnection: close\r\n\r\n" + body;
    // The thread uses a raw pointer to the state, which stays valid because the destructor joins
    // before state_ is released.
    state_->thread = std::thread([listener, response, state = state_.get()] {
        while (!state->stop) {
            pollfd ready{listener, POLLIN, 0};
            // The 50 ms limit lets the loop look at stop again even when no client connects.
            if (poll(&ready, 1, 50) <= 0) {
                continue;
            }
            const int connection = accept(listener, nullptr, nullptr);
            if (connection < 0) {
                continue;
            }
            char request[4096];
            (void)read(connection, request, sizeof(request));
            (void)write(connection, response.data(), response.size());
            close(connection);
        }
    });
}

HlsShortBodyServer::~HlsShortBodyServer() {
    // The order matters: the flag ends the loop, join waits for the thread to leave it, and only
    // then is the descriptor closed, so the thread never polls a closed or reused one.
    state_->stop = true;
    state_->thread.join();
    close(listener_);
}

std::string HlsShortBodyServer::Uri(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace test
}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
