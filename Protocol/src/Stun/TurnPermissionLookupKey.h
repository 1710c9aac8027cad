#pragma once

#include "Protocol/Stun/Parsing/StunTypes.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {

class TurnAllocation;
class TurnPermission;

// A permission's identity: its allocation (by value) and the peer's IP address; the port plays no part
// (RFC 5766, section 8).
struct TurnPermissionLookupKey {
    TurnPermissionLookupKey(const std::shared_ptr<TurnAllocation>& allocation,
                            const parsing::StunMappedAddress& remoteMappedAddress)
        : allocation_(allocation), remoteMappedAddress_(remoteMappedAddress) {}
    explicit TurnPermissionLookupKey(const TurnPermission& permission);

    bool operator==(const TurnPermissionLookupKey& other) const;

    std::shared_ptr<TurnAllocation> allocation_;
    parsing::StunMappedAddress remoteMappedAddress_;

    struct Hash {
        size_t operator()(const TurnPermissionLookupKey& key) const;
    };
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
