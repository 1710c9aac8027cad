#include "Webrtc/Master/StreamStartingMessageHandlerFactoriesAdapter.h"

#include "Common/System/Checks.h"
#include "Master/StreamStartingRtcpMessageHandlerAdapter.h"
#include "Master/StreamStartingRtpMessageHandlerAdapter.h"

namespace tavrin {
namespace webrtc {
namespace master {

StreamStartingMessageHandlerFactoriesAdapter::StreamStartingMessageHandlerFactoriesAdapter(
    std::shared_ptr<const protocol::rtp::StreamStartingMessageHandlersFactory> factory,
    std::shared_ptr<const statistics::TimeSeriesBuilderFactory> timeSeriesBuilderFactory)
    : factory_(std::move(factory)), timeSeriesBuilderFactory_(std::move(timeSeriesBuilderFactory)) {
    TAVRIN_CHECK(factory_ != nullptr, "No stream-starting message handlers factory");
    TAVRIN_CHECK(timeSeriesBuilderFactory_ != nullptr, "No time-series builder factory");
}

// The description and the STUN connections are not needed: the handlers take their streams'
// sections as the streams are added, and their packets come whole from the application track.
std::shared_ptr<IStreamStartingRtpMessageHandler>
StreamStartingMessageHandlerFactoriesAdapter::CreateStreamStartingRtpMessageHandler(
    const std::shared_ptr<protocol::sdp::Sdp>&, const std::shared_ptr<const protocol::stun::StunConnectionCollection>&,
    const std::shared_ptr<const protocol::dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const RtpTimeSeriesBuilderFactory>&, const std::shared_ptr<logging::Logger>& logger) const {
    return std::make_shared<StreamStartingRtpMessageHandlerAdapter>(
        factory_->CreateStreamStartingRtpMessageHandler(dtlsContextManager, timerFactory, logger));
}

std::shared_ptr<IStreamStartingRtcpMessageHandler>
StreamStartingMessageHandlerFactoriesAdapter::CreateStreamStartingRtcpSourceMessageHandler(
    const std::shared_ptr<protocol::sdp::Sdp>&, const std::shared_ptr<const protocol::stun::StunConnectionCollection>&,
    const std::shared_ptr<const protocol::dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<const protocol::rtcp::NtpTimeStampConverterCollection>& converters,
    const std::shared_ptr<const RtpTimeSeriesBuilderFactory>&, const std::shared_ptr<logging::Logger>& logger) const {
    return std::make_shared<StreamStartingRtcpMessageHandlerAdapter>(
        factory_->CreateStreamStartingRtcpSourceMessageHandler(dtlsContextManager, converters,
                                                               timeSeriesBuilderFactory_, logger));
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
