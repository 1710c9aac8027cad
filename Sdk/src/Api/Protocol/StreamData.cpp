#include "Api/Protocol/StreamData.h"

#include <cctype>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {
namespace {

constexpr const char* kStreamDataMask = "***";

// Whether a query parameter's name names a token ("streamToken", "token", "authToken" ...), in any case.
bool IsStreamDataTokenName(const std::string& uri, size_t begin, size_t end) {
    static const std::string kToken = "token";
    if (end - begin < kToken.size()) {
        return false;
    }
    for (size_t i = 0; i < kToken.size(); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(uri[end - kToken.size() + i])));
        if (c != kToken[i]) {
            return false;
        }
    }
    return true;
}

// The URI with the value of every token parameter of its query and fragment replaced by the mask.
void PrintStreamDataUri(std::ostream& stream, const std::string& uri) {
    const size_t query = uri.find_first_of("?#");
    if (query == std::string::npos) {
        stream << uri;
        return;
    }
    stream.write(uri.data(), static_cast<std::streamsize>(query + 1));
    size_t position = query + 1;
    while (position <= uri.size()) {
        size_t end = uri.find_first_of("&#", position);
        if (end == std::string::npos) {
            end = uri.size();
        }
        const size_t equals = uri.find('=', position);
        if (equals != std::string::npos && equals < end && IsStreamDataTokenName(uri, position, equals)) {
            stream.write(uri.data() + position, static_cast<std::streamsize>(equals + 1 - position));
            stream << kStreamDataMask;
        } else {
            stream.write(uri.data() + position, static_cast<std::streamsize>(end - position));
        }
        if (end < uri.size()) {
            stream << uri[end];
        }
        position = end + 1;
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const StreamData& data) {
    stream << "StreamData[Type=" << data.Type << ", Uri=";
    PrintStreamDataUri(stream, data.Uri);
    return stream << ", AudioState=" << data.AudioState << ", VideoState=" << data.VideoState << "]";
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
