#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Network/TrafficDirection.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadContainer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Diagnostics of one stream's sequence numbers: once a number lies more than 1000 behind the
// highest one seen it is judged, and one that never passed is logged as lost (throttled on the
// filter's own logger); every 2000 judged numbers a summary line gives both counts. A jump of
// more than 2000 either way starts the tracking afresh. Passes everything on unchanged. T is the
// receive form (const std::shared_ptr<Payload>&) or the send form (PayloadContainer&&).
template <typename T>
class LostPacketLoggingFilter final : public pipeline::IPayloadFilter2<T> {
public:
    static constexpr uint64_t kCacheSize = 2000;
    static constexpr uint64_t kJudgingDistance = 1000;

    LostPacketLoggingFilter(const network::TrafficDirection& direction, const std::shared_ptr<logging::Logger>& logger);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(T payload, const pipeline::MediaSinkHandler2<T>& sink) override;

    uint64_t GetDroppedCount() const { return droppedCount_; }
    uint64_t GetConfirmedCount() const { return confirmedCount_; }

private:
    void Track(const pipeline::Payload& payload);
    void Judge(const pipeline::Payload& payload);

    const network::TrafficDirection direction_;
    const std::shared_ptr<logging::Logger> logger_;
    threading::ThreadAsserter threadAsserter_;
    uint64_t highestSequenceNumber_ = 0;
    uint64_t headOfContinousStreamSequenceNumber_ = 0;
    uint64_t droppedCount_ = 0;
    uint64_t confirmedCount_ = 0;
    std::array<uint64_t, kCacheSize> sequenceNumberCache_{};
};

extern template class LostPacketLoggingFilter<const std::shared_ptr<pipeline::Payload>&>;
extern template class LostPacketLoggingFilter<pipeline::PayloadContainer&&>;

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
