/*
 * Pairs a stream with a dispatcher number as a hash-table key, with equality and hash built from
 * the same two fields so that equal keys hash alike.
 */
#pragma once

#include "Protocol/Rtp/StreamIdentifier.h"

#include <boost/functional/hash.hpp>

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace webrtc {

// One stream on one execution context: the key of the thread-dispatched decorators.
struct ThreadDispatchedStreamLookupKey {
    protocol::rtp::StreamIdentifier streamId;
    uint64_t dispatcherId = 0;

    friend bool operator==(const ThreadDispatchedStreamLookupKey& a, const ThreadDispatchedStreamLookupKey& b) {
        return a.streamId == b.streamId && a.dispatcherId == b.dispatcherId;
    }
};

// A field added to the key must enter both operator== and this hash.
struct ThreadDispatchedStreamLookupKeyHash {
    size_t operator()(const ThreadDispatchedStreamLookupKey& key) const {
        size_t streamHash = 0;
        boost::hash_combine(streamHash, key.streamId.GetValue());
        // Combining depends on order, so stream 5 on dispatcher 7 and stream 7 on dispatcher 5
        // normally hash differently.
        size_t seed = 0;
        boost::hash_combine(seed, streamHash);
        boost::hash_combine(seed, key.dispatcherId);
        return seed;
    }
};

}  // namespace webrtc
}  // namespace tavrin
