#pragma once

#include "Protocol/BitRate/IBitRateControllerEventHandler.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace pipeline {
class ControlPacketFactory;
}  // namespace pipeline
namespace media {
class IRenderDevice;
namespace video {

// Hands every bit rate a controller decides on to the encoding pipeline's input as a LimitBitRate
// control payload, with a log line at most every 2 seconds (10 for the same reason).
class TranscodingPipelineBitRateControllerEventHandler final
    : public protocol::bitrate::IBitRateControllerEventHandler {
public:
    static constexpr std::chrono::seconds kMinimumLogInterval{2};
    static constexpr std::chrono::seconds kSameReasonLogInterval{10};

    TranscodingPipelineBitRateControllerEventHandler(
        const protocol::rtp::parsing::RtpSsrc& ssrc,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<IRenderDevice>& renderDevice);

    void HandleBitRateChange(const protocol::bitrate::BitRateSource& source, uint64_t bitsPerSecond) override;

private:
    const protocol::rtp::parsing::RtpSsrc ssrc_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<IRenderDevice> renderDevice_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    boost::optional<protocol::bitrate::BitRateSource> lastLoggedSource_;
    int64_t lastLogTime_ = std::numeric_limits<int64_t>::min();
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
