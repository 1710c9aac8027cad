#pragma once

#include "Pipeline/MediaProtocol.h"

#include <cstddef>
#include <functional>
#include <tuple>

namespace tavrin {
namespace media {
namespace converter {

// A pair of input and output media protocol, ordered by input, then output.
struct StreamConversionStrategyLookupKey {
    pipeline::MediaProtocol input;
    pipeline::MediaProtocol output;

    bool operator<(const StreamConversionStrategyLookupKey& other) const {
        return std::tie(input, output) < std::tie(other.input, other.output);
    }
    bool operator==(const StreamConversionStrategyLookupKey& other) const {
        return !(*this < other) && !(other < *this);
    }
};

struct StreamConversionStrategyLookupKeyHash {
    std::size_t operator()(const StreamConversionStrategyLookupKey& key) const {
        const std::size_t first = std::hash<uint16_t>()(static_cast<uint16_t>(key.input));
        const std::size_t second = std::hash<uint16_t>()(static_cast<uint16_t>(key.output));
        return first ^ (second + 0x9e3779b9 + (first << 6) + (first >> 2));
    }
};

}  // namespace converter
}  // namespace media
}  // namespace tavrin
