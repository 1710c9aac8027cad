#include "Webrtc/StreamOriginToRtcpDestinationOriginAdapter.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace webrtc {

namespace {

template <typename Register>
std::unique_ptr<disposable::IDisposable> RegisterOn(const std::weak_ptr<IStreamOrigin>& streamOrigin,
                                                    Register&& registerOn) {
    const auto origin = streamOrigin.lock();
    if (!origin) {
        TAVRIN_DEBUG_ASSERT(false, "We should never not be able to lock the origin when register is called.");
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
