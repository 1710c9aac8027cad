/*
 * Checks which RTP and RTCP wiring WebrtcMediaStreamBuilder makes from a local and a remote
 * description, and when its callbacks fire. A full build goes in a fixed order: descriptions,
 * builder, Configure, a local stream where something is sent, InitializeFromSockets, then Build,
 * which leaves its results in the fixture. The expectations read what the fixture's members
 * recorded on the way, such as pipeline calls, RTCP heads, handshakes and stream registrations.
 * Tests that repeat whole builds in a loop make a new fixture for each case, so that counts start
 * afresh; the others share f_.
 */
#include "MediaStreamBuilderFixture.h"

#include "Common/Network/Endpoint.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Pipeline/PayloadBuilder.h"

#include <boost/asio/ip/udp.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using protocol::sdp::SdpAccessHelper;

// Gives the media type as the text its stream operator prints, so it can be compared with section
// names such as "audio". Both the media and its media line value must be set, as neither is
// checked.
std::string Type(const std::shared_ptr<protocol::sdp::SdpMedia>& media) {
    std::ostringstream text;
    text << media->GetMediaLineValue()->GetMedia();
    return text.str();
}

// GoogleTest constructs the class anew for each test, so nothing recorded in f_ carries over from
// one test to the next.
class WebrtcMediaStreamBuilderTest : public ::testing::Test {
protected:
    MediaStreamBuilderFixture f_;
};

// Description pairs and what the build wires for them, section by section.
TEST_F(WebrtcMediaStreamBuilderTest, DescriptionPairsBuildTheirPipelines) {
    struct Case {
        std::string name;
        std::vector<Section> local;
        std::vector<Section> remote;
        // False only where no local section sends; the build then has to succeed without
        // AddLocalMediaStream.
        bool withLocalStream;
        // "type@index" of each local section that sends, in order.
        std::vector<std::string> sent;
        // "type@index" of each received section, as the RTP handler registration pairs them.
        std::vector<std::string> received;
        // The SSRCs of the local sections that send, in order. In the second case that is 1111
        // alone, because the section with 3333 only receives.
        std::vector<uint32_t> rtcpFeedbackSsrcs;
    };
    // The received lists follow the order of registration, which need not be the order of the
    // sections: the second case expects video@1 before audio@0. The same case has one sent and two
    // received sections, hence three RTCP heads, one local track and two remote tracks.
    const std::vector<Case> cases{
        {"audio both ways",
         {{"audio", "sendrecv", {1111}, "localU"}},
         {{"audio", "sendrecv", {2222}, "remoteU"}},
         true,
         {"audio@0"},
         {"audio@0"},
         {1111}},
        {"audio both ways, video only received (pairing by section, not by count)",
         {{"audio", "sendrecv", {1111}, "localU"}, {"video", "recvonly", {3333}, "localU"}},
         {{"audio", "sendrecv", {2222}, "remoteU"}, {"video", "sendonly", {4444}, "remoteU"}},
         true,
         {"audio@0"},
         {"video@1", "audio@0"},
         {1111}},
        {"video sent, audio only received",
         {{"audio", "recvonly", {1111}, "localU"}, {"video", "sendonly", {3333}, "localU"}},
         {{"audio", "sendonly", {2222}, "remoteU"}, {"video", "recvonly", {4444}, "remoteU"}},
         true,
         {"video@1"},
         {"audio@0"},
         {3333}},
        {"receive only, no local stream",
         {{"audio", "recvonly", {1111}, "localU"}},
         {{"audio", "sendonly", {2222}, "remoteU"}},
         false,
         {},
         {"audio@0"},
         {}},
        {"send only",
         {{"video", "sendonly", {5555}, "localU"}},
         {{"video", "recvonly", {6666}, "remoteU"}},
         true,
         {"video@0"},
         {},
         {5555}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MediaStreamBuilderFixture f;
        const auto local = f.Description(c.local);
        const auto remote = f.Description(c.remote);
        const auto builder = f.NewBuilder();
        f.Configure(*builder, local, remote);
        if (c.withLocalStream) {
            // The stream is made from all local sections, including those that only receive. The
            // track count checked at the end is still that of the sent ones, 1 of 2 in the second
            // case.
            builder->AddLocalMediaStream(f.LocalStream(c.local));
        }
        // Has to come before the build, which throws otherwise. The fatal assertion ends the test
        // here, since the checks below would read results that were never made.
        ASSERT_TRUE(builder->InitializeFromSockets());
        ASSERT_TRUE(f.Build(*builder)) << f.errorMessage;

        std::vector<std::string> sent;
        // One pipeline call is expected for each sent section. Comparing the indexes of both sides
        // catches a local section paired with the wrong remote one, which equal counts would hide.
        for (const auto& call : f.rtpPipelines->calls) {
            EXPECT_TRUE(call.socketEnding);
            EXPECT_EQ(call.local->GetIndexInParentSdp(), call.remote->GetIndexInParentSdp());
            sent.push_back(Type(call.local) + "@" + std::to_string(call.local->GetIndexInParentSdp()));
        }
        EXPECT_EQ(sent, c.sent);
        std::vector<std::string> received;
        for (const auto& stream : f.agent->rtpStreams) {
            // The origin's own section, the local section and the remote section name one media type
            // and one position.
            EXPECT_EQ(Type(stream.stream), Type(stream.local));
            // Type and position are both compared: with audio and video in one description, a
            // swapped pair would still give the right number of streams.
            EXPECT_EQ(Type(stream.local), Type(stream.remote));
            EXPECT_EQ(stream.local->GetIndexInParentSdp(), stream.remote->GetIndexInParentSdp());
            received.push_back(Type(stream.local) + "@" + std::to_string(stream.local->GetIndexInParentSdp()));
        }
        EXPECT_EQ(received, c.received);
        // There is one RTCP origin for each received section, while the RTCP initialization below
        // happens once for the whole build, however many sections there are.
        EXPECT_EQ(f.agent->rtcpOrigins, static_cast<int>(c.received.size()));
        EXPECT_EQ(f.agent->rtcpSubscriptionSsrcs, c.rtcpFeedbackSsrcs);
        EXPECT_EQ(f.agent->rtcpInitializations, 1);
        // One RTCP head per sent and per received section, each with both sections at one position.
        EXPECT_EQ(f.rtcpHeads->heads.size(), c.sent.size() + c.received.size());
        for (const auto& head : f.rtcpHeads->heads) {
            EXPECT_EQ(head.local->GetIndexInParentSdp(), head.remote->GetIndexInParentSdp());
            // The connection's own, whose registry lives on its thread.
            EXPECT_EQ(head.series, Opaque<const statistics::TimeSeriesBuilderFactory>());
        }
        // The optional stays empty when nothing is sent, as in the receive-only case, so callers
        // must test it before use.
        EXPECT_EQ(f.localMediaStream.has_value(), !c.sent.empty());
        if (f.localMediaStream) {
            EXPECT_EQ((*f.localMediaStream)->GetTracks().size(), c.sent.size());
        }
        // The remote stream exists even when nothing is received: the send-only case expects a
        // stream with no tracks, not a null pointer.
        ASSERT_NE(f.mediaStream, nullptr);
        EXPECT_EQ(f.mediaStream->GetTracks().size(), c.received.size());
        // Registered once for the build and not once for each section, also in the cases with two
        // sections.
        EXPECT_EQ(f.remoteCandidates->registrations, 1);
    }
}

// The RTP and RTCP registrations of received and sent sections last as long as the connection's list,
// and end when it is disposed or destroyed.
TEST_F(WebrtcMediaStreamBuilderTest, StreamRegistrationsLastAsLongAsTheConnectionsList) {
    struct Case {
        const char* localVideo;
        const char* remoteVideo;
        // Two for each received section (RTP and RTCP), one for each sent section (RTCP).
        size_t registrations;
        // Chooses how the list ends: by destruction without an explicit Dispose, or by Dispose
        // while the list object lives on.
        bool destroyList;
    };
    // Audio goes both ways in both cases and counts 2 + 1 = 3. Video that is only received adds 2,
    // which makes 5; video both ways adds 3, which makes 6.
    for (const Case& c : {Case{"recvonly", "sendonly", 5, true}, Case{"sendrecv", "sendrecv", 6, false}}) {
        SCOPED_TRACE(std::string(c.localVideo) + (c.destroyList ? ", list destroyed" : ", list disposed"));
        MediaStreamBuilderFixture f;
        const std::vector<Section> localSections{{"audio", "sendrecv", {1111}, "localU"},
                                                 {"video", c.localVideo, {3333}, "localU"}};
        const auto local = f.Description(localSections);
        const auto remote =
            f.Description({{"audio", "sendrecv", {2222}, "remoteU"}, {"video", c.remoteVideo, {4444}, "remoteU"}});
        const auto builder = f.NewBuilder();
        f.Configure(*builder, local, remote);
        // Here the local stream gets only the sections that send: audio in both cases, video only
        // when its direction is sendrecv.
        std::vector<Section> sent{localSections[0]};
        if (std::string(c.localVideo) == "sendrecv") {
            sent.push_back(localSections[1]);
        }
        builder->AddLocalMediaStream(f.LocalStream(sent));
        ASSERT_TRUE(builder->InitializeFromSockets());
        ASSERT_TRUE(f.Build(*builder)) << f.errorMessage;

        const auto& ends = f.agent->streamRegistrationsEnded;
        // Fatal on a wrong count, since the loops below would otherwise pass on too few
        // registrations, or on none.
        ASSERT_EQ(ends.size(), c.registrations);
        // The flags are read before the list ends as well. A build that dropped its registrations
        // at once would otherwise pass the final check.
        for (size_t index = 0; index < ends.size(); ++index) {
            EXPECT_FALSE(ends[index]->load()) << "registration " << index << " ended with the build";
        }
        ASSERT_NE(f.disposables, nullptr);
        if (c.destroyList) {
            f.disposables.reset();
        } else {
            // The list object still exists after this call, so the registrations must end through
            // Dispose itself and not through the destructor.
            f.disposables->Dispose();
        }
        for (size_t index = 0; index < ends.size(); ++index) {
            EXPECT_TRUE(ends[index]->load()) << "registration " << index << " outlived the connection's list";
        }
    }
}

// A local section of a master/slave description without ICE credentials ends in another stream.
TEST_F(WebrtcMediaStreamBuilderTest, StreamEndingSectionsRelayInProcess) {
    struct Case {
        std::string remoteDirection;
        bool subscriptionHead;  // the remote side receives: RTCP for the sent stream
        bool originHead;        // the remote side sends: RTCP towards the track's stream
    };
    // The directions are those of the remote side. With sendrecv both RTCP heads are made, with
    // recvonly just the subscription's, with sendonly just the origin's.
    for (const Case& c : {Case{"sendrecv", true, true}, Case{"recvonly", true, false}, Case{"sendonly", false, true}}) {
        SCOPED_TRACE(c.remoteDirection);
        MediaStreamBuilderFixture f;
        // The empty user name and the final true make this the kind of section the test is about;
        // with a user name it would be wired to sockets as in the tests above.
        Section localSection{"audio", "sendrecv", {1111}, "", true};
        const auto local = f.Description({localSection});
        const auto remote = f.Description({{"audio", c.remoteDirection, {2222}, "", true}});
        const auto builder = f.NewBuilder();
        f.Configure(*builder, local, remote);
        builder->AddLocalMediaStream(f.LocalStream({localSection}));
        // The target carries SSRC 1111, the same as the local section, and this is the number
        // expected for the stream-ending origin below.
        const auto relayTarget = f.streams.streamManager->CreateStream(f.Description({{"audio", "", {1111}}}));
        builder->WithSteamEndingStreams({relayTarget});
        ASSERT_TRUE(builder->InitializeFromSockets());
        // Checked before the build, so that it speaks of InitializeFromSockets alone.
        EXPECT_EQ(f.localCandidates->calls.load(), 0) << "nothing of the sockets is prepared";
        ASSERT_TRUE(f.Build(*builder)) << f.errorMessage;

        // One pipeline call is expected for each direction, even when the remote side only sends.
        // That case differs in having no subscription head and no ready callback.
        ASSERT_EQ(f.rtpPipelines->calls.size(), 1u);
        EXPECT_FALSE(f.rtpPipelines->calls.front().socketEnding);
        EXPECT_EQ(f.initializations->streamEndingSubscriptions, c.subscriptionHead ? 1 : 0);
        EXPECT_EQ(f.initializations->streamEndingOrigins.size(), c.originHead ? 1u : 0u);
        if (c.originHead) {
            EXPECT_EQ(f.initializations->streamEndingOrigins.front().first, 1111u);
        }
        EXPECT_TRUE(f.agent->rtpStreams.empty()) << "no socket wiring";
        EXPECT_EQ(f.remoteCandidates->registrations, 0);
        EXPECT_EQ(f.rtpPipelineInitialized, c.subscriptionHead ? 1 : 0) << "ready at once: no handshake to wait for";

        // The pipeline's way into the stream-ending origin lives as long as the section.
        const auto source = f.rtpPipelines->calls.front().messageSource.lock();
        ASSERT_NE(source, nullptr);
        // The handler captures this counter by value as a shared pointer, so it does not depend on
        // a variable of this scope.
        const auto relayed = std::make_shared<std::atomic<int>>(0);
        const auto watch = relayTarget->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none);
        const auto registration = watch->RegisterRtpMessageHandler(
            [relayed](const std::shared_ptr<pipeline::Payload>&) {
                ++*relayed;
                return true;
            },
            "relayed");
        pipeline::PayloadBuilder payload;
        payload.WithMediaType(pipeline::MediaType::kRtp).WithPayloadIdentifier(pipeline::PayloadIdentifier(1111));
        // The count is read straight after this call, so the payload has to travel from the source
        // through the relay target to the subscriber before the call returns.
        source->PublishRtpMessage(payload.BuildPayloadWithMoving());
        EXPECT_EQ(relayed->load(), 1);
    }
}

// The ready-to-send-RTCP signal follows the initialisation of every RTCP head, whatever their number,
// and comes once.
TEST_F(WebrtcMediaStreamBuilderTest, ReadyToSendRtcpFiresOnceWhenEveryHeadIsInitialised) {
    // Two sections that both send and receive give two heads each, hence the four checked below.
    const std::vector<Section> localSections{{"audio", "sendrecv", {1111}, "localU"},
                                             {"video", "sendrecv", {3333}, "localU"}};
    const auto local = f_.Description(localSections);
    const auto remote =
        f_.Description({{"audio", "sendrecv", {2222}, "remoteU"}, {"video", "sendrecv", {4444}, "remoteU"}});
    const auto builder = f_.NewBuilder();
    f_.Configure(*builder, local, remote);
    builder->AddLocalMediaStream(f_.LocalStream(localSections));
    ASSERT_TRUE(builder->InitializeFromSockets());
    ASSERT_TRUE(f_.Build(*builder)) << f_.errorMessage;
    ASSERT_EQ(f_.rtcpHeads->heads.size(), 4u);
    // Resolves all heads but the last, here three of four, and checks after each that the signal
    // has not come early.
    for (std::size_t i = 0; i + 1 < f_.rtcpHeads->heads.size(); ++i) {
        f_.rtcpHeads->heads[i].head->promise->Resolve();
        EXPECT_EQ(f_.readyToSendRtcp, 0) << "after " << i + 1 << " of 4";
    }
    // Only this last head completes the set; the count must be exactly 1.
    f_.rtcpHeads->heads.back().head->promise->Resolve();
    EXPECT_EQ(f_.readyToSendRtcp, 1);
}

// With no RTCP head at all the signal still comes, once.
TEST_F(WebrtcMediaStreamBuilderTest, ReadyToSendRtcpFiresWithoutHeads) {
    const auto builder = f_.NewBuilder();
    // Descriptions without sections leave no promise that could trigger the signal later, so it
    // must already have come when Build returns.
    f_.Configure(*builder, f_.Description({}), f_.Description({}));
    ASSERT_TRUE(builder->InitializeFromSockets());
    ASSERT_TRUE(f_.Build(*builder)) << f_.errorMessage;
    EXPECT_TRUE(f_.rtcpHeads->heads.empty());
    EXPECT_EQ(f_.readyToSendRtcp, 1);
}

// Each sending section reports its transport ready once its own handshakes are done.
TEST_F(WebrtcMediaStreamBuilderTest, HandshakeStatusCallsThePipelineCallbackPerSection) {
    // Both sections send, which gives two handshakes to wait for. Only audio receives, which gives
    // one RTP and one RTCP listener.
    const std::vector<Section> localSections{{"audio", "sendrecv", {1111}, "localU"},
                                             {"video", "sendonly", {3333}, "localU"}};
    const auto local = f_.Description(localSections);
    const auto remote =
        f_.Description({{"audio", "sendrecv", {2222}, "remoteU"}, {"video", "recvonly", {4444}, "remoteU"}});
    const auto builder = f_.NewBuilder();
    f_.Configure(*builder, local, remote);
    builder->AddLocalMediaStream(f_.LocalStream(localSections));
    ASSERT_TRUE(builder->InitializeFromSockets());
    ASSERT_TRUE(f_.Build(*builder)) << f_.errorMessage;
    ASSERT_EQ(f_.agent->handshakes.size(), 2u);
    EXPECT_EQ(f_.rtpPipelineInitialized, 0);
    // The second section finishes first on purpose: a section's report must not wait for the
    // handshake of the one before it.
    f_.agent->handshakes[1].promise->Resolve();
    EXPECT_EQ(f_.rtpPipelineInitialized, 1);
    f_.agent->handshakes[0].promise->Resolve();
    EXPECT_EQ(f_.rtpPipelineInitialized, 2);

    // The readiness of the receive side follows the handshake events of the message handlers.
    ASSERT_EQ(f_.agent->rtpHandshakeListeners.size(), 1u);
    ASSERT_EQ(f_.agent->rtcpHandshakeListeners.size(), 1u);
    // The RTP and RTCP listeners are called separately, and each leads to its own signal, counted
    // once.
    f_.agent->rtpHandshakeListeners.front()(network::SocketId(network::ProtocolType::kUdp, network::Port(40000)));
    f_.agent->rtcpHandshakeListeners.front()(network::SocketId(network::ProtocolType::kUdp, network::Port(40000)));
    EXPECT_EQ(f_.readyToReceiveRtp, 1);
    EXPECT_EQ(f_.readyToReceiveRtcp, 1);
}

// The sockets learn which handshakes come from the local sections as negotiated: those of an answer at
// once, those of an offer only from the sections the answer settled (a section answered without crypto
// uses DTLS though the offer named keys).
TEST_F(WebrtcMediaStreamBuilderTest, ExpectedHandshakesComeFromTheNegotiatedLocalSections) {
    const std::vector<Section> sections{{"audio", "sendrecv", {1111}, "localU"}};
    // The two types differ in when the sections count as settled. The answer is used in
    // InitializeFromSockets, the offer not before the build.
    for (const RtcSdpType type : {RtcSdpType::kOffer, RtcSdpType::kAnswer}) {
        const bool offer = type == RtcSdpType::kOffer;
        SCOPED_TRACE(offer ? "local offer" : "local answer");
        MediaStreamBuilderFixture f;
        // The name of this object matters less than its identity: the checks at the end compare
        // description pointers, not contents.
        const auto asSet = f.Description(sections);
        const auto builder = f.NewBuilder();
        f.Configure(*builder, asSet, f.Description({{"audio", "sendrecv", {2222}, "remoteU"}}));
        // Puts the type on the local description. It must be in place before
        // InitializeFromSockets, whose behaviour depends on it.
        builder->WithLocalSdp(std::make_shared<RtcSessionDescription>(RtcSessionDescription{type, asSet}));
        builder->AddLocalMediaStream(f.LocalStream(sections));
        ASSERT_TRUE(builder->InitializeFromSockets());
        // No initialization for an offer at this point and one for an answer.
        EXPECT_EQ(f.dtlsContextManager->initializations, offer ? 0 : 1);

        // As the connection does: the evaluated sections replace those of the description as set.
        const auto negotiated = offer ? f.Description(sections) : asSet;
        // The collection and the local description must name the same section, so both are changed
        // before the build.
        f.collection->mediaAndSockets.front().container->media = negotiated->GetSdpMedias().front();
        builder->WithLocalSdp(std::make_shared<RtcSessionDescription>(RtcSessionDescription{type, negotiated}));
        ASSERT_TRUE(f.Build(*builder)) << f.errorMessage;
        // The total is 1 for both types: the build makes up for the one the offer put off and does
        // not repeat the answer's.
        EXPECT_EQ(f.dtlsContextManager->initializations, 1);
        const auto& sources = f.agent->dtlsDescriptionSources;
        EXPECT_NE(std::find(sources.begin(), sources.end(), negotiated.get()), sources.end());
        // Only an offer can be checked this way, because for an answer asSet and negotiated are
        // one object, which has just been found.
        if (offer) {
            EXPECT_EQ(std::find(sources.begin(), sources.end(), asSet.get()), sources.end());
        }
    }
}

// A section whose handshake never completes (a failed fingerprint check) never reports ready, and a
// section gone before its handshake calls nothing.
TEST_F(WebrtcMediaStreamBuilderTest, HandshakeOfAGoneSectionCallsNothing) {
    const std::vector<Section> localSections{{"audio", "sendrecv", {1111}, "localU"}};
    auto local = f_.Description(localSections);
    const auto remote = f_.Description({{"audio", "sendrecv", {2222}, "remoteU"}});
    const auto builder = f_.NewBuilder();
    f_.Configure(*builder, local, remote);
    builder->AddLocalMediaStream(f_.LocalStream(localSections));
    ASSERT_TRUE(builder->InitializeFromSockets());
    ASSERT_TRUE(f_.Build(*builder)) << f_.errorMessage;
    ASSERT_EQ(f_.agent->handshakes.size(), 1u);
    // Keeps the promise alive by itself, so that it can still be resolved after the handshake
    // records are cleared.
    const auto promise = f_.agent->handshakes.front().promise;
    // Everything from here to local.reset() lets go of objects that may own the section. An owner
    // left over would keep the section alive, and the promise would then report it ready as in the
    // test above.
    f_.agent->handshakes.clear();
    f_.rtpPipelines->calls.clear();
    f_.rtcpHeads->heads.clear();
    f_.collection.reset();
    f_.disposables.reset();
    f_.agent->rtpStreams.clear();
    f_.agent->rtcpSubscriptionRemotes.clear();
    f_.agent->retrieverMedias.clear();
    // The builder keeps what it was given, so its local description and its collection are
    // replaced by null too.
    builder->WithLocalSdp(nullptr);
    builder->WithSdpMediaAndSocketsCollection(nullptr);
    local.reset();
    // The handshake completes only now, after the section has gone; the callback must find nothing
    // to report and must not touch freed state.
    promise->Resolve();
    EXPECT_EQ(f_.rtpPipelineInitialized, 0);
}

// A missing prerequisite is reported by an exception whose text names the call to make. The checks
// run in a fixed order, so adding one prerequisite at a time moves the message on to the next.
TEST_F(WebrtcMediaStreamBuilderTest, MissingPrerequisitesThrowInOrder) {
    const auto builder = f_.NewBuilder();
    // A build without InitializeFromSockets is refused before any of the other prerequisites is
    // asked for, although none of them has been set here by the test.
    try {
        std::shared_ptr<IMediaStream> stream;
        boost::optional<std::shared_ptr<IMediaStream>> localStream;
        std::unique_ptr<disposable::DisposableList> list;
        std::string error;
        builder->TryBuildMediaStream(&stream, &localStream, &list, &error);
        // FAIL returns from the test, so the steps below are not tried after a missing exception.
        FAIL() << "no exception";
    } catch (const system::TavrinException& e) {
        EXPECT_NE(std::string(e.what()).find("Need to call WebrtcMediaStreamBuilder::InitializeFromSockets first"),
                  std::string::npos);
    }
    // The message in a row is the one expected before its setter runs; the setter then clears the
    // way for the next row.
    struct Step {
        std::function<void(WebrtcMediaStreamBuilder&)> set;
        std::string missing;
    };
    const auto local = f_.Description({{"audio", "sendrecv", {1}, "localU"}});
    const std::vector<Step> steps{
        {[&](WebrtcMediaStreamBuilder& b) {
             b.WithSdpMediaAndSocketsCollection(std::make_shared<protocol::sdp::SdpMediaAndSocketsCollection>());
         },
         "Need to call WithSdpMediaAndSocketsCollection first"},
        {[](WebrtcMediaStreamBuilder& b) { b.WithSharedSocketProxy(Opaque<SharedSocketProxy>()); },
         "Need to call WithSharedSocketProxy first"},
        {[&](WebrtcMediaStreamBuilder& b) {
             // A description without a type is enough here, since the check only asks whether one
             // was set.
             b.WithLocalSdp(std::make_shared<RtcSessionDescription>(RtcSessionDescription{boost::none, local}));
         },
         "Need to call WithLocalSdp first"},
        {[](WebrtcMediaStreamBuilder& b) {
             b.WithTimeSeriesBuilderFactory(Opaque<const statistics::TimeSeriesBuilderFactory>());
         },
         "Need to call WithTimeSeriesBuilderFactory first"},
        {[](WebrtcMediaStreamBuilder& b) {
             b.WithRtpTimeSeriesBuilderFactory(Opaque<const RtpTimeSeriesBuilderFactory>());
         },
         "Need to call WithRtpTimeSeriesBuilderFactory first"},
    };
    const auto fresh = f_.NewBuilder();
    // Set in advance, so that the first message is about the collection.
    fresh->WithThreadSafeDispatcher(f_.dispatcher);
    for (const auto& step : steps) {
        try {
            // The same builder is tried again after each exception, so a refused call must leave
            // it usable and must keep what was set earlier.
            fresh->InitializeFromSockets();
            FAIL() << "no exception for " << step.missing;
        } catch (const system::TavrinException& e) {
            EXPECT_NE(std::string(e.what()).find(step.missing), std::string::npos) << e.what();
        }
        step.set(*fresh);
    }
}

// The socket set-up never blocks its caller: it runs as a chain of tasks on the dispatchers, so a
// connection that shares its thread with the dispatcher goes on at once.
TEST_F(WebrtcMediaStreamBuilderTest, SocketSetUpDoesNotBlockTheCaller) {
    // The queue runs its work on a thread other than the test's, so a blocked task does not stop
    // the test.
    const auto queued = f_.threading.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
        10, "BuilderTestQueue", threading::ProducerConsumerOverflowPolicy::Fail, false);
    const auto dispatcher = f_.threading.dispatcherFactory->EnsureThreadSafety(queued);
    // The gate is locked before the task is dispatched; in the other order the task could pass it
    // and leave the queue free.
    std::mutex gate;
    std::unique_lock<std::mutex> closed(gate);
    // Occupies the queue until closed is unlocked. The task refers to gate on this stack, so it
    // has to finish before the test returns.
    dispatcher->Dispatch([&gate] { std::lock_guard<std::mutex> wait(gate); }, "hold");

    const auto local = f_.Description({{"audio", "sendrecv", {1}, "localU"}});
    const auto builder = f_.NewBuilder();
    builder->WithThreadSafeDispatcher(dispatcher);
    f_.Configure(*builder, local, f_.Description({{"audio", "sendrecv", {2}, "remoteU"}}));
    // Set once more after Configure, so that the held queue is the builder's dispatcher whatever
    // Configure has set.
    builder->WithThreadSafeDispatcher(dispatcher);
    // A caller that waited for the queue would never return, since the gate is opened further down
    // on this same thread. The limit of one second catches shorter waits.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(builder->InitializeFromSockets());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_EQ(f_.localCandidates->calls.load(), 0) << "the local task waits behind the held one";
    closed.unlock();
    // The set-up now goes on in another thread, so its effect is polled for. The deadline turns a
    // lost task into a failed check instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (f_.localCandidates->calls.load() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(f_.localCandidates->calls.load(), 1);
}

// The peer of a section without ICE user name is learnt from the first packet that the RTP handler
// matched to this section and authenticated, once; RTP from unchecked pairs is taken only while the
// section lives.
TEST_F(WebrtcMediaStreamBuilderTest, PeerIsLearntOnceFromAnAuthenticatedPacketOfItsSection) {
    // Both sections only receive, so no local stream is added. The empty user names on the remote
    // side are what makes the peer unknown until a packet arrives.
    auto local = f_.Description({{"audio", "recvonly", {1111}, "localU"}, {"video", "recvonly", {3333}, "localU"}});
    auto remote = f_.Description({{"audio", "sendonly", {2222}, ""}, {"video", "sendonly", {4444}, ""}});
    const auto builder = f_.NewBuilder();
    f_.Configure(*builder, local, remote);
    ASSERT_TRUE(builder->InitializeFromSockets());
    ASSERT_TRUE(f_.Build(*builder)) << f_.errorMessage;
    ASSERT_EQ(f_.agent->uncheckedSwitches.size(), 2u);

    // The pairs differ only in the given port, so the port tells which packet the peer was learnt
    // from.
    const auto pair = [](uint16_t port) {
        return std::make_shared<network::SenderReceiverSocketAddressPair>(
            std::make_shared<network::Endpoint>(
                boost::asio::ip::udp::endpoint(boost::asio::ip::make_address("192.0.2.7"), port)),
            std::make_shared<network::Endpoint>(
                boost::asio::ip::udp::endpoint(boost::asio::ip::make_address("192.0.2.1"), 40000)));
    };
    uint32_t audioId = 0;
    uint32_t videoId = 0;
    // Finds the ids by media type and not by position, as the order of the tracks is not relied
    // on. The conditional on the left side selects which of the two variables is assigned.
    for (const auto& track : f_.mediaStream->GetTracks()) {
        const auto stream = track->GetIStream();
        (Type(stream->GetSdp()->GetSdpMedias().front()) == "audio" ? audioId : videoId) =
            stream->GetStreamId().GetValue();
    }
    // The keys carry the SSRCs of the remote sections, 2222 and 4444, because these are the
    // senders of the received packets.
    const protocol::rtp::RtpMessageHandlerSourceKey audioKey(2222u, protocol::sdp::SdpMediaValueType::kAudio);
    const protocol::rtp::RtpMessageHandlerSourceKey videoKey(4444u, protocol::sdp::SdpMediaValueType::kVideo);
    // A packet that matched the video section teaches the audio section nothing.
    f_.agent->notifier->Raise(videoId, videoKey, pair(5000), 1);
    // Exactly one peer, that of the video section: had audio learnt from the same packet, there
    // would be two.
    ASSERT_EQ(f_.remoteCandidates->learnt.size(), 1u);
    // The audio section learns from its own first packet, and from no later one.
    f_.agent->notifier->Raise(audioId, audioKey, pair(6000), 0);
    f_.agent->notifier->Raise(audioId, audioKey, pair(6001), 0);
    f_.agent->notifier->Raise(videoId, videoKey, pair(5001), 1);
    // Four packets give two peers. Port 5000 taught video and 6000 taught audio; 6001 and 5001
    // came after their sections had learnt.
    ASSERT_EQ(f_.remoteCandidates->learnt.size(), 2u);
    EXPECT_EQ(f_.remoteCandidates->learnt[0]->GetName(), pair(5000)->GetRemoteEndpoint()->GetName());
    EXPECT_EQ(f_.remoteCandidates->learnt[1]->GetName(), pair(6000)->GetRemoteEndpoint()->GetName());

    // False means that RTP from unchecked pairs is still taken; learning a peer does not change
    // that.
    for (const auto& flag : f_.agent->uncheckedSwitches) {
        EXPECT_FALSE(*flag);
    }
    // The switch ends with its section.
    f_.disposables.reset();
    // The remote section may be owned by the stream, the recorded wiring, the builder and this
    // test. All of them let go before the flags are read again.
    f_.mediaStream.reset();
    f_.agent->rtpStreams.clear();
    f_.agent->rtcpSubscriptionRemotes.clear();
    f_.rtcpHeads->heads.clear();
    builder->WithRemoteSdp(nullptr);
    remote.reset();
    // The flags are held by the agent's record and can still be read after the sections are gone.
    for (const auto& flag : f_.agent->uncheckedSwitches) {
        EXPECT_TRUE(*flag);
    }
}

// The test above builds with remote sections that also lack a user name, so the active DTLS is
// what turns the same kind of description into a refusal.
TEST_F(WebrtcMediaStreamBuilderTest, PeerWithoutUserNameOrCandidateRefusedWhenDtlsActive) {
    // Declared first, so that it is in place for the whole test, including the build that is meant
    // to fail.
    tavrin::test::ExpectedDebugAssertions expected;
    f_.agent->dtlsActive = true;
    const auto local = f_.Description({{"audio", "recvonly", {1111}, "localU"}});
    const auto remote = f_.Description({{"audio", "sendonly", {2222}, ""}});
    const auto builder = f_.NewBuilder();
    f_.Configure(*builder, local, remote);
    // The set-up of the sockets still succeeds; the refusal comes only with the build.
    ASSERT_TRUE(builder->InitializeFromSockets());
    // This failure is reported by the return value and a message, unlike a missing prerequisite,
    // which throws.
    EXPECT_FALSE(f_.Build(*builder));
    EXPECT_EQ(f_.errorMessage, "Error setting up streams from remote sdp");
    EXPECT_EQ(f_.disposables, nullptr) << "the connection's list is disposed on failure";
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
