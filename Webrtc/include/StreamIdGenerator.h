#pragma once

#include <atomic>
#include <cstdint>

namespace tavrin {
namespace webrtc {

// The one counter from which a context's stream and subscription identifiers are drawn, so that
// the two never coincide. It never wraps: once every 32-bit value was handed out, a further draw
// fails rather than reuse an identifier that may still be live.
class StreamIdGenerator {
public:
    explicit StreamIdGenerator(uint32_t first = 1) : next_(first) {}

    StreamIdGenerator(const StreamIdGenerator&) = delete;
    StreamIdGenerator& operator=(const StreamIdGenerator&) = delete;

    // Throws TavrinException once the identifiers are exhausted.
    uint32_t Next();

private:
    std::atomic<uint64_t> next_;
};

}  // namespace webrtc
}  // namespace tavrin
