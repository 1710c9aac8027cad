#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadContainer.h"
#include "Rtp/PayloadLookbackCacheFilterStatistics.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Send-side store of the last packets of a stream: keeps them by sequence number and, on a
// RequestPacket control payload, passes the requested packet on once more ahead of the request,
// unless its media time lies more than the look-back duration behind the newest packet.
class PayloadLookbackCacheFilter final : public pipeline::IPayloadFilter2<pipeline::PayloadContainer&&> {
public:
    static constexpr size_t kCacheSize = 2000;

    PayloadLookbackCacheFilter(const std::chrono::milliseconds& lookbackDuration,
                               const std::shared_ptr<PayloadLookbackCacheFilterStatistics>& statistics,
                               const std::shared_ptr<logging::Logger>& logger);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::PayloadContainer&& container,
                     const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) override;

private:
    void Store(const pipeline::PayloadContainer& container);
    void Answer(uint16_t requested, const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink);

    const std::chrono::milliseconds lookbackDuration_;
    const std::shared_ptr<PayloadLookbackCacheFilterStatistics> statistics_;
    const std::shared_ptr<logging::Logger> logger_;
    threading::ThreadAsserter threadAsserter_;
    uint64_t newestSequenceNumber_ = 0;
    int64_t newestTimeStamp_;
    std::array<pipeline::PayloadContainer, kCacheSize> cache_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
