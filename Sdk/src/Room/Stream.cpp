#include "Sdk/Room/Stream.h"

#include <cctype>

namespace tavrin {
namespace room {

namespace {

constexpr const char* kStreamPrinterMask = "***";

// Whether the query parameter's name holds "token", in any case: "streamToken", "streamTokenForLiveStream"...
bool IsStreamPrinterTokenName(const std::string& uri, size_t begin, size_t end) {
    static const std::string kToken = "token";
    for (size_t start = begin; start + kToken.size() <= end; ++start) {
        size_t i = 0;
        while (i < kToken.size() && std::tolower(static_cast<unsigned char>(uri[start + i])) == kToken[i]) {
            ++i;
        }
        if (i == kToken.size()) {
            return true;
        }
    }
    return false;
}

void PrintStreamPrinterUri(std::ostream& stream, const std::string& uri) {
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
        if (equals != std::string::npos && equals < end && IsStreamPrinterTokenName(uri, position, equals)) {
            stream.write(uri.data() + position, static_cast<std::streamsize>(equals + 1 - position));
            stream << kStreamPrinterMask;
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

std::ostream& operator<<(std::ostream& stream, const Stream& value) {
    stream << "Stream[Uri=";
    PrintStreamPrinterUri(stream, value.GetStreamUri());
    return stream << ", Type=" << value.GetStreamType()
                  << ", AudioState=" << value.GetObservableAudioState()->GetValue()
                  << ", VideoState=" << value.GetObservableVideoState()->GetValue() << "]";
}

}  // namespace room
}  // namespace tavrin
