#pragma once

#include <atomic>
#include <cstdint>

namespace tavrin {
namespace webrtc {

// The source of peer-connection ids, shared by a builder factory and all its builders: 0, 1, 2, ...
class RtcPeerConnectionIdGenerator {
public:
    std::uint64_t Next() { return next_.fetch_add(1); }

private:
    std::atomic<std::uint64_t> next_{0};
};

}  // namespace webrtc
}  // namespace tavrin
