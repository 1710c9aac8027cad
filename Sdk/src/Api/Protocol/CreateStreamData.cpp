/*
 * Prints a stream setup result on one line, with "N/A" for a missing id or configuration.
 */
#include "Api/Protocol/CreateStreamData.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

namespace {

void PrintTexts(std::ostream& stream, const std::vector<std::string>& texts) {
    // Empty before the first text and ", " afterwards, so "a" and "b" give "a, b" and an empty
    // list prints nothing.
    const char* separator = "";
    for (const auto& text : texts) {
        stream << separator << text;
        separator = ", ";
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const CreateStreamData& data) {
    stream << "CreateStreamData[streamId=" << (data.streamId ? *data.streamId : std::string("N/A"))
           << ", rtcConfiguration=";
    // The pointer is null in default data, which accompanies failures, so it is tested before it
    // is followed.
    if (data.rtcConfiguration) {
        stream << *data.rtcConfiguration;
    } else {
        stream << "N/A";
    }
    stream << ", streamUris=";
    PrintTexts(stream, data.streamUris);
    stream << ", options=";
    PrintTexts(stream, data.options);
    return stream << ", offsetToStartOfStream=" << data.offsetToStartOfStream << "ms"
                  << "]";
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
