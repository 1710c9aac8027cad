#pragma once

#include "Common/Network/LocalSocketIdAndRemoteAddress.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"

#include <boost/container_hash/hash.hpp>

#include <cstddef>
#include <memory>

namespace tavrin {
namespace webrtc {

// Address pairs as keys by value: equal when the same object or when both receiver and both sender
// endpoints are equal (address bytes, IPv6 scope, port and protocol).
struct AddressPairHash {
    size_t operator()(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) const {
        size_t seed = 0;
        boost::hash_combine(seed, network::HashEndpoint(*pair->GetLocalEndpoint()));
        boost::hash_combine(seed, network::HashEndpoint(*pair->GetRemoteEndpoint()));
        return seed;
    }
};

struct AddressPairEqual {
    bool operator()(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& first,
                    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& second) const {
        return first == second ||
               (first != nullptr && second != nullptr && *first->GetLocalEndpoint() == *second->GetLocalEndpoint() &&
                *first->GetRemoteEndpoint() == *second->GetRemoteEndpoint());
    }
};

}  // namespace webrtc
}  // namespace tavrin
