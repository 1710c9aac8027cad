#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {
namespace test {

// nginx over TLS on a free loopback port, with a certificate of an authority made for this run (for
// 127.0.0.1 and localhost), serving the files written below its root and these locations:
//   /fail503       503 "busy" every time
//   /missing       404
//   /moved/<path>  302 to https://localhost:<port>/<path>, another host of the session cache
// Its access log holds one line per exchange: "<status> <request URI> <content type>".
class HlsTestServer {
public:
    HlsTestServer();
    ~HlsTestServer();

    uint16_t port = 0;
    std::string Uri(const std::string& path, const std::string& host = "127.0.0.1") const;
    const std::string& GetAuthorityFile() const { return authorityFile_; }
    std::string GetRoot() const { return directory_.File("html"); }
    void WriteFile(const std::string& path, const std::string& contents) const;
    // The access log's lines so far.
    std::vector<std::string> AccessLog() const;

private:
    bool TryStart();

    tavrin::test::ScratchDirectory directory_{"tavrin-hls-nginx"};
    std::string authorityFile_;
    std::unique_ptr<tavrin::test::ExternalProcess> process_;
};

// A plain HTTP server on a free loopback port that answers every request with 200, a Content-Length of
// declaredLength and only the given body, then closes the connection.
class HlsShortBodyServer {
public:
    HlsShortBodyServer(uint64_t declaredLength, std::string body);
    ~HlsShortBodyServer();

    std::string Uri(const std::string& path) const;

private:
    int listener_ = -1;
    uint16_t port_ = 0;
    std::shared_ptr<struct HlsShortBodyServerState> state_;
};

}  // namespace test
}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
