/*
 * Assembles the WebRTC layer on top of the other object factories and checks it in stages, ending
 * with two peer connections that negotiate inside one process. Factories creates the layers in
 * dependency order and runs the first of two WebRTC set-up steps; its Complete method supplies the
 * transcoder factory and runs the second. Peer builds one connection from the finished layer and
 * turns its asynchronous callbacks into waits with a time limit. The last test passes an offer and
 * an answer between two such peers in the order that negotiation requires.
 */
#include "Peer/WebrtcObjectFactory.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/EndpointFactory.h"
#include "Common/Network/IpAddressFactory.h"
#include "Common/Network/ServerFactory.h"
#include "Common/Network/ServerFactoryFactory.h"
#include "Common/Network/ServerProvider.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/FutureFactory.h"
#include "Peer/CommonObjectFactory.h"
#include "Peer/DtlsObjectFactory.h"
#include "Peer/PipelineObjectFactory.h"
#include "Peer/RtcpObjectFactory.h"
#include "Peer/RtpObjectFactory.h"
#include "Peer/SdpObjectFactory.h"
#include "Peer/StunObjectFactory.h"
#include "Pipeline/PayloadFactory.h"
#include "Protocol/Sdp/SdpObjectFactory.h"
#include "Protocol/Sdp/SdpReader.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IRtcPeerConnection.h"
#include "Webrtc/IRtcPeerConnectionBuilder.h"
#include "Webrtc/IRtcPeerConnectionBuilderFactory.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamTranscoderFactory.h"
#include "Webrtc/MediaStreamFactory.h"
#include "Webrtc/PeerConnectionError.h"
#include "Webrtc/RtcSessionDescription.h"
#include "Webrtc/RtcSocketOptions.h"
#include "Webrtc/StreamIdGenerator.h"

#include "PeerTest/TestIdentity.h"
#include "ProtocolTest/DtlsTestIdentities.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace peer {
namespace {

using namespace std::chrono_literals;
// Limit for a single wait, not for a whole test. A passing run does not use it up, because the
// waits end as soon as their condition holds.
constexpr auto kTimeout = 20s;

// No multi-bit-rate section is negotiated here.
class NoTranscoders final : public webrtc::IStreamTranscoderFactory {
public:
    // Having an object of this type is enough for the last set-up step, which just needs the
    // factory to be set. A test that did negotiate such a section would get a null origin from
    // here.
    std::shared_ptr<webrtc::IStreamOrigin> ConvertStream(
        const std::shared_ptr<webrtc::IStream>&, const protocol::sdp::SdpXMultiBitRateParameters&,
        const std::shared_ptr<protocol::sdp::SdpMedia>&) const override {
        return nullptr;
    }
};

// The object factories of one SDK context, built in the context's order up to the WebRTC layer.
struct Factories {
    // The order follows the constructor arguments: DTLS takes the STUN factory, and the WebRTC
    // factory takes all the others together with the server provider.
    Factories() {
        common->Initialize(std::nullopt, CommonObjectFactory::CertificateAndKey(tavrin::test::TestIdentity()));
        // The factories copy the common services when they are built, so after the common one is ready.
        sdp = std::make_shared<SdpObjectFactory>(common);
        stun = std::make_shared<StunObjectFactory>(common);
        dtls = std::make_shared<DtlsObjectFactory>(common, stun);
        pipeline->Initialize(*common);
        sdp->Initialize();
        stun->Initialize();
        dtls->Initialize();
        serverProvider = std::make_shared<network::ServerProvider>(
            common->serverFactoryFactory_->CreateServerFactory(1, common->logger_, false), common->disposableFactory_);
        rtp->Initialize(*common, *pipeline);
        // This form leaves out the pipeline services, so the RTCP factory has no sender report
        // pipeline factory here.
        rtcp->Initialize(*common, *rtp);
        webrtc =
            std::make_shared<WebrtcObjectFactory>(common, pipeline, sdp, stun, dtls, rtp, rtcp, serverProvider,
                                                  common->endpointFactory_, common->ipAddressFactory_, nullptr, false);
        // Runs the first step alone. The second is left to Complete, so that tests can look at the
        // state in between.
        webrtc->PreRtcPeerConnectionFactoryInitialize();
    }
    // The provider is stopped while the members still exist. They are destroyed afterwards in
    // reverse order of declaration, the WebRTC factory first and the common factory last.
    ~Factories() {
        if (serverProvider) {
            serverProvider->Stop();
        }
    }

    // The two calls cannot be swapped: the second throws when no transcoder factory has been set.
    void Complete() {
        webrtc->SetStreamTranscoderFactory(std::make_shared<NoTranscoders>());
        webrtc->RtcPeerConnectionFactoryInitialize();
    }

    std::shared_ptr<CommonObjectFactory> common = std::make_shared<CommonObjectFactory>();
    std::shared_ptr<PipelineObjectFactory> pipeline = std::make_shared<PipelineObjectFactory>();
    // These three stay null until the constructor body because they take the common factory when
    // constructed, while the pipeline, RTP and RTCP factories take it in Initialize.
    std::shared_ptr<SdpObjectFactory> sdp;
    std::shared_ptr<StunObjectFactory> stun;
    std::shared_ptr<DtlsObjectFactory> dtls;
    std::shared_ptr<RtpObjectFactory> rtp = std::make_shared<RtpObjectFactory>();
    std::shared_ptr<RtcpObjectFactory> rtcp = std::make_shared<RtcpObjectFactory>();
    std::shared_ptr<network::ServerProvider> serverProvider;
    std::shared_ptr<WebrtcObjectFactory> webrtc;
};

// One connection built as the streaming session builds it, with what it reports, each wait bounded.
class Peer {
public:
    Peer(const Factories& factories, const std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>& identity) {
        const auto builder = factories.webrtc->GetRtcPeerConnectionBuilderFactory()->CreatePeerConnectionBuilder();
        // The generated identifier is written to the member through this pointer, and the last
        // test compares the two peers' values.
        builder->WithGeneratedRtcPeerConnectionId(&id)
            .WithITlsCertificateAndRsaKey(identity)
            .WithTimeSeriesBuilderFactory(factories.common->timeSeriesBuilderFactory_)
            .WithRtcSocketOptions(std::make_shared<webrtc::RtcSocketOptions>());
        std::string error;
        EXPECT_TRUE(builder->TryBuildThreadSafeRtcPeerConnection(&connection, &error)) << error;
        // The failure is already recorded by the expectation above. Returning leaves the
        // connection null, which the test asserts on before using the peer.
        if (connection == nullptr) {
            return;
        }
        // The handler captures this, so the peer must stay at its address for as long as the
        // registration lives. The mutex member already rules out copying it.
        registrations_.push_back(connection->RegisterReadyToReceiveRtpPacketsEventHandler([this] {
            Record(&readyToReceive_);
            return true;
        }));
        registrations_.push_back(connection->RegisterReadyToSendRtpPacketsEventHandler([this] {
            Record(&readyToSend_);
            return true;
        }));
    }
    // The registrations go first because their handlers use the mutex and counters of this object.
    // The null check covers a connection that could not be built.
    ~Peer() {
        registrations_.clear();
        if (connection != nullptr) {
            connection->Close();
        }
    }

    using Step = std::function<void(const webrtc::IRtcPeerConnection::RtcSessionDescriptionCallback&,
                                    const webrtc::IRtcPeerConnection::RtcPeerConnectionSuccessCallback&,
                                    const webrtc::IRtcPeerConnection::RtcPeerConnectionErrorCallback&)>;
    // Runs one asynchronous step; its description (if any), or null with *error set.
    std::shared_ptr<webrtc::RtcSessionDescription> Run(const Step& step, std::string* error) {
        struct Outcome {
            std::mutex mutex;
            std::condition_variable condition;
            bool done = false;
            std::shared_ptr<webrtc::RtcSessionDescription> description;
            std::string error;
        };
        // The callbacks hold copies of this pointer through finish. One that arrives after the
        // time limit, when Run has returned, thus still writes to a live object and not to a dead
        // stack frame.
        const auto outcome = std::make_shared<Outcome>();
        const auto finish = [outcome](const std::shared_ptr<webrtc::RtcSessionDescription>& d, const std::string& e) {
            std::lock_guard<std::mutex> lock(outcome->mutex);
            outcome->done = true;
            outcome->description = d;
            outcome->error = e;
            outcome->condition.notify_all();
        };
        // All three callbacks end in finish, and a step passes on the ones its operation takes.
        // Success without a description gives null and an empty error, so for those steps the
        // caller must look at the error and not at the result.
        step([finish](const auto&, const std::shared_ptr<webrtc::RtcSessionDescription>& d) { finish(d, ""); },
             [finish](const auto&) { finish(nullptr, ""); },
             [finish](const auto&, const std::shared_ptr<webrtc::PeerConnectionError>& e) {
                 // A null error object still produces text, so it cannot be mistaken for success.
                 finish(nullptr, e ? e->message : "error without text");
             });
        // The lock is taken after the step has started. A callback that runs inside the step would
        // otherwise block on the mutex this thread already holds. If it has finished by now, the
        // predicate sees done and the wait ends at once.
        std::unique_lock<std::mutex> lock(outcome->mutex);
        if (!outcome->condition.wait_for(lock, kTimeout, [&] { return outcome->done; })) {
            *error = "no callback within the time limit";
            return nullptr;
        }
        *error = outcome->error;
        // Copied while the lock is still held, as a callback may write these fields from another
        // thread.
        return outcome->description;
    }

    // Needs at least one event of each kind. The counters keep their values, so events that came
    // before this call count too, and the result is false when the time runs out.
    bool WaitUntilReady() {
        std::unique_lock<std::mutex> lock(mutex_);
        return condition_.wait_for(lock, kTimeout, [&] { return readyToReceive_ > 0 && readyToSend_ > 0; });
    }

    std::uint64_t id = 0;
    std::shared_ptr<webrtc::IRtcPeerConnection> connection;

private:
    // Shared by both handlers, which pass the counter to raise. Changing it under the mutex keeps
    // WaitUntilReady from missing the notification between its check and its sleep.
    void Record(int* counter) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++*counter;
        condition_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable condition_;
    int readyToReceive_ = 0;
    int readyToSend_ = 0;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations_;
};

// One factory goes through the failing call and then the complete one, which shows that a refused
// attempt does not prevent a later success.
TEST(WebrtcObjectFactoryTest, TheLastStepNeedsTheTranscoderFactoryAndCreatesNothingWithoutIt) {
    Factories f;
    try {
        f.webrtc->RtcPeerConnectionFactoryInitialize();
        FAIL() << "no exception";
    } catch (const system::TavrinException& e) {
        EXPECT_NE(std::string(e.what()).find("streamTranscoderFactory_ needs to be set"), std::string::npos)
            << e.what();
    }
    // The four nulls show that the exception came before these products were made, so no
    // half-finished layer is left behind.
    EXPECT_EQ(f.webrtc->GetRtcPeerConnectionBuilderFactory(), nullptr);
    EXPECT_EQ(f.webrtc->GetSessionManager(), nullptr);
    EXPECT_EQ(f.webrtc->GetSessionRequestHandler(), nullptr);
    EXPECT_EQ(f.webrtc->GetPeerConnectionRequestHandler(), nullptr);

    f.Complete();
    EXPECT_NE(f.webrtc->GetRtcPeerConnectionBuilderFactory(), nullptr);
    EXPECT_NE(f.webrtc->GetSessionManager(), nullptr);
    EXPECT_NE(f.webrtc->GetSessionRequestHandler(), nullptr);
    EXPECT_NE(f.webrtc->GetPeerConnectionRequestHandler(), nullptr);
}

// Looks at the layer between the two set-up steps, reading the factory's members directly since
// Complete is not called.
TEST(WebrtcObjectFactoryTest, PreInitialisationMakesTheStreamModelOnceWithIdentifiersFromOne) {
    Factories f;
    const auto& w = *f.webrtc;
    for (const bool made :
         {w.sdpToolName_ != nullptr, w.streamAdapterFactory_ != nullptr, w.streamSubscriptionFactory_ != nullptr,
          w.threadDispatchedStreamManager_ != nullptr, w.streamFactory_ != nullptr, w.streamManager_ != nullptr,
          w.sdpBuilderFactory_ != nullptr, w.mediaStreamFactory_ != nullptr,
          w.rtcpDestinationPipelineHeadFactory_ != nullptr, w.destinationPipelineHeadFactory_ != nullptr}) {
        EXPECT_TRUE(made);
    }
    // A first value of 1 shows that building the stream model has not used up an identifier.
    EXPECT_EQ(w.streamIdGenerator_->Next(), 1u);
    // Each description builder is new; the ones of one factory differ from each other.
    EXPECT_NE(w.sdpBuilderFactory_->Create(), w.sdpBuilderFactory_->Create());
    // Still null at this stage, because supplying it is the caller's task between the two steps.
    EXPECT_EQ(w.streamTranscoderFactory_, nullptr);
}

// Two connections built through one builder factory negotiate with each other on this host: offer and
// answer, ICE checks and DTLS, until both sides' pipelines are ready to send and receive. Each side is
// handed the other's own description object, as peers in one process are: neither may end the other's
// socket registrations when it closes (the thread asserters of the STUN managers would fire).
TEST(WebrtcObjectFactoryTest, TwoConnectionsFromTheBuilderFactoryConnect) {
    Factories f;
    f.Complete();
    // Each side gets its own identity instead of the shared test one, so a certificate or
    // fingerprint taken from the wrong side would not match during the DTLS handshake.
    Peer offerer(f, protocol::dtls::test::DtlsTestIdentities::First());
    Peer answerer(f, protocol::dtls::test::DtlsTestIdentities::Second());
    ASSERT_TRUE(offerer.connection && answerer.connection);
    EXPECT_NE(offerer.id, answerer.id);

    // Passed on for both peers and declared after them, so it is destroyed before they close.
    std::vector<std::shared_ptr<webrtc::IStreamOrigin>> origins;
    for (auto* peer : {&offerer, &answerer}) {
        std::shared_ptr<protocol::sdp::Sdp> description;
        // The smallest description that suits the test: one Opus audio section marked sendrecv,
        // because both sides must become ready to send as well as to receive. The SSRC is 1111 for
        // the offerer and 3333 for the answerer, so their streams stay distinct.
        ASSERT_TRUE(f.sdp->GetSdpCodecFactory()->GetReader()->TryRead(
            "v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nt=0 0\n"
            "m=audio 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=rtpmap:111 opus/48000/2\na=sendrecv\n"
            "a=ssrc:" +
                std::to_string(peer == &offerer ? 1111 : 3333) + " cname:loopback\n",
            &description));
        peer->connection->AddStream(
            f.webrtc->mediaStreamFactory_->CreateMediaStreamFromSendingTracks(description, &origins));
    }

    std::string error;
    const auto offer =
        offerer.Run([&](const auto& d, const auto&, const auto& e) { offerer.connection->CreateOffer(d, e); }, &error);
    // Steps that create a description are checked by their result, with the error as the message.
    // The steps that set one return null even on success, so they are checked by an empty error.
    ASSERT_NE(offer, nullptr) << error;
    // The offerer must apply its own offer before it can accept an answer to it.
    offerer.Run(
        [&](const auto&, const auto& s, const auto& e) { offerer.connection->SetLocalDescription(offer, s, e); },
        &error);
    ASSERT_EQ(error, "");
    // The answerer needs the remote offer before CreateAnswer, since an answer is formed from the
    // offer it responds to.
    answerer.Run(
        [&](const auto&, const auto& s, const auto& e) { answerer.connection->SetRemoteDescription(offer, s, e); },
        &error);
    ASSERT_EQ(error, "");
    const auto answer = answerer.Run(
        [&](const auto& d, const auto&, const auto& e) { answerer.connection->CreateAnswer(d, e); }, &error);
    ASSERT_NE(answer, nullptr) << error;
    answerer.Run(
        [&](const auto&, const auto& s, const auto& e) { answerer.connection->SetLocalDescription(answer, s, e); },
        &error);
    ASSERT_EQ(error, "");
    // Completes the exchange: both sides now hold a local and a remote description, which ICE and
    // DTLS need to finish.
    offerer.Run(
        [&](const auto&, const auto& s, const auto& e) { offerer.connection->SetRemoteDescription(answer, s, e); },
        &error);
    ASSERT_EQ(error, "");

    // Expectations instead of assertions, so the answerer is still checked when the offerer fails
    // and the output tells which side was stuck.
    EXPECT_TRUE(offerer.WaitUntilReady()) << "the offerer's pipelines never became ready";
    EXPECT_TRUE(answerer.WaitUntilReady()) << "the answerer's pipelines never became ready";
}

}  // namespace
}  // namespace peer
}  // namespace tavrin
