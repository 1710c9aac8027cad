#include "PeerConnectionTestSupport.h"

#include "Common/System/TavrinException.h"
#include "Protocol/Sdp/SdpCandidateAttributeValue.h"
#include "Webrtc/PeerConnectionError.h"
#include "Webrtc/RtcSdpType.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <boost/uuid/uuid_io.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using ::testing::HasSubstr;

const std::string kSession = "v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nt=0 0\n";

std::string Section(const std::string& direction, const std::string& ufrag, const std::string& extra = "") {
    static uint32_t ssrc = 5000;
    return "m=audio 9 RTP/AVPF 111\na=rtpmap:111 opus/48000/2\na=ice-ufrag:" + ufrag +
           "\na=ice-pwd:passwordpasswordpassword" + ufrag + "\na=" + direction + "\na=ssrc:" + std::to_string(++ssrc) +
           " cname:c\n" + extra;
}

class RtcPeerConnectionCandidatesTest : public ::testing::Test {
protected:
    // Two sections made by the connection itself, both descriptions set; the remote's second section
    // multiplexes RTCP.
    std::shared_ptr<RtcPeerConnection> Negotiated() {
        auto connection = s_.Create();
        s_.iceAgent->parse = [this](const std::string& text) {
            const auto line = s_.sdpFixture.codec.ReadLine("a=" + text);
            const auto* attribute = dynamic_cast<const protocol::sdp::SdpAttributeLineValue*>(line.get());
            return attribute ? std::dynamic_pointer_cast<protocol::sdp::SdpCandidateAttributeValue>(
                                   attribute->GetAttributeValue())
                             : nullptr;
        };
        Outcome local;
        connection->SetLocalDescription(s_.Description(RtcSdpType::kOffer, kSession + Section("sendonly", "localA") +
                                                                               Section("sendonly", "localB")),
                                        local.OnSuccess(), local.OnError(), Collection());
        EXPECT_EQ(local.successes, 1) << local.Message();
        Outcome remote;
        connection->SetRemoteDescription(
            s_.Description(RtcSdpType::kAnswer,
                           kSession + Section("recvonly", "remoteA") + Section("recvonly", "remoteB", "a=rtcp-mux\n")),
            remote.OnSuccess(), remote.OnError());
        EXPECT_EQ(remote.successes, 1) << remote.Message();
        return connection;
    }

    std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection> Collection() {
        auto collection = std::make_shared<protocol::sdp::SdpMediaAndSocketsCollection>();
        template_ = s_.streams.Read(kSession + Section("sendonly", "localA") + Section("sendonly", "localB"));
        for (const auto& media : template_->GetSdpMedias()) {
            auto container = std::make_shared<protocol::sdp::SdpMediaContainer>();
            container->media = media;
            collection->mediaAndSockets.push_back({container, {socket_}});
            collection->containersBySocket[socket_].push_back(container);
        }
        return collection;
    }

    PeerConnectionServices s_;
    std::shared_ptr<protocol::sdp::Sdp> template_;
    std::shared_ptr<network::ISocketReaderWriter> socket_ = std::make_shared<FakeSocket>(6000);
};

TEST_F(RtcPeerConnectionCandidatesTest, CandidateRefusalsAndTheRegisteredCandidate) {
    const std::string good = "candidate:1 1 udp 2130706431 192.0.2.50 7000 typ host";
    const struct {
        const char* name;
        bool negotiated;
        std::string text;
        uint16_t index;
        std::string message;
        PeerConnectionErrorType type;
        std::size_t debugAssertions;
    } cases[] = {
        {"no descriptions", false, good, 0, "local or remote description have not been set",
         PeerConnectionErrorType::kInvalidStateError, 1},
        {"index past the sections", true, good, 2, "sdpMLineIndex is too big", PeerConnectionErrorType::kOperationError,
         1},
        {"not a candidate", true, "foo:bar", 1, "Unable to Add Ice Candidate", PeerConnectionErrorType::kOperationError,
         0},
        {"accepted", true, good, 1, "", {}, 0},
    };
    for (const auto& c : cases) {
        PeerConnectionServices fresh;
        std::swap(s_.iceAgent, fresh.iceAgent);
        const auto connection = c.negotiated ? Negotiated() : s_.Create();
        tavrin::test::ExpectedDebugAssertions expected;
        tavrin::test::CapturingLogSink sink;
        Outcome outcome;
        connection->AddIceCandidate(std::make_shared<RtcIceCandidate>(c.text, boost::none, c.index),
                                    outcome.OnSuccess(), outcome.OnError());
        EXPECT_EQ(outcome.successes + outcome.errors, 1) << c.name;
        EXPECT_EQ(expected.Count(), c.debugAssertions) << c.name;
        if (c.message.empty()) {
            EXPECT_EQ(outcome.successes, 1) << c.name << ": " << outcome.Message();
            ASSERT_EQ(s_.candidates->registered.size(), 1u);
            const auto& registration = s_.candidates->registered[0];
            EXPECT_TRUE(registration.rtcpMux) << "the remote section's flag";
            EXPECT_EQ(registration.remote.username, "remoteB");
            EXPECT_EQ(registration.local.username, "localB");
            EXPECT_EQ(registration.candidate->GetContent().Port.GetValue(), 7000);
            EXPECT_TRUE(sink.Contains("]: Adding Ice Candidate : RtcIceCandidate[candidate=" + good +
                                      ", sdpMid=N/A, sdpMLineIndex=1]"));
        } else {
            ASSERT_EQ(outcome.errors, 1) << c.name;
            EXPECT_EQ(outcome.error->message, c.message) << c.name;
            EXPECT_EQ(outcome.error->name, "Add Ice Candidate Failure") << c.name;
            EXPECT_EQ(outcome.error->errorType, c.type) << c.name;
        }
        s_.candidates->registered.clear();
        connection->Cleanup();
    }
}

TEST_F(RtcPeerConnectionCandidatesTest, UpdateIceHandsTheConfigurationOnAndMasksCredentials) {
    const auto connection = s_.Create();
    auto configuration = std::make_shared<RtcConfiguration>();
    RtcIceServer server;
    server.urls = {"turn:192.0.2.1:3478"};
    server.username = "user";
    server.credential = "secret-credential";
    configuration->iceServers.push_back(server);
    tavrin::test::CapturingLogSink sink;
    connection->UpdateIce(configuration);
    EXPECT_EQ(s_.iceAgent->GetConfiguration(), configuration);
    EXPECT_TRUE(sink.Contains("PC[4294967301]: UpdateIce with [RtcConfiguration[iceServers="));
    for (const auto& line : sink.Lines()) {
        EXPECT_THAT(line.message, ::testing::Not(HasSubstr("secret-credential")));
    }
}

class RtcPeerConnectionStreamsTest : public ::testing::Test {
protected:
    PeerConnectionServices s_;
};

TEST_F(RtcPeerConnectionStreamsTest, AddedAndRemovedStreamsAndTheRemoveEvent) {
    const auto connection = s_.Create();
    EXPECT_TRUE(connection->GetStreams().empty());
    const auto first = s_.NewStream({1});
    const auto second = s_.NewStream({2});
    connection->AddStream(first);
    connection->AddStream(second);
    EXPECT_EQ(connection->GetNumberOfLocalStreams(), 2u);
    EXPECT_EQ(connection->GetStreamById(first->GetId()), first);
    EXPECT_EQ(connection->GetStreamById(boost::uuids::uuid{}), nullptr);

    std::vector<std::shared_ptr<IMediaStream>> removed;
    auto registration = connection->RegisterOnRemoveStreamHandler(
        [&](const std::shared_ptr<IRtcPeerConnection>& source, const std::shared_ptr<IMediaStream>& stream) {
            EXPECT_EQ(source, connection);
            removed.push_back(stream);
            return true;
        });
    connection->RemoveStream(first);
    const auto unknown = s_.NewStream();
    connection->RemoveStream(unknown);
    EXPECT_EQ(removed, (std::vector<std::shared_ptr<IMediaStream>>{first, unknown}))
        << "raised for unknown streams too";
    EXPECT_EQ(connection->GetLocalStreams(), std::vector<std::shared_ptr<IMediaStream>>{second});
    EXPECT_FALSE(first->IsEnded()) << "removing does not stop";

    // Added again: the old id list stays, which is reported.
    tavrin::test::ExpectedDebugAssertions expected;
    connection->AddStream(first);
    EXPECT_EQ(expected.Count(), 1u);
    EXPECT_EQ(connection->GetNumberOfLocalStreams(), 2u);
}

TEST_F(RtcPeerConnectionStreamsTest, AddingTwiceKeepsTheFirstAndReportsBothMaps) {
    const auto connection = s_.Create();
    const auto stream = s_.NewStream({1});
    tavrin::test::CapturingLogSink sink;
    connection->AddStream(stream);
    tavrin::test::ExpectedDebugAssertions expected;
    connection->AddStream(stream);
    EXPECT_EQ(expected.Count(), 2u);
    EXPECT_EQ(connection->GetNumberOfLocalStreams(), 1u);
    // The texts of both reports are throttled per site across tests; the count is not.
    EXPECT_TRUE(sink.Contains("PC[4294967301]: Add Stream ["));
}

TEST_F(RtcPeerConnectionStreamsTest, ClosedConnectionRefusesStreamsNamingTheLabel) {
    const auto connection = s_.Create();
    const auto kept = s_.NewStream({1});
    connection->AddStream(kept);
    connection->Close();
    const auto stream = s_.NewStream({2});
    const auto label = boost::uuids::to_string(stream->GetLabel());
    int removedEvents = 0;
    auto registration = connection->RegisterOnRemoveStreamHandler(
        [&](const std::shared_ptr<IRtcPeerConnection>&, const std::shared_ptr<IMediaStream>&) {
            ++removedEvents;
            return true;
        });
    try {
        connection->AddStream(stream);
        ADD_FAILURE() << "added to a closed connection";
    } catch (const system::TavrinException& exception) {
        EXPECT_THAT(exception.what(),
                    HasSubstr("A stream with label [" + label + "] was added to a closed peer connection."));
    }
    try {
        connection->RemoveStream(kept);
        ADD_FAILURE() << "removed from a closed connection";
    } catch (const system::TavrinException& exception) {
        EXPECT_THAT(exception.what(), HasSubstr("] was attempted to be removed from a closed peer connection."));
    }
    EXPECT_EQ(removedEvents, 0);
    EXPECT_EQ(connection->GetNumberOfLocalStreams(), 1u);
}

// Once the remote description is set the effective streams stand for the added ones; the remote
// stream is kept after Cleanup, the local streams are stopped and dropped.
TEST_F(RtcPeerConnectionStreamsTest, EffectiveStreamsReplaceTheAddedOnesAndCleanupStopsOnlyLocalOnes) {
    const auto connection = s_.Create();
    const auto local = s_.NewStream({1});
    connection->AddStream(local);
    const auto remote = s_.NewStream({2});
    s_.builders->configure = [&](FakeMediaStreamBuilder& builder) { builder.remoteStream = remote; };
    Outcome set;
    connection->SetLocalDescription(s_.Description(RtcSdpType::kOffer, kSession + Section("sendonly", "localA")),
                                    set.OnSuccess(), set.OnError());
    ASSERT_EQ(set.successes, 1) << set.Message();
    {
        // Adding after a description is set is reported, and carried out.
        tavrin::test::ExpectedDebugAssertions expected;
        const auto late = s_.NewStream({3});
        connection->AddStream(late);
        EXPECT_EQ(expected.Count(), 1u);
        connection->RemoveStream(late);
    }
    Outcome remoteSet;
    connection->SetRemoteDescription(s_.Description(RtcSdpType::kAnswer, kSession + Section("recvonly", "remoteA")),
                                     remoteSet.OnSuccess(), remoteSet.OnError());
    ASSERT_EQ(remoteSet.successes, 1) << remoteSet.Message();

    const auto locals = connection->GetLocalStreams();
    ASSERT_EQ(locals.size(), 1u);
    EXPECT_NE(locals[0], local) << "the effective stream";
    EXPECT_EQ(connection->GetStreamById(local->GetId()), local) << "the added stream is still found";
    EXPECT_EQ(connection->GetStreams().size(), 2u);
    EXPECT_EQ(s_.builders->made.at(0)->localStreams, locals);

    connection->Cleanup();
    EXPECT_TRUE(local->IsEnded());
    EXPECT_TRUE(locals[0]->IsEnded());
    EXPECT_TRUE(connection->GetLocalStreams().empty());
    EXPECT_EQ(connection->GetRemoteStreams(), std::vector<std::shared_ptr<IMediaStream>>{remote});
    EXPECT_FALSE(remote->IsEnded());
}

TEST_F(RtcPeerConnectionStreamsTest, StatisticsAreEmptyBeforeNegotiationAndRefusedWhenIncomplete) {
    auto connection = s_.Create();
    using List = std::vector<std::shared_ptr<statistics::ITimeSeries>>;
    const auto subscribe = [](const std::shared_ptr<IRtcPeerConnection::StatsObservable>& observable, int* lists,
                              std::string* error) {
        return observable->Subscribe(IRtcPeerConnection::StatsObservable::SubscriberType(
            [lists](const List& list) { *lists += list.empty() ? 1 : 100; }, [] {},
            [error](const std::string& text) { *error = text; }));
    };
    int lists = 0;
    std::string error;
    const auto observable = connection->GetStats();
    auto first = subscribe(observable, &lists, &error);
    auto second = subscribe(observable, &lists, &error);
    EXPECT_EQ(lists, 2) << "each subscription gathers its own list";
    EXPECT_TRUE(error.empty());

    // Negotiated over a socket without STUN ping manager: a partial list is refused, not emitted.
    Outcome offer;
    connection->CreateOffer(offer.OnDescription(), offer.OnError());
    Outcome local;
    connection->SetLocalDescription(offer.description, local.OnSuccess(), local.OnError());
    ASSERT_EQ(local.successes, 1) << local.Message();
    Outcome answer;
    auto peer = s_.Create();
    peer->SetRemoteDescription(offer.description, answer.OnSuccess(), answer.OnError());
    peer->CreateAnswer(answer.OnDescription(), answer.OnError());
    Outcome remote;
    connection->SetRemoteDescription(answer.description, remote.OnSuccess(), remote.OnError());
    ASSERT_EQ(remote.successes, 1) << remote.Message();
    {
        tavrin::test::ExpectedDebugAssertions expected;
        auto third = subscribe(connection->GetStats(), &lists, &error);
    }
    EXPECT_EQ(lists, 2);
    EXPECT_THAT(error, HasSubstr("We were unable to get ping manager for ["));

    error.clear();
    connection->Cleanup();
    peer->Cleanup();
    connection.reset();
    auto late = subscribe(observable, &lists, &error);
    EXPECT_THAT(error, HasSubstr(", peer connection ID=4294967301] has already been destroyed."));
    EXPECT_EQ(error.rfind("RtcPeerConnection[this=", 0), 0u);
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
