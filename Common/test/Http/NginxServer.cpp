#include "NginxServer.h"

#include "CommonTest/LoopbackPorts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

namespace tavrin {
namespace http {
namespace test {
namespace {

constexpr int kRedirectChainLength = 12;
constexpr int kStartAttempts = 5;
constexpr auto kStartTimeout = std::chrono::seconds(10);
constexpr const char* kEchoModule = "/usr/lib/nginx/modules/ngx_http_echo_module.so";

std::string Locations(uint16_t otherOrigin) {
    std::ostringstream text;
    text << R"(
location = / { return 200 "root"; }
location = /status/200 { return 200 "ok body"; }
location = /status/404 { return 404 "not found body"; }
location = /status/204 { return 204; }
location = /headers {
    return 200 "method=$request_method ce=$http_content_encoding ct=$content_type len=$http_content_length auth=$http_authorization token=$http_x_token accept=$http_accept";
}
location = /query { return 200 "$args"; }
location = /echo {
    client_body_buffer_size 4m;
    client_max_body_size 4m;
    echo_read_request_body;
    echo_request_body;
}
location = /connection { return 200 "$connection"; }
location = /slow { echo_sleep 1; echo "late"; }
location /gz/ { gzip_static always; }
location = /deflated { default_type application/octet-stream; add_header Content-Encoding deflate; }
location /dyn/ { gzip on; gzip_types text/plain; gzip_min_length 1; gzip_comp_level 1; }
location = /relative/start { return 302 next?step=2; }
location = /relative/next { return 200 "relative $args"; }
location = /spaced { return 302 "/query?q=a b HTTP/1.1"; }
location = /post303 { return 303 /headers; }
location = /post307 { return 307 /echo; }
location = /post307/elsewhere { return 307 http://127.0.0.1:)"
         << otherOrigin << R"(/echo; }
location = /cross { return 302 http://127.0.0.1:)"
         << otherOrigin << R"(/headers; }
location = /nolocation { echo_status 302; echo "moved somewhere"; }
)";
    text << "location = /r/0 { return 200 \"arrived\"; }\n";
    for (int hop = 1; hop <= kRedirectChainLength; ++hop) {
        text << "location = /r/" << hop << " { return 302 /r/" << hop - 1 << "; }\n";
    }
    return text.str();
}

}  // namespace

NginxServer::NginxServer() : pki_(std::make_unique<TestPki>(directory_)) {
    for (const char* folder : {"html", "body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
        std::filesystem::create_directories(directory_.File(folder));
    }
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        if (TryStart()) {
            return;
        }
    }
    ADD_FAILURE() << "nginx did not start: " << ErrorLog() << (process_ ? process_->ReadOutput() : "");
}

NginxServer::~NginxServer() {
    process_.reset();
}

bool NginxServer::TryStart() {
    process_.reset();
    const auto ports = tavrin::test::FreeLoopbackPorts<6>();
    plain = ports[0];
    secure = ports[1];
    otherHost = ports[2];
    untrusted = ports[3];
    tlsOld = ports[4];
    otherOrigin = ports[5];
    const std::string& dir = directory_.GetPath();
    directory_.WriteFile("locations.conf", Locations(otherOrigin));
    std::ostringstream conf;
    conf << "load_module " << kEchoModule << ";\n"
         << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
         << "pid " << dir << "/nginx.pid;\nerror_log " << dir << "/error.log info;\n"
         << "events { worker_connections 128; }\n"
         << "http {\n  access_log off;\n  default_type text/plain;\n  absolute_redirect off;\n"
         << "  client_body_temp_path " << dir << "/body;\n  proxy_temp_path " << dir << "/proxy;\n"
         << "  fastcgi_temp_path " << dir << "/fastcgi;\n  uwsgi_temp_path " << dir << "/uwsgi;\n"
         << "  scgi_temp_path " << dir << "/scgi;\n  root " << dir << "/html;\n"
         << "  server { listen 127.0.0.1:" << plain << "; include " << dir << "/locations.conf; }\n"
         << "  server { listen 127.0.0.1:" << secure << " ssl; ssl_certificate " << pki_->serverCertificate
         << "; ssl_certificate_key " << pki_->serverKey << "; include " << dir << "/locations.conf; }\n"
         << "  server { listen 127.0.0.1:" << otherHost << " ssl; ssl_certificate " << pki_->otherHostCertificate
         << "; ssl_certificate_key " << pki_->otherHostKey << "; location / { return 200 \"other host\"; } }\n"
         << "  server { listen 127.0.0.1:" << untrusted << " ssl; ssl_certificate " << pki_->untrustedCertificate
         << "; ssl_certificate_key " << pki_->untrustedKey << "; location / { return 200 \"untrusted\"; } }\n"
         << "  server { listen 127.0.0.1:" << tlsOld << " ssl; ssl_protocols TLSv1.1; ssl_ciphers DEFAULT@SECLEVEL=0;"
         << " ssl_certificate " << pki_->serverCertificate << "; ssl_certificate_key " << pki_->serverKey
         << "; location / { return 200 \"old\"; } }\n"
         << "  server { listen 127.0.0.1:" << otherOrigin << "; include " << dir << "/locations.conf; }\n"
         << "}\n";
    const std::string confFile = directory_.WriteFile("nginx.conf", conf.str());
    process_ = std::make_unique<tavrin::test::ExternalProcess>(
        std::vector<std::string>{"nginx", "-p", dir, "-c", confFile, "-e", dir + "/error.log"});
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (process_->Wait(std::chrono::milliseconds(0)) != -1) {
            return false;  // exited: most likely a port was taken meanwhile
        }
        bool ready = true;
        for (uint16_t port : {plain, secure, otherHost, untrusted, tlsOld, otherOrigin}) {
            // Its own sockets: another nginx that took one of the ports would accept on it too.
            ready = ready && tavrin::test::ListensOnLoopback(process_->GetPid(), port);
        }
        if (ready) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string NginxServer::PlainUri(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(plain) + path;
}

std::string NginxServer::SecureUri(const std::string& path, const std::string& host) const {
    return "https://" + host + ":" + std::to_string(secure) + path;
}

void NginxServer::WriteFile(const std::string& path, const std::string& contents) const {
    directory_.WriteFile("html" + path, contents);
}

std::string NginxServer::ErrorLog() const {
    return directory_.ReadFile("error.log");
}

}  // namespace test
}  // namespace http
}  // namespace tavrin
