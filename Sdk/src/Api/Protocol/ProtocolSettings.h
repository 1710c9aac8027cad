#pragma once

#include <chrono>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// What the protocol client takes from its settings rather than from its code.
struct ProtocolSettings {
    // A request without a reply for this long fails with "timeout".
    std::chrono::milliseconds requestTimeout{std::chrono::seconds(30)};
    // A reconnection that a change of network asks for waits this long, so that a network that flaps
    // causes one reconnection, not one per change.
    std::chrono::milliseconds networkChangeSettleDelay{std::chrono::seconds(2)};
};

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
