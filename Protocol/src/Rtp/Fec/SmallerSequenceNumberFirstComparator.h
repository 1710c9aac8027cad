#pragma once

#include "Pipeline/Payload.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Orders payloads by ascending 64-bit sequence number; also compares a payload with a bare number.
struct SmallerSequenceNumberFirstComparator {
    bool operator()(const std::shared_ptr<pipeline::Payload>& left,
                    const std::shared_ptr<pipeline::Payload>& right) const {
        return left->GetSequenceNumber() < right->GetSequenceNumber();
    }
    bool operator()(const std::shared_ptr<pipeline::Payload>& left, uint64_t right) const {
        return left->GetSequenceNumber() < right;
    }
    bool operator()(uint64_t left, const std::shared_ptr<pipeline::Payload>& right) const {
        return left < right->GetSequenceNumber();
    }
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
