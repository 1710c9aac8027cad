#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The next SRTCP index of every sender SSRC under every key, shared by all send pipelines of a
// factory: an index is never handed out twice for one SSRC and key, whichever pipeline asks, so no
// two packets are ever encrypted with the same key stream. Any thread may call it.
class SrtcpIndexCounters {
public:
    // A key's identity: a hash of its master key and salt (0 for the clear). Keys that collide
    // share one counter, which still never repeats an index.
    using KeyIdentity = uint64_t;

    uint64_t TakeNext(KeyIdentity key, uint32_t senderSsrc);
    uint64_t PeekNext(KeyIdentity key, uint32_t senderSsrc) const;

private:
    mutable std::mutex mutex_;
    std::map<std::pair<KeyIdentity, uint32_t>, uint64_t> next_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
