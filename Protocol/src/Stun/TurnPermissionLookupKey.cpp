#include "Stun/TurnPermissionLookupKey.h"

#include "Stun/TurnAllocation.h"
#include "Stun/TurnConnection.h"
#include "Stun/TurnPermission.h"

#include <algorithm>
#include <cstdint>

#include <boost/container_hash/hash.hpp>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

// The address bytes in network order, 4 for IPv4 and 16 for IPv6 (0 for another family).
size_t AddressBytes(const parsing::StunMappedAddress& address, uint8_t* out) {
    if (address.family == parsing::StunMappedAddressFamilyType::kIpV4) {
        const uint32_t value = address.address.ipV4;
        out[0] = static_cast<uint8_t>(value >> 24);
        out[1] = static_cast<uint8_t>(value >> 16);
        out[2] = static_cast<uint8_t>(value >> 8);
        out[3] = static_cast<uint8_t>(value);
        return 4;
    }
    if (address.family == parsing::StunMappedAddressFamilyType::kIpV6) {
        std::copy(address.address.ipV6.begin(), address.address.ipV6.end(), out);
        return 16;
    }
    return 0;
}

}  // namespace

TurnPermissionLookupKey::TurnPermissionLookupKey(const TurnPermission& permission)
    : allocation_(permission.GetAllocation()), remoteMappedAddress_(permission.GetRemoteMappedAddress()) {}

bool TurnPermissionLookupKey::operator==(const TurnPermissionLookupKey& other) const {
    if (*allocation_ != *other.allocation_) {
        return false;
    }
    uint8_t left[16];
    uint8_t right[16];
    const size_t leftSize = AddressBytes(remoteMappedAddress_, left);
    const size_t rightSize = AddressBytes(other.remoteMappedAddress_, right);
    return leftSize == rightSize && std::equal(left, left + leftSize, right);
}

size_t TurnPermissionLookupKey::Hash::operator()(const TurnPermissionLookupKey& key) const {
    size_t connectionPart = 0;
    boost::hash_combine(connectionPart, key.allocation_->GetConnection()->hash_value());
    uint8_t bytes[16];
    const size_t size = AddressBytes(key.remoteMappedAddress_, bytes);
    size_t addressPart = 0;
    boost::hash_combine(addressPart, boost::hash_range(bytes, bytes + size));
    size_t seed = 17;
    boost::hash_combine(seed, connectionPart);
    boost::hash_combine(seed, addressPart);
    return seed;
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
