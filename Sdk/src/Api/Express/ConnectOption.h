#pragma once

#include <cstdint>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// The names of connect options: "<name>=<value>" or the bare name in a list of strings.
enum class ConnectOption : uint32_t {
    RoomId = 0,
    MemberRole = 1,
    MemberStreamType = 2,
    ScreenName = 3,
    EnableWildcardTokens = 4,
    MemberStreamTokenRefreshInterval = 5,
    PublisherCapability = 6,
    SourceUriVideoFps = 7,
    SourceUriVideoFpsMax = 8,
    SourceUriPrerollSkipDuration = 9,
};

}  // namespace express
}  // namespace api
}  // namespace sdk

// The option's name, or "[Unknown tavrin::sdk::api::express::ConnectOption=<n>]".
std::string ToStdString(const sdk::api::express::ConnectOption& option);

}  // namespace tavrin
