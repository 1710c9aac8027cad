/*
 * Gathers what is written through a std::ostream into line_ and logs it one line at a time. Single
 * characters and blocks both pass through xsputn, and a newline hands the line to EmitLine, which
 * picks the level by channel. An unfinished last line is logged on destruction.
 */
#include "Api/Networking/WebSocketLibraryLog.h"

#include "Common/Logging/LogStatement.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace networking {

namespace {

// The channel of a line "[<time>] [<channel>] <text>", and where its text begins.
std::string ChannelOf(const std::string& line, size_t* textStart) {
    *textStart = 0;
    // For "[12:00] [error] oops" open is 6 and close is 14, so the channel is the five characters
    // from 9 and the text starts at 16.
    const size_t open = line.find("] [");
    if (line.empty() || line.front() != '[' || open == std::string::npos) {
        return std::string();
    }
    const size_t close = line.find(']', open + 3);
    if (close == std::string::npos) {
        return std::string();
    }
    *textStart = close + 1 < line.size() && line[close + 1] == ' ' ? close + 2 : close + 1;
    return line.substr(open + 3, close - open - 3);
}

}  // namespace

WebSocketLibraryLog::WebSocketLibraryLog(std::shared_ptr<logging::Logger> logger) : logger_(std::move(logger)) {}

WebSocketLibraryLog::~WebSocketLibraryLog() {
    if (!line_.empty()) {
        EmitLine();
    }
}

WebSocketLibraryLog::int_type WebSocketLibraryLog::overflow(int_type character) {
    if (traits_type::eq_int_type(character, traits_type::eof())) {
        return traits_type::not_eof(character);
    }
    const char text = traits_type::to_char_type(character);
    xsputn(&text, 1);
    return character;
}

// Characters beyond kMaximumLineLength are dropped up to the next newline. The full count is still
// returned, as a smaller one would put the stream into a failed state.
std::streamsize WebSocketLibraryLog::xsputn(const char* text, std::streamsize count) {
    for (std::streamsize index = 0; index < count; ++index) {
        if (text[index] == '\n') {
            EmitLine();
        } else if (line_.size() < kMaximumLineLength) {
            line_.push_back(text[index]);
        }
    }
    return count;
}

void WebSocketLibraryLog::EmitLine() {
    size_t textStart = 0;
    const std::string channel = ChannelOf(line_, &textStart);
    const std::string text = line_.substr(textStart);
    line_.clear();
    if (channel == "error" || channel == "fatal") {
        TAVRIN_LOG(logger_, Info) << "WebSocket library [" << channel << "]: " << text;
    } else {
        TAVRIN_LOG(logger_, Debug) << "WebSocket library [" << (channel.empty() ? "?" : channel) << "]: " << text;
    }
}

}  // namespace networking
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
