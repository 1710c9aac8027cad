#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Protocol/Sdp/SdpMediaSsrc.h"
#include "Webrtc/Master/IStreamStartingRtcpMessageHandler.h"
#include "Webrtc/Master/IStreamStartingRtpMessageHandler.h"
#include "Webrtc/Master/IWebrtcApplicationTrackMessageHandler.h"
#include "Webrtc/StreamAdapterFactory.h"

#include <memory>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {

// Reads the packets that one slave's peer sends inside application-track messages and feeds each
// whole to the stream-starting RTP or RTCP handler. The bytes come from outside: a packet that is
// not a well-formed version-2 RTP packet or RTCP compound, or that names no SSRC of the registered
// master sections, is dropped with a throttled warning. All work on the two handlers runs on the
// dispatcher; the set-up calls wait for it up to 15 seconds.
class WebrtcApplicationTrackMessageHandler : public IWebrtcApplicationTrackMessageHandler,
                                             public std::enable_shared_from_this<WebrtcApplicationTrackMessageHandler> {
public:
    WebrtcApplicationTrackMessageHandler(
        const std::shared_ptr<IStreamStartingRtpMessageHandler>& rtpMessageHandler,
        const std::shared_ptr<IStreamStartingRtcpMessageHandler>& rtcpMessageHandler,
        const std::shared_ptr<const StreamAdapterFactory>& streamAdapterFactory,
        const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>& threadSafeDisposableFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<logging::Logger>& logger);

    // False, with nothing registered, when a registration is refused or the section pair names no
    // SSRC; the origin and subscription are kept either way.
    bool TryAddIStream(const std::shared_ptr<protocol::sdp::SdpMedia>& streamMedia,
                       const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
                       const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
                       const std::shared_ptr<IStreamOrigin>& origin,
                       const std::shared_ptr<IStreamSubscription>& subscription,
                       std::unique_ptr<disposable::IDisposable>* registration) override;
    bool FinishAddingIStreams() override;
    void HandleMessage(const std::shared_ptr<const pipeline::Payload>& payload) override;
    const std::vector<std::shared_ptr<IStreamSubscription>>& GetStreamSubscriptions() const override {
        return subscriptions_;
    }

    enum class CarriedPacketKind { kUnrecognizable, kRtp, kRtcp };
    // By the first two bytes: version 2, and an RTCP packet type 200-206 in the second byte.
    static CarriedPacketKind Classify(const memory::IBuffer& buffer);
    // Every length inside a carried packet agrees with its size; the SSRCs it names, for RTCP the
    // sender and (where present) media SSRC of each packet.
    static bool TryReadRtpSsrc(const memory::IBuffer& buffer, protocol::sdp::SdpMediaSsrc* ssrc);
    static bool TryReadRtcpSsrcs(const memory::IBuffer& buffer, std::vector<protocol::sdp::SdpMediaSsrc>* ssrcs);

private:
    // What the dispatcher's work reads: the two handlers and the SSRCs of the registered sections.
    struct ReadingState {
        std::shared_ptr<IStreamStartingRtpMessageHandler> rtpMessageHandler;
        std::shared_ptr<IStreamStartingRtcpMessageHandler> rtcpMessageHandler;
        std::shared_ptr<logging::Logger> logger;
        std::unordered_set<protocol::sdp::SdpMediaSsrc> ssrcs;
    };
    static void HandleOnDispatcher(ReadingState& state, const std::shared_ptr<const memory::IBuffer>& buffer);

    const std::shared_ptr<IStreamStartingRtpMessageHandler> rtpMessageHandler_;
    const std::shared_ptr<IStreamStartingRtcpMessageHandler> rtcpMessageHandler_;
    const std::shared_ptr<const StreamAdapterFactory> streamAdapterFactory_;
    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher_;
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory> threadSafeDisposableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    // Touched only on the dispatcher's thread.
    const std::shared_ptr<ReadingState> readingState_;
    std::vector<std::shared_ptr<IStreamOrigin>> origins_;
    std::vector<std::shared_ptr<IStreamSubscription>> subscriptions_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
