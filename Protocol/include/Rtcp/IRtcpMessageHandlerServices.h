#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Logging/Logger.h"
#include "Common/Time/INtpTimeStampConverter.h"
#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Protocol/Rtcp/IRtcpReceiverReportExtendedStatisticsCalculator.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Rtp/StreamIdentifier.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Makes the DTLS context retriever of a connection's media sections (over the connection's DTLS
// contexts); never null.
class IRtcpDtlsContextRetrieverFactory {
public:
    virtual ~IRtcpDtlsContextRetrieverFactory() = default;
    virtual std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
        const std::vector<std::shared_ptr<sdp::SdpMedia>>& media) const = 0;
};

// Tells when the first valid RTP packet of a stream's source arrived, with its SSRC when known.
class IFirstValidPacketNotifier {
public:
    using Listener = std::function<void(rtp::StreamIdentifier, const std::optional<rtp::parsing::RtpSsrc>&)>;
    virtual ~IFirstValidPacketNotifier() = default;
    virtual std::unique_ptr<disposable::IDisposable> RegisterFirstValidPacket(Listener&& listener) = 0;
};

// Makes the receiver-report calculator of one sent SSRC from its media section's clock rate, the
// share of the estimated bandwidth its bit-rate controls target, the NTP converter of its sender
// reports (null: no round-trip times) and whether the peer reports jitter in milliseconds.
class IRtcpReceiverReportExtendedStatisticsCalculatorFactory {
public:
    // The target bandwidth utilisation of the default bit-rate controls.
    static constexpr uint64_t kDefaultTargetBandwidthUtilizationPercentage = 80;

    virtual ~IRtcpReceiverReportExtendedStatisticsCalculatorFactory() = default;
    virtual std::shared_ptr<IRtcpReceiverReportExtendedStatisticsCalculator> CreateCalculator(
        const rtp::parsing::RtpSsrc& ssrc, uint32_t clockRate, uint64_t targetBandwidthUtilizationPercentage,
        const std::shared_ptr<const time::INtpTimeStampConverter>& ntpTimeStampConverter, bool jitterInMilliseconds,
        const std::shared_ptr<logging::Logger>& logger) const = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
