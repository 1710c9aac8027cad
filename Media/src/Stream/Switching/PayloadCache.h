#pragma once

#include "Pipeline/Payload.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {

// Payloads held back, oldest (lowest sequence number) first.
class PayloadCache {
public:
    // A payload whose sequence number is already held is ignored.
    void Insert(const std::shared_ptr<pipeline::Payload>& payload);
    // The oldest payload, taken out; the cache must not be empty.
    std::shared_ptr<pipeline::Payload> TakeOldest();
    void Clear() { payloads_.clear(); }
    bool IsEmpty() const { return payloads_.empty(); }
    // Media time from the oldest payload's start to the newest payload's end; 0 when empty.
    std::chrono::microseconds GetSize() const;

private:
    std::map<uint64_t, std::shared_ptr<pipeline::Payload>> payloads_;
};

}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
