#pragma once

#include "Common/Logging/Logger.h"

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace networking {

// The stream the WebSocket library writes its own log lines to, "[<time>] [<channel>] <text>" each:
// every line becomes a record of the socket's logger instead of a line on the process's error
// output. The library's errors are Info records (the socket reports its failures itself), the rest
// Debug. One writer at a time, as the library's logger holds its lock while it writes.
class WebSocketLibraryLog final : public std::streambuf {
public:
    explicit WebSocketLibraryLog(std::shared_ptr<logging::Logger> logger);
    ~WebSocketLibraryLog() override;

    // The stream to hand to the library.
    std::ostream& Stream() { return stream_; }

private:
    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    void EmitLine();

    static constexpr size_t kMaximumLineLength = 4096;

    const std::shared_ptr<logging::Logger> logger_;
    std::string line_;
    std::ostream stream_{this};
};

}  // namespace networking
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
