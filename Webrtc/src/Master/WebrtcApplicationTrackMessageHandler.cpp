#include "Master/WebrtcApplicationTrackMessageHandler.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggingUtilities.h"
#include "Common/Memory/Buffer2IBufferAdapter.h"
#include "Common/System/Checks.h"
#include "Common/Threading/DispatcherUtilities.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpAttributeValueType.h"
#include "Webrtc/StreamOriginToRtcpSourceOriginAdapter.h"

#include <algorithm>
#include <chrono>
#include <sstream>

namespace tavrin {
namespace webrtc {
namespace master {

namespace {

constexpr auto kDropLogInterval = std::chrono::seconds(5);
constexpr size_t kRtpFixedHeaderSize = 12;
constexpr size_t kLoggedBytes = 16;
constexpr uint8_t kRtcpFirstPacketType = 200;
constexpr uint8_t kRtcpLastPacketType = 206;

bool IsVersionTwo(uint8_t firstByte) {
    return (firstByte >> 6) == 2;
}

using Registrations = std::vector<std::unique_ptr<disposable::IDisposable>>;

}  // namespace

WebrtcApplicationTrackMessageHandler::WebrtcApplicationTrackMessageHandler(
    const std::shared_ptr<IStreamStartingRtpMessageHandler>& rtpMessageHandler,
    const std::shared_ptr<IStreamStartingRtcpMessageHandler>& rtcpMessageHandler,
    const std::shared_ptr<const StreamAdapterFactory>& streamAdapterFactory,
    const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>& threadSafeDisposableFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : rtpMessageHandler_(rtpMessageHandler),
      rtcpMessageHandler_(rtcpMessageHandler),
      streamAdapterFactory_(streamAdapterFactory),
      dispatcherFactory_(dispatcherFactory),
      dispatcher_(dispatcher),
      threadSafeDisposableFactory_(threadSafeDisposableFactory),
      disposableFactory_(disposableFactory),
      logger_(logger),
      readingState_(std::make_shared<ReadingState>(ReadingState{rtpMessageHandler, rtcpMessageHandler, logger, {}})) {}

bool WebrtcApplicationTrackMessageHandler::TryAddIStream(const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
                                                         const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
                                                         const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
                                                         const std::shared_ptr<IStreamOrigin>& origin,
                                                         const std::shared_ptr<IStreamSubscription>& subscription,
                                                         std::unique_ptr<disposable::IDisposable>* registration) {
    origins_.push_back(origin);
    subscriptions_.push_back(subscription);
    if (streamMedia == nullptr || localMedia == nullptr || remoteMedia == nullptr || origin == nullptr ||
        subscription == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to add IStream without its media sections and streams");
        return false;
    }
    std::shared_ptr<protocol::rtp::IRtpMessageSourceWithFeedback> rtpSource =
        streamAdapterFactory_->CreateStreamOriginToRtpMessageSourceAdapter(origin);
    std::shared_ptr<protocol::rtcp::IRtcpSourceOrigin> rtcpOrigin =
        std::make_shared<StreamOriginToRtcpSourceOriginAdapter>(origin);
    std::shared_ptr<protocol::rtcp::IRtcpSourceSubscription> rtcpSubscription =
        streamAdapterFactory_->CreateStreamSubscriptionToRtcpSourceSubscriptionAdapter(subscription);
    auto self = shared_from_this();

    std::function<Registrations()> work = [self, streamMedia, localMedia, remoteMedia, rtpSource, rtcpOrigin,
                                           rtcpSubscription]() {
        Registrations result(3);
        const auto& ssrcMedia =
            remoteMedia->ContainsAttributeLines(protocol::sdp::SdpAttributeValueType::kSsrc) ? remoteMedia : localMedia;
        protocol::sdp::SdpMediaSsrc ssrc = 0;
        if (!protocol::sdp::SdpAccessHelper::TryGetSsrc(ssrcMedia, &ssrc)) {
            // Refused before anything is registered: a section without SSRC can never be told apart.
            TAVRIN_DEBUG_ASSERT(false, "We must be able to get an SSRC for this to work");
            return result;
        }
        if (!self->rtpMessageHandler_->TryAddIStream(streamMedia, localMedia, remoteMedia, rtpSource, &result[0])) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to add IStream to Rtp Message Handler");
        }
        const std::vector<protocol::sdp::SdpMediaSsrc> ssrcs{ssrc};
        if (!self->rtcpMessageHandler_->TryAddIStream(ssrcs, rtcpOrigin, streamMedia, &result[1])) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to add IStream to Rtcp Message Handler");
        }
        if (!self->rtcpMessageHandler_->TryAddIStream(ssrcs, rtcpSubscription, streamMedia, &result[2])) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to add IStream to Rtcp Message Handler");
        }
        if (result[0] != nullptr && result[1] != nullptr && result[2] != nullptr) {
            for (protocol::sdp::SdpMediaSsrc known : protocol::sdp::SdpAccessHelper::GetSsrcs(ssrcMedia)) {
                self->readingState_->ssrcs.insert(known);
            }
        }
        return result;
    };
    Registrations registrations;
    if (!threading::DispatcherUtilities::TryDispatchReturningLambda<Registrations>(dispatcherFactory_, dispatcher_,
                                                                                   &registrations, std::move(work))) {
        return false;
    }
    auto bundle = std::make_unique<disposable::DisposableList>();
    for (auto& entry : registrations) {
        if (entry == nullptr) {
            // Releasing the rest (and the bundle) runs each release on the dispatcher.
            for (auto& rest : registrations) {
                if (rest != nullptr) {
                    bundle->AddDisposable(
                        threadSafeDisposableFactory_->CreateThreadSafeDisposable(std::move(rest), dispatcher_));
                }
            }
            return false;
        }
        bundle->AddDisposable(threadSafeDisposableFactory_->CreateThreadSafeDisposable(std::move(entry), dispatcher_));
    }
    *registration = std::move(bundle);
    return true;
}

bool WebrtcApplicationTrackMessageHandler::FinishAddingIStreams() {
    auto self = shared_from_this();
    return threading::DispatcherUtilities::DispatchBoolReturningLambda(
        dispatcherFactory_, dispatcher_, [self]() { return self->rtcpMessageHandler_->FinishAddingIStreams(); });
}

void WebrtcApplicationTrackMessageHandler::HandleMessage(const std::shared_ptr<const pipeline::Payload>& payload) {
    if (payload == nullptr) {
        return;
    }
    std::shared_ptr<const memory::IBuffer> buffer;
    if (payload->HasMediaDataAsIBuffer()) {
        buffer = payload->GetMediaData();
    } else if (payload->HasMediaDataAsBuffer2()) {
        buffer = std::make_shared<memory::Buffer2IBufferAdapter>(payload->GetBuffer2());
    } else {
        TAVRIN_LOG_THROTTLED(logger_, Warn, kDropLogInterval) << "Dropped an application-track message without data";
        return;
    }
    std::shared_ptr<ReadingState> state = readingState_;
    dispatcher_->Dispatch([state, buffer]() { HandleOnDispatcher(*state, buffer); },
                          "virtual void tavrin::webrtc::master::WebrtcApplicationTrackMessageHandler::HandleMessage("
                          "const std::shared_ptr<const pipeline::Payload> &)");
}

void WebrtcApplicationTrackMessageHandler::HandleOnDispatcher(ReadingState& state,
                                                              const std::shared_ptr<const memory::IBuffer>& buffer) {
    switch (Classify(*buffer)) {
        case CarriedPacketKind::kUnrecognizable: {
            // The peer chooses the bytes: only the first few are written.
            std::ostringstream hex;
            if (buffer->GetSize() != 0) {
                logging::LoggingUtilities::HexByteBufferToStream(
                    &hex, *buffer->Slice(0, std::min<size_t>(buffer->GetSize(), kLoggedBytes)));
            }
            TAVRIN_LOG_THROTTLED(state.logger, Warn, kDropLogInterval)
                << "An unrecognizable packet has been received: " << hex.str() << " (" << buffer->GetSize()
                << " bytes)";
            return;
        }
        case CarriedPacketKind::kRtp: {
            protocol::sdp::SdpMediaSsrc ssrc = 0;
            if (!TryReadRtpSsrc(*buffer, &ssrc)) {
                TAVRIN_LOG_THROTTLED(state.logger, Warn, kDropLogInterval)
                    << "Dropped a malformed RTP packet of [" << buffer->GetSize()
                    << "] bytes from an application track";
                return;
            }
            if (state.ssrcs.count(ssrc) == 0) {
                TAVRIN_LOG_THROTTLED(state.logger, Warn, kDropLogInterval)
                    << "Dropped an RTP packet of SSRC [" << ssrc << "] that no master media section holds";
                return;
            }
            state.rtpMessageHandler->HandleRtpData(buffer);
            return;
        }
        case CarriedPacketKind::kRtcp: {
            std::vector<protocol::sdp::SdpMediaSsrc> ssrcs;
            if (!TryReadRtcpSsrcs(*buffer, &ssrcs)) {
                TAVRIN_LOG_THROTTLED(state.logger, Warn, kDropLogInterval)
                    << "Dropped a malformed RTCP packet of [" << buffer->GetSize()
                    << "] bytes from an application track";
                return;
            }
            for (protocol::sdp::SdpMediaSsrc ssrc : ssrcs) {
                if (state.ssrcs.count(ssrc) != 0) {
                    state.rtcpMessageHandler->HandleRtcpData(buffer);
                    return;
                }
            }
            TAVRIN_LOG_THROTTLED(state.logger, Warn, kDropLogInterval)
                << "Dropped an RTCP packet that names no SSRC of a master media section";
            return;
        }
    }
}

WebrtcApplicationTrackMessageHandler::CarriedPacketKind WebrtcApplicationTrackMessageHandler::Classify(
    const memory::IBuffer& buffer) {
    const size_t size = buffer.GetSize();
    if (size == 0 || !IsVersionTwo(buffer.GetUInt8(0))) {
        return CarriedPacketKind::kUnrecognizable;
    }
    if (size >= 2) {
        const uint8_t second = buffer.GetUInt8(1);
        if (second >= kRtcpFirstPacketType && second <= kRtcpLastPacketType) {
            return CarriedPacketKind::kRtcp;
        }
    }
    return CarriedPacketKind::kRtp;
}

bool WebrtcApplicationTrackMessageHandler::TryReadRtpSsrc(const memory::IBuffer& buffer,
                                                          protocol::sdp::SdpMediaSsrc* ssrc) {
    const size_t size = buffer.GetSize();
    if (size < kRtpFixedHeaderSize) {
        return false;
    }
    const uint8_t first = buffer.GetUInt8(0);
    if (!IsVersionTwo(first)) {
        return false;
    }
    size_t header = kRtpFixedHeaderSize + 4u * (first & 0x0fu);
    if ((first & 0x10u) != 0) {
        if (header + 4 > size) {
            return false;
        }
        header += 4 + 4u * buffer.GetUInt16(header + 2);
    }
    if (header > size) {
        return false;
    }
    if ((first & 0x20u) != 0) {
        const size_t padding = buffer.GetUInt8(size - 1);
        if (padding == 0 || header + padding > size) {
            return false;
        }
    }
    *ssrc = buffer.GetUInt32(8);
    return true;
}

bool WebrtcApplicationTrackMessageHandler::TryReadRtcpSsrcs(const memory::IBuffer& buffer,
                                                            std::vector<protocol::sdp::SdpMediaSsrc>* ssrcs) {
    const size_t size = buffer.GetSize();
    size_t offset = 0;
    while (offset < size) {
        if (offset + 8 > size) {
            return false;
        }
        const uint8_t first = buffer.GetUInt8(offset);
        const uint8_t type = buffer.GetUInt8(offset + 1);
        if (!IsVersionTwo(first) || type < 192 || type > 223) {
            return false;
        }
        const size_t length = 4u * (static_cast<size_t>(buffer.GetUInt16(offset + 2)) + 1);
        if (offset + length > size) {
            return false;
        }
        ssrcs->push_back(buffer.GetUInt32(offset + 4));
        if (length >= 12) {
            ssrcs->push_back(buffer.GetUInt32(offset + 8));
        }
        offset += length;
    }
    return offset == size && !ssrcs->empty();
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
