#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadFlows.h"

#include <cstdint>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {

// Keeps the media time stamps of one RTP stream from going backwards: a payload in sequence and
// RTP order whose media time stamp is below the last one leaves with the last one. Out-of-order
// sequence numbers or RTP time stamps are reported only. Nothing is dropped.
class ForceMonotonicMediaTimeStampsFilter final : public pipeline::ISharedPayloadFilter {
public:
    ForceMonotonicMediaTimeStampsFilter(uint64_t ssrc, const std::shared_ptr<logging::Logger>& logger,
                                        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    void PassOn(const std::shared_ptr<pipeline::Payload>& payload, const pipeline::SharedPayloadSinkHandler& sink);

    const uint64_t ssrc_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    boost::optional<int64_t> lastMediaTimestamp_;
    boost::optional<uint64_t> lastSequenceNumber_;
    boost::optional<uint64_t> lastRtpTimestamp_;
};

}  // namespace media
}  // namespace tavrin
