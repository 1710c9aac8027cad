#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Drops received RTP and SRTP packets whose extended sequence number was accepted within the last
// 2 s of media time (as the media time of later accepted packets measures it), with a throttled
// Info line on a logger of its own. The recent numbers live in a fixed table of kTableSize slots
// indexed by number, so frozen or backward media time cannot grow it and nothing is allocated per
// packet; a repeat more than kTableSize numbers behind the newest is not recognised.
class DuplicatePayloadDroppingFilter final
    : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    using Flow = const std::shared_ptr<pipeline::Payload>&;
    static constexpr size_t kTableSize = 2048;
    static constexpr int64_t kLifetimeMicroseconds = 2000000;

    explicit DuplicatePayloadDroppingFilter(const std::shared_ptr<logging::Logger>& logger);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) override;

private:
    struct Entry {
        uint64_t sequenceNumber = 0;
        int64_t expiry = std::numeric_limits<int64_t>::min();
        bool used = false;
    };

    const std::shared_ptr<logging::Logger> logger_;
    std::array<Entry, kTableSize> entries_{};
    // The latest media time of an accepted packet: entries expiring before it are gone.
    int64_t latestMediaTime_ = std::numeric_limits<int64_t>::min();
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
