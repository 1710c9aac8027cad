#include "Rtp/HandshakeStatus.h"

#include "Common/System/Checks.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace rtp {

void HandshakeStatus::AddExpectedHandshake(HandshakeType type) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    expectedHandshakes_[type] = false;
}

bool HandshakeStatus::SignalHandshakeAndCheckIfAllExpectedAreDone(HandshakeType type) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    const auto found = expectedHandshakes_.find(type);
    if (found == expectedHandshakes_.end()) {
        TAVRIN_DEBUG_ASSERT(false, "HandshakeType [" << type << "] is being signalled but wasn't expected");
        return false;
    }
    found->second = true;
    return std::all_of(expectedHandshakes_.begin(), expectedHandshakes_.end(),
                       [](const auto& entry) { return entry.second; });
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
