#include "Webrtc/StreamOriginToRtcpDestinationOriginAdapter.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

namespace tavrin {
namespace webrtc {

namespace {

// An origin gone by the time its RTCP pipeline registers is a section taken apart while its handshake
// still completed (a late read on the shared socket): nothing is registered, and the warning says so.
template <typename Register>
std::unique_ptr<disposable::IDisposable> RegisterOn(const std::weak_ptr<IStreamOrigin>& streamOrigin,
                                                    Register&& registerOn) {
    const auto origin = streamOrigin.lock();
    if (!origin) {
        static const auto logger = std::make_shared<logging::Logger>("Stream", boost::none, false);
        TAVRIN_LOG(logger, Warn) << "We should never not be able to lock the origin when register is called.";
        return std::make_unique<disposable::NullDisposable>();
    }
    return registerOn(*origin);
}

}  // namespace

StreamOriginToRtcpDestinationOriginAdapter::StreamOriginToRtcpDestinationOriginAdapter(
    const std::weak_ptr<IStreamOrigin>& streamOrigin)
    : streamOrigin_(streamOrigin) {
    if (const auto origin = streamOrigin.lock()) {
        identifier_ = origin->GetStreamId();
    }
}

void StreamOriginToRtcpDestinationOriginAdapter::Print(std::ostream* stream) const {
    *stream << "StreamOriginToRtcpDestinationOriginAdapter[streamOrigin_=";
    if (const auto origin = streamOrigin_.lock()) {
        origin->Print(stream);
    } else {
        *stream << "NULL";
    }
    *stream << "]";
}

std::unique_ptr<disposable::IDisposable> StreamOriginToRtcpDestinationOriginAdapter::RegisterSenderReportHandler(
    const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener) {
    return RegisterOn(streamOrigin_,
                      [&](IStreamOrigin& origin) { return origin.RegisterSenderReportHandler(listener); });
}

std::unique_ptr<disposable::IDisposable> StreamOriginToRtcpDestinationOriginAdapter::RegisterReceiverReportHandler(
    const StreamListener<protocol::rtcp::ReceiverReport>& listener) {
    return RegisterOn(streamOrigin_,
                      [&](IStreamOrigin& origin) { return origin.RegisterReceiverReportHandler(listener); });
}

std::unique_ptr<disposable::IDisposable> StreamOriginToRtcpDestinationOriginAdapter::RegisterKeyFrameRequestObserver(
    const StreamListener<protocol::rtcp::KeyFrameRequest>& listener) {
    return RegisterOn(streamOrigin_,
                      [&](IStreamOrigin& origin) { return origin.RegisterKeyFrameRequestObserver(listener); });
}

std::unique_ptr<disposable::IDisposable> StreamOriginToRtcpDestinationOriginAdapter::RegisterNackObserver(
    const StreamListener<protocol::rtp::Nack>& listener) {
    return RegisterOn(streamOrigin_, [&](IStreamOrigin& origin) { return origin.RegisterNackObserver(listener); });
}

std::unique_ptr<disposable::IDisposable>
StreamOriginToRtcpDestinationOriginAdapter::RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
    const StreamListener<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>& listener) {
    return RegisterOn(streamOrigin_, [&](IStreamOrigin& origin) {
        return origin.RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(listener);
    });
}

std::unique_ptr<disposable::IDisposable> StreamOriginToRtcpDestinationOriginAdapter::RegisterNewFrameObserver(
    const StreamListener<protocol::rtp::NewFrame>& listener) {
    return RegisterOn(streamOrigin_, [&](IStreamOrigin& origin) { return origin.RegisterNewFrameObserver(listener); });
}

std::unique_ptr<disposable::IDisposable> StreamOriginToRtcpDestinationOriginAdapter::RegisterBitRateOverrideObserver(
    const StreamListener<protocol::bitrate::BitRateOverride>& listener) {
    return RegisterOn(streamOrigin_,
                      [&](IStreamOrigin& origin) { return origin.RegisterBitRateOverrideObserver(listener); });
}

protocol::rtp::StreamIdentifier StreamOriginToRtcpDestinationOriginAdapter::GetIdentifier() const {
    if (const auto origin = streamOrigin_.lock()) {
        return origin->GetStreamId();
    }
    return identifier_;
}

}  // namespace webrtc
}  // namespace tavrin
