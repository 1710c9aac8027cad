#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadContainer.h"
#include "Protocol/Crypto/IDtlsContextRetriever.h"

#include <cstdint>
#include <memory>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {

// Keeps RTP and RTCP packets of a protected stream from the SRTP stages until the retriever has keys:
// until then they are dropped and counted, with a throttled line. The first packet with keys passes
// and the filter passes everything from then on. Transparent for an unprotected stream; other
// payloads always pass. Runs on its send pipeline's thread.
class UndeterminedDtlsContextPacketDroppingFilter final
    : public pipeline::IPayloadFilter2<pipeline::PayloadContainer&&> {
public:
    static constexpr int64_t kDroppedLineIntervalSeconds = 2;

    // The filter logs through a copy of the logger, so that its throttle is its own.
    UndeterminedDtlsContextPacketDroppingFilter(
        const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
        const std::shared_ptr<logging::Logger>& logger);

    void Print(std::ostream* stream) const override;

    void ApplyFilter(pipeline::PayloadContainer&& container,
                     const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) override;

private:
    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever> dtlsContextRetriever_;
    const std::shared_ptr<logging::Logger> logger_;
    uint64_t droppedPacketCount_ = 0;
    // Set for good by the first transport packet that finds keys.
    bool determined_ = false;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
