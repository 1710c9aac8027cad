#pragma once

#include "../OfferAnswer/WebrtcSdpBuilderFixture.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Threading/IPromise.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "ProtocolTest/FakeDtlsContextManager.h"
#include "Webrtc/IDestinationPipelineHeadFactory.h"
#include "Webrtc/IMediaStreamBuilderTransport.h"
#include "Webrtc/IRtcpDestinationPipelineHeadFactory.h"
#include "Webrtc/IRtcpDestinationPipelineHeadInitializationFactory.h"
#include "Webrtc/IRtpStreamDestinationPipelineFactory.h"
#include "Webrtc/RtcSessionDescription.h"
#include "Webrtc/StunUsernameRegistry.h"
#include "Webrtc/WebrtcMediaStreamBuilder.h"
#include "WebrtcTest/MockIceAgent.h"
#include "WebrtcTest/MockSdpRegistries.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {

// Sets a flag when disposed or destroyed.
class FlagDisposable final : public disposable::IDisposable {
public:
    explicit FlagDisposable(std::shared_ptr<std::atomic<bool>> disposed) : disposed_(std::move(disposed)) {}
    ~FlagDisposable() override { Dispose(); }
    std::unique_ptr<disposable::IDisposable> Clone() const override {
        return std::make_unique<FlagDisposable>(disposed_);
    }
    void Dispose() override { disposed_->store(true); }

private:
    std::shared_ptr<std::atomic<bool>> disposed_;
};

// An RTCP head whose initialisation the test completes.
class FakeRtcpHead final : public IRtcpDestinationPipelineHead {
public:
    FakeRtcpHead(const std::shared_ptr<threading::FutureFactory>& futures, uint32_t id)
        : promise(futures->CreatePromise<void>("")), future(promise->GetFuture()->Share()), id_(id) {}
    std::shared_ptr<threading::IFuture<void>> GetInitializationFuture() const override { return future; }
    protocol::rtp::StreamIdentifier GetStreamIdentifier() const override {
        return protocol::rtp::StreamIdentifier(id_);
    }

    const std::shared_ptr<threading::IPromise<void>> promise;
    const std::shared_ptr<threading::ISharedFuture<void>> future;

private:
    const uint32_t id_;
};

// One RTCP head made by the fake factories, with the sections it was made for.
struct HeadRecord {
    bool origin;
    std::shared_ptr<protocol::sdp::SdpMedia> stream;
    std::shared_ptr<protocol::sdp::SdpMedia> local;
    std::shared_ptr<protocol::sdp::SdpMedia> remote;
    std::shared_ptr<FakeRtcpHead> head;
    // Where the head's statistics series are registered.
    std::shared_ptr<const statistics::TimeSeriesBuilderFactory> series;
};

class FakeRtcpHeadFactory final : public IRtcpDestinationPipelineHeadFactory {
public:
    explicit FakeRtcpHeadFactory(std::shared_ptr<threading::FutureFactory> futures) : futures_(std::move(futures)) {}

    std::shared_ptr<IRtcpDestinationPipelineHead> CreateRtcpPipelineHead(
        const std::shared_ptr<protocol::sdp::SdpMedia>& stream, const std::shared_ptr<protocol::sdp::SdpMedia>& local,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remote,
        const std::shared_ptr<protocol::rtcp::IRtcpDestinationOriginPipelineHeadInitialization>&,
        const std::shared_ptr<IStreamOrigin>&, const std::shared_ptr<threading::ThreadsafeDispatcher>&,
        const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>&,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>&,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& series,
        const std::shared_ptr<logging::Logger>&) const override {
        return Record(true, stream, local, remote, series);
    }
    std::shared_ptr<IRtcpDestinationPipelineHead> CreateRtcpPipelineHead(
        const std::shared_ptr<protocol::sdp::SdpMedia>& stream, const std::shared_ptr<protocol::sdp::SdpMedia>& local,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remote,
        const std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>&,
        const std::shared_ptr<IStreamSubscription>&, const std::shared_ptr<time::INtpTimeStampConverter>&,
        const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>&,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>&,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& series,
        const std::shared_ptr<logging::Logger>&) const override {
        return Record(false, stream, local, remote, series);
    }

    mutable std::vector<HeadRecord> heads;

private:
    std::shared_ptr<IRtcpDestinationPipelineHead> Record(
        bool origin, const std::shared_ptr<protocol::sdp::SdpMedia>& stream,
        const std::shared_ptr<protocol::sdp::SdpMedia>& local, const std::shared_ptr<protocol::sdp::SdpMedia>& remote,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& series) const {
        auto head = std::make_shared<FakeRtcpHead>(futures_, static_cast<uint32_t>(100 + heads.size()));
        heads.push_back(HeadRecord{origin, stream, local, remote, head, series});
        return head;
    }
    const std::shared_ptr<threading::FutureFactory> futures_;
};

// The send pipelines asked for, by kind and section.
class FakeRtpStreamDestinationPipelineFactory final : public IRtpStreamDestinationPipelineFactory {
public:
    struct Call {
        bool socketEnding;
        std::shared_ptr<IStreamSubscription> subscription;
        std::shared_ptr<protocol::sdp::SdpMedia> local;
        std::shared_ptr<protocol::sdp::SdpMedia> remote;
        // Held as the real pipeline holds it.
        std::weak_ptr<protocol::rtp::IRtpMessageSource> messageSource;
    };

    std::unique_ptr<disposable::IDisposable> CreateSocketEndingRtpStreamDestinationPipeline(
        const std::shared_ptr<IStreamSubscription>& subscription, const std::shared_ptr<protocol::sdp::SdpMedia>& local,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remote, const std::shared_ptr<network::ITimerFactory>&,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>&, const std::shared_ptr<network::ISocketManager>&,
        const std::shared_ptr<protocol::stun::ActiveStunConnectionSelectionStrategy>&,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>&, const PayloadFilterList&,
        const std::shared_ptr<logging::Logger>&) const override {
        calls.push_back(Call{true, subscription, local, remote, {}});
        return std::make_unique<disposable::NullDisposable>();
    }
    std::unique_ptr<disposable::IDisposable> CreateStreamEndingRtpStreamDestinationPipeline(
        const std::shared_ptr<IStreamSubscription>& subscription, const std::shared_ptr<protocol::sdp::SdpMedia>& local,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remote,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>&,
        const std::shared_ptr<protocol::rtp::IRtpMessageSource>& messageSource,
        const std::shared_ptr<logging::Logger>&) const override {
        calls.push_back(Call{false, subscription, local, remote, messageSource});
        return std::make_unique<disposable::NullDisposable>();
    }

    mutable std::vector<Call> calls;
};

class FakeRtcpInitializationFactory final : public IRtcpDestinationPipelineHeadInitializationFactory {
public:
    bool TryCreateSocketEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
        const std::shared_ptr<protocol::sdp::SdpMedia>&, const std::shared_ptr<threading::ThreadsafeDispatcher>&,
        const std::shared_ptr<network::ISocketManager>&,
        const std::shared_ptr<protocol::stun::StunConnectionCollection>&,
        const std::shared_ptr<protocol::stun::ActiveStunConnectionSelectionStrategy>&,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>&, const std::shared_ptr<logging::Logger>&,
        std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>*) const override {
        ++socketEndingSubscriptions;
        return true;
    }
    std::shared_ptr<protocol::rtcp::IRtcpDestinationOriginPipelineHeadInitialization>
    CreateSocketEndingRtcpDestinationOriginPipelineHeadInitialization(
        const std::shared_ptr<protocol::sdp::SdpMedia>&, const std::shared_ptr<threading::ThreadsafeDispatcher>&,
        const std::shared_ptr<network::ISocketManager>&,
        const std::shared_ptr<protocol::stun::StunConnectionCollection>&,
        const std::shared_ptr<protocol::stun::ActiveStunConnectionSelectionStrategy>&,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>&,
        const std::shared_ptr<protocol::rtp::IFirstValidPacketNotifier>&,
        const std::shared_ptr<logging::Logger>&) const override {
        ++socketEndingOrigins;
        return nullptr;
    }
    std::shared_ptr<protocol::rtcp::IRtcpDestinationOriginPipelineHeadInitialization>
    CreateStreamEndingRtcpDestinationOriginPipelineHeadInitialization(
        uint32_t ssrc, std::size_t mediaIndex, const std::shared_ptr<protocol::rtcp::IRtcpSourceSubscription>&,
        const std::shared_ptr<protocol::rtcp::NtpTimeStampConverterCollection>&,
        const std::shared_ptr<threading::ThreadsafeDispatcher>&,
        const std::shared_ptr<logging::Logger>&) const override {
        streamEndingOrigins.push_back({ssrc, mediaIndex});
        return nullptr;
    }
    std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>
    CreateStreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
        const std::shared_ptr<protocol::rtcp::IRtcpSourceOrigin>&,
        const std::shared_ptr<threading::ThreadsafeDispatcher>&,
        const std::shared_ptr<logging::Logger>&) const override {
        ++streamEndingSubscriptions;
        return nullptr;
    }

    mutable int socketEndingSubscriptions = 0;
    mutable int socketEndingOrigins = 0;
    mutable int streamEndingSubscriptions = 0;
    mutable std::vector<std::pair<uint32_t, std::size_t>> streamEndingOrigins;
};

// Keeps the first-valid-packet listeners and lets the test raise the event.
class FakeFirstValidPacketNotifier final : public protocol::rtp::IFirstValidPacketNotifier {
public:
    std::unique_ptr<disposable::IDisposable> RegisterFirstValidPacket(const InternalDelegateType& delegate) override {
        auto disposed = std::make_shared<std::atomic<bool>>(false);
        listeners.push_back({delegate, disposed});
        return std::make_unique<FlagDisposable>(disposed);
    }
    // Calls every listener still registered; a listener answering false is dropped.
    void Raise(uint32_t streamId, const protocol::rtp::RtpMessageHandlerSourceKey& key,
               const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair, std::size_t mediaIndex) {
        for (auto& listener : listeners) {
            if (!*listener.disposed && listener.delegate &&
                !listener.delegate(protocol::rtp::StreamIdentifier(streamId), key, nullptr, pair, mediaIndex,
                                   nullptr)) {
                listener.delegate = nullptr;
            }
        }
    }
    std::size_t LiveListeners() const {
        std::size_t count = 0;
        for (const auto& listener : listeners) {
            count += !*listener.disposed && listener.delegate ? 1 : 0;
        }
        return count;
    }

    struct Listener {
        InternalDelegateType delegate;
        std::shared_ptr<std::atomic<bool>> disposed;
    };
    std::vector<Listener> listeners;
};

// The ICE agent of a socket-ending connection, with the builder's transport.
class FakeTransportAgent : public MockIceAgent, public IMediaStreamBuilderTransport {
public:
    explicit FakeTransportAgent(const std::shared_ptr<threading::FutureFactory>& futures) : futures_(futures) {}

    std::shared_ptr<protocol::dtls::IDtlsSessionDescription> CreateDtlsSessionDescription(
        const std::shared_ptr<protocol::sdp::Sdp>& sdp) const override {
        dtlsDescriptionSources.push_back(sdp.get());
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterRtpHandshakeComplete(const SocketIdListener& listener) override {
        rtpHandshakeListeners.push_back(listener);
        return std::make_unique<disposable::NullDisposable>();
    }
    std::unique_ptr<disposable::IDisposable> RegisterRtcpHandshakeComplete(const SocketIdListener& listener) override {
        rtcpHandshakeListeners.push_back(listener);
        return std::make_unique<disposable::NullDisposable>();
    }
    std::unique_ptr<disposable::IDisposable> AcceptRtpWithoutStunConnection(
        const std::shared_ptr<protocol::sdp::SdpMedia>&) override {
        auto flag = std::make_shared<std::atomic<bool>>(false);
        uncheckedSwitches.push_back(flag);
        return std::make_unique<FlagDisposable>(flag);
    }
    std::shared_ptr<protocol::rtp::IFirstValidPacketNotifier> GetFirstValidPacketNotifier() const override {
        return notifier;
    }
    bool IsDtlsActive(const std::shared_ptr<protocol::sdp::SdpMedia>&,
                      const std::shared_ptr<protocol::sdp::SdpMedia>&) const override {
        return dtlsActive;
    }
    std::unique_ptr<disposable::IDisposable> AddRtpStream(
        const std::shared_ptr<protocol::sdp::SdpMedia>& stream, const std::shared_ptr<protocol::sdp::SdpMedia>& local,
        const std::shared_ptr<protocol::sdp::SdpMedia>& remote,
        const std::shared_ptr<protocol::rtp::IRtpMessageSourceWithFeedback>&) override {
        rtpStreams.push_back({stream, local, remote});
        return Registration();
    }
    bool TryAddRtcpOrigin(const std::shared_ptr<protocol::rtcp::IRtcpSourceOrigin>&,
                          const std::shared_ptr<protocol::sdp::SdpMedia>&,
                          std::unique_ptr<disposable::IDisposable>* registration) override {
        ++rtcpOrigins;
        *registration = Registration();
        return true;
    }
    bool TryAddRtcpSubscription(const std::vector<protocol::rtp::parsing::RtpSsrc>& ssrcs,
                                const std::shared_ptr<protocol::rtcp::IRtcpSourceSubscription>&,
                                const std::shared_ptr<protocol::sdp::SdpMedia>& remote,
                                std::unique_ptr<disposable::IDisposable>* registration) override {
        for (const auto& ssrc : ssrcs) {
            rtcpSubscriptionSsrcs.push_back(ssrc.GetValue());
        }
        rtcpSubscriptionRemotes.push_back(remote);
        *registration = Registration();
        return true;
    }
    void InitializeRtcp(const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>&,
                        const std::shared_ptr<protocol::rtcp::NtpTimeStampConverterCollection>&,
                        const std::shared_ptr<protocol::sdp::Sdp>&) override {
        ++rtcpInitializations;
    }
    void SetDtlsContextRetriever(const std::vector<std::shared_ptr<protocol::sdp::SdpMedia>>& medias) override {
        retrieverMedias = medias;
    }
    std::shared_ptr<threading::IFuture<void>> CreateHandshakeStatusFuture(
        const std::shared_ptr<protocol::sdp::SdpMedia>& media) override {
        auto promise = futures_->CreatePromise<void>("");
        handshakes.push_back({media, promise});
        return promise->GetFuture()->Share();
    }

    struct RtpStream {
        std::shared_ptr<protocol::sdp::SdpMedia> stream, local, remote;
    };
    struct Handshake {
        std::shared_ptr<protocol::sdp::SdpMedia> media;
        std::shared_ptr<threading::IPromise<void>> promise;
    };

    std::shared_ptr<FakeFirstValidPacketNotifier> notifier = std::make_shared<FakeFirstValidPacketNotifier>();
    bool dtlsActive = false;
    std::vector<SocketIdListener> rtpHandshakeListeners;
    // The descriptions the DTLS session descriptions were made from, in order, not kept alive.
    mutable std::vector<const protocol::sdp::Sdp*> dtlsDescriptionSources;
    std::vector<SocketIdListener> rtcpHandshakeListeners;
    std::vector<std::shared_ptr<std::atomic<bool>>> uncheckedSwitches;
    std::vector<RtpStream> rtpStreams;
    int rtcpOrigins = 0;
    std::vector<uint32_t> rtcpSubscriptionSsrcs;
    std::vector<std::shared_ptr<protocol::sdp::SdpMedia>> rtcpSubscriptionRemotes;
    int rtcpInitializations = 0;
    std::vector<std::shared_ptr<protocol::sdp::SdpMedia>> retrieverMedias;
    std::vector<Handshake> handshakes;
    // One flag per RTP and RTCP registration handed out, set when it ends.
    std::vector<std::shared_ptr<std::atomic<bool>>> streamRegistrationsEnded;

private:
    // As the message handlers' registrations: destroying or disposing any clone ends it.
    std::unique_ptr<disposable::IDisposable> Registration() {
        streamRegistrationsEnded.push_back(std::make_shared<std::atomic<bool>>(false));
        return std::make_unique<FlagDisposable>(streamRegistrationsEnded.back());
    }

    const std::shared_ptr<threading::FutureFactory> futures_;
};

class FakeLocalCandidateRegistry final : public ILocalCandidateRegistry {
public:
    std::unique_ptr<disposable::IDisposable> CreateManagers(
        const SocketIdToContainers&, const std::shared_ptr<const WebrtcManagersBySocketId>&) const override {
        ++calls;
        return std::make_unique<disposable::NullDisposable>();
    }
    // Counted on the dispatcher that runs the set-up, read by the test.
    mutable std::atomic<int> calls{0};
};

class FakeRemoteCandidateRegistry final : public IRemoteCandidateRegistry {
public:
    void RegisterRemoteCandidates(const std::vector<protocol::sdp::SdpMediaAndCandidates>&,
                                  const std::vector<protocol::sdp::SdpMediaAndIceCredentials>&,
                                  const protocol::sdp::SdpMediaAndSocketsCollection&,
                                  const std::shared_ptr<const WebrtcManagersBySocketId>&) const override {
        ++registrations;
    }
    void RegisterRemoteCandidate(const std::shared_ptr<protocol::sdp::SdpCandidateAttributeValue>&, bool,
                                 const protocol::sdp::SdpMediaAndIceCredentials&,
                                 const protocol::sdp::SdpMediaAndIceCredentials&,
                                 const protocol::sdp::SdpMediaAndSockets&,
                                 const std::shared_ptr<const WebrtcManagersBySocketId>&) const override {}
    bool TryRegisterRemoteCandidate(const protocol::sdp::IceCredentials&,
                                    const protocol::sdp::ConnectionInformation& candidate,
                                    const std::shared_ptr<network::ISocketReaderWriter>&,
                                    const std::shared_ptr<const WebrtcManagersBySocketId>&,
                                    std::unique_ptr<disposable::IDisposable>* registration) const override {
        learnt.push_back(candidate.GetEndpoint());
        *registration = std::make_unique<disposable::NullDisposable>();
        return true;
    }
    mutable int registrations = 0;
    mutable std::vector<std::shared_ptr<network::IEndpoint>> learnt;
};

class FakeCandidateParser final : public protocol::sdp::IConnectionCandidateParser {
public:
    bool TryGetConnectionCandidates(const std::shared_ptr<protocol::sdp::Sdp>&,
                                    std::vector<protocol::sdp::SdpMediaAndCandidates>*) const override {
        return result;
    }
    boost::optional<protocol::sdp::ConnectionInformation> TryCreateConnectionCandidate(
        protocol::sdp::IceCredentials&&, const std::shared_ptr<protocol::sdp::SdpCandidateAttributeValue>&,
        bool) const override {
        return boost::none;
    }
    bool result = true;
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
