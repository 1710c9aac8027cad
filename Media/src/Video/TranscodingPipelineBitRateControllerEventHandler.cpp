/*
 * Turns each bit rate change into a limit-bit-rate control packet and hands it to the render
 * device. A log line is written beside it, throttled by the time since the last line and by
 * whether the source has changed. The throttle affects the log alone: the packet is sent on every
 * call.
 */
#include "Media/Video/TranscodingPipelineBitRateControllerEventHandler.h"

#include "Media/IRenderDevice.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/PayloadIdentifier.h"

namespace tavrin {
namespace media {
namespace video {

TranscodingPipelineBitRateControllerEventHandler::TranscodingPipelineBitRateControllerEventHandler(
    const protocol::rtp::parsing::RtpSsrc& ssrc, const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<IRenderDevice>& renderDevice)
    : ssrc_(ssrc),
      controlPacketFactory_(controlPacketFactory),
      renderDevice_(renderDevice),
      logger_(std::make_shared<logging::Logger>("BR", boost::none, false)),
      timeProvider_(timeProvider) {}

void TranscodingPipelineBitRateControllerEventHandler::HandleBitRateChange(
    const protocol::bitrate::BitRateSource& source, uint64_t bitsPerSecond) {
    const int64_t now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
    // An empty last source means nothing has been logged yet, so the first change is logged
    // whatever the time.
    bool log = !lastLoggedSource_;
    if (!log) {
        // Subtracted in unsigned arithmetic: the first time is the smallest value.
        const auto elapsed = static_cast<int64_t>(static_cast<uint64_t>(now) - static_cast<uint64_t>(lastLogTime_));
        const int64_t minimum = std::chrono::microseconds(kMinimumLogInterval).count();
        const int64_t sameReason = std::chrono::microseconds(kSameReasonLogInterval).count();
        // Below the minimum interval nothing is logged, even for a new source. After it a changed
        // source is enough, and an unchanged one must also wait for the same-reason interval.
        log = elapsed >= minimum && (elapsed >= sameReason || source != *lastLoggedSource_);
    }
    if (log) {
        // Updated only when a line is written, so a throttled source is not remembered: after A is
        // logged and B is held back, a further A still counts as unchanged. It must be set before
        // the log statement, which dereferences it.
        lastLoggedSource_ = source;
        lastLogTime_ = now;
        TAVRIN_LOG(logger_, Info) << "= BR Source[" << source << "] "
                                  << "MediaSsrc[" << ssrc_.GetValue() << "] "
                                  << "BitRate[" << bitsPerSecond / 1000 << "kbps]"
                                  << " -- value throttle with key value [" << *lastLoggedSource_ << "]";
    }
    // The packet carries the full bits per second; only the log divides by 1000 and drops the
    // rest, so 1999 is logged as 1kbps.
    renderDevice_->Render(controlPacketFactory_->CreatePacket(
        pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kLimitBitRate, bitsPerSecond),
        pipeline::PayloadIdentifier(0)));
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
