/*
 * Lets a hash table use a socket address pair as its key, by value or through a shared pointer.
 * AddressPairHash mixes the local endpoint's hash and then the remote's into one seed, and
 * AddressPairEqual compares both endpoints. A field that joins the hash must also take part in
 * endpoint equality, or equal pairs could land in different buckets.
 */
#pragma once

#include "Common/Network/SenderReceiverSocketAddressPair.h"

#include <boost/container_hash/hash.hpp>

#include <cstddef>
#include <functional>
#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {

// Hashing and equality of address pairs held by value in hash tables: equal when both remote and both
// local endpoints are equal, hashed over the endpoints' address bytes, ports and protocols.
struct AddressPairHash {
    size_t operator()(const network::SenderReceiverSocketAddressPair& pair) const {
        size_t seed = 0;
        boost::hash_combine(seed, HashOf(*pair.GetLocalEndpoint()));
        boost::hash_combine(seed, HashOf(*pair.GetRemoteEndpoint()));
        return seed;
    }
    // Hashes the pair behind the pointer, not the pointer itself, so two objects with equal
    // endpoints find the same entry. The pointer must not be null.
    size_t operator()(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) const {
        return (*this)(*pair);
    }

private:
    static size_t HashOf(const network::IEndpoint& endpoint) {
        size_t seed = 0;
        const auto& address = endpoint.GetIpAddress()->GetAddress();
        if (address.is_v4()) {
            boost::hash_combine(seed, address.to_v4().to_uint());
        } else {
            const auto bytes = address.to_v6().to_bytes();
            boost::hash_range(seed, bytes.begin(), bytes.end());
            // One link-local address can exist on several interfaces; the scope id tells them
            // apart.
            boost::hash_combine(seed, address.to_v6().scope_id());
        }
        boost::hash_combine(seed, endpoint.GetPort().GetValue());
        boost::hash_combine(seed, static_cast<int>(endpoint.GetProtocol()));
        return seed;
    }
};

struct AddressPairEqual {
    bool operator()(const network::SenderReceiverSocketAddressPair& first,
                    const network::SenderReceiverSocketAddressPair& second) const {
        return *first.GetRemoteEndpoint() == *second.GetRemoteEndpoint() &&
               *first.GetLocalEndpoint() == *second.GetLocalEndpoint();
    }
    bool operator()(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& first,
                    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& second) const {
        // The pointer comparison spares the endpoint comparison when both are the same object.
        return first == second || (*this)(*first, *second);
    }
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
