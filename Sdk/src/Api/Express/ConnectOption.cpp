/*
 * Turns a connect option into its text by using the enum value as an index into a table.
 */
#include "Api/Express/ConnectOption.h"

namespace tavrin {

std::string ToStdString(const sdk::api::express::ConnectOption& option) {
    // The order must follow the enum values: SourceUriVideoFps is 7 and finds its name at index 7.
    static const char* const kConnectOptionNames[] = {
        "room-id",
        "member-role",
        "member-stream-type",
        "screen-name",
        "enable-wildcard-tokens",
        "member-stream-token-refresh-interval",
        "publisher-capability",
        "source-uri-video-fps",
        "source-uri-video-fps-max",
        "source-uri-preroll-skip-duration",
    };
    const auto value = static_cast<uint32_t>(option);
    // With ten names, 10 is the first value reported as unknown.
    if (value < sizeof(kConnectOptionNames) / sizeof(kConnectOptionNames[0])) {
        return kConnectOptionNames[value];
    }
    return "[Unknown tavrin::sdk::api::express::ConnectOption=" + std::to_string(value) + "]";
}

}  // namespace tavrin
