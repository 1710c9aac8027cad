#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/TrafficDirection.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadContainer.h"

#include <cstdint>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {

// Logs jumps of the extended sequence number of RTP and SRTP packets: a repeat or one missing
// packet says nothing, a reordering or gap within -19..+21 is a Debug line, anything larger a Warn
// line, each throttled to one per 2 s per site and payload form. Passes everything on. T is the
// receive form (const std::shared_ptr<Payload>&) or the send form (PayloadContainer&&).
template <typename T>
class OutOfOrderPacketLoggingRtpStreamDestination final : public pipeline::IPayloadFilter2<T> {
public:
    // The time provider is the logging clock's; the throttles read the logger's.
    OutOfOrderPacketLoggingRtpStreamDestination(network::TrafficDirection direction,
                                                const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                                const std::shared_ptr<logging::Logger>& logger);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(T payload, const pipeline::MediaSinkHandler2<T>& sink) override;

private:
    void Check(const pipeline::Payload& payload);

    const network::TrafficDirection direction_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    boost::optional<uint64_t> lastSequenceNumber_;
};

extern template class OutOfOrderPacketLoggingRtpStreamDestination<const std::shared_ptr<pipeline::Payload>&>;
extern template class OutOfOrderPacketLoggingRtpStreamDestination<pipeline::PayloadContainer&&>;

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
