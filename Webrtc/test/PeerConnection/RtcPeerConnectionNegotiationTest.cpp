/*
 * Runs offer/answer exchanges through peer connections built on fakes and checks the callbacks,
 * the stored descriptions and the media builders. Setting a local description brings in sockets,
 * the connection's own or a collection handed in, and gives them to the ICE agent and a builder.
 * Once both descriptions are present the pair is evaluated and built, whichever side came last.
 * Outcome objects count successes and errors, while s_.builders->made keeps the builders, so that
 * tests can make a build fail or fire its readiness callbacks by hand. Creating an answer needs a
 * remote description first.
 */
#include "PeerConnectionTestSupport.h"

#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAttributeValueType.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Webrtc/PeerConnectionError.h"
#include "Webrtc/RtcSdpType.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using protocol::sdp::SdpAttributeValueType;

// Whether a connection's description holds the very lines of the one it was given: not rebuilt, in
// sections of its own.
::testing::AssertionResult HoldsTheLinesOf(const std::shared_ptr<protocol::sdp::Sdp>& held,
                                           const std::shared_ptr<protocol::sdp::Sdp>& given) {
    if (held == nullptr || given == nullptr) {
        return ::testing::AssertionFailure() << "a description is missing";
    }
    // The section counts are compared before the loop, so the index is valid in both lists.
    if (held->GetLineValues() != given->GetLineValues() ||
        held->GetSdpMedias().size() != given->GetSdpMedias().size()) {
        return ::testing::AssertionFailure() << "other session lines or sections";
    }
    for (size_t i = 0; i < held->GetSdpMedias().size(); ++i) {
        if (held->GetSdpMedias()[i]->GetLineValues() != given->GetSdpMedias()[i]->GetLineValues()) {
            return ::testing::AssertionFailure() << "other lines in section " << i;
        }
        // This compares pointers, not text. Registrations are attached to section objects, so a
        // connection that kept the caller's own sections would mix its registrations with those of
        // whoever else holds them.
        if (held->GetSdpMedias()[i] == given->GetSdpMedias()[i]) {
            return ::testing::AssertionFailure() << "section " << i << " is the caller's own";
        }
    }
    return ::testing::AssertionSuccess();
}
using ::testing::HasSubstr;

// Ends in a newline, as do the texts from Section, so descriptions are put together by plain
// concatenation.
const std::string kSession = "v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nt=0 0\n";

// Makes one media section. The static counter gives every call a new SSRC, starting at 1001, so
// two calls with equal arguments return different texts; a test that needs the same section twice
// has to keep the string. The ICE user name is kind plus direction, for example "audiosendonly",
// which the user-name routing test relies on.
std::string Section(const std::string& direction, const std::string& extra = "", const std::string& kind = "audio") {
    static uint32_t ssrc = 1000;
    return "m=" + kind + " 9 RTP/AVPF 111\na=rtpmap:111 opus/48000/2\na=ice-ufrag:" + kind + direction +
           "\na=ice-pwd:passwordpasswordpassword" + kind + "\na=" + direction + "\na=ssrc:" + std::to_string(++ssrc) +
           " cname:c\n" + extra;
}

// Holds the services shared by a test's connections. Tests that loop over cases and count builders
// or socket starts mostly make their own PeerConnectionServices per case instead, so that the
// counters begin afresh.
class RtcPeerConnectionNegotiationTest : public ::testing::Test {
protected:
    // A collection of one entry per section of the text, the entries carried by the given sockets.
    std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection> Collection(
        const std::string& text, const std::vector<std::shared_ptr<FakeSocket>>& sockets) {
        const auto sdp = s_.streams.Read(text);
        // Kept until the fixture ends, because the containers built below take their sections from
        // this parsed description.
        templates_.push_back(sdp);
        auto collection = std::make_shared<protocol::sdp::SdpMediaAndSocketsCollection>();
        const auto& medias = sdp->GetSdpMedias();
        for (std::size_t i = 0; i < medias.size(); ++i) {
            auto container = std::make_shared<protocol::sdp::SdpMediaContainer>();
            container->media = medias[i];
            // With fewer sockets than sections, the last socket carries the rest: for two sections
            // and one socket the indexes are min(0, 0) and min(1, 0), both 0. The list must not be
            // empty, since size() - 1 is unsigned and would wrap round.
            const std::shared_ptr<network::ISocketReaderWriter> socket = sockets[std::min(i, sockets.size() - 1)];
            collection->mediaAndSockets.push_back({container, {socket}});
            // The same container is filed three ways: in section order, by socket object and by
            // socket id. All three have to be filled for the views to agree.
            collection->containersBySocket[socket].push_back(container);
            collection->containersBySocketId[socket->GetSocketId()].push_back(container);
        }
        return collection;
    }

    // Without a collection this takes the shorter overload, where the connection works with
    // sockets of its own. With one, the sections and sockets come from the caller, and the
    // description is checked against them.
    void SetLocal(const std::shared_ptr<RtcPeerConnection>& connection,
                  const std::shared_ptr<RtcSessionDescription>& description, Outcome* outcome,
                  const std::shared_ptr<protocol::sdp::SdpMediaAndSocketsCollection>& collection = nullptr) {
        if (collection) {
            connection->SetLocalDescription(description, outcome->OnSuccess(), outcome->OnError(), collection);
        } else {
            connection->SetLocalDescription(description, outcome->OnSuccess(), outcome->OnError());
        }
    }

    void SetRemote(const std::shared_ptr<RtcPeerConnection>& connection,
                   const std::shared_ptr<RtcSessionDescription>& description, Outcome* outcome) {
        connection->SetRemoteDescription(description, outcome->OnSuccess(), outcome->OnError());
    }

    PeerConnectionServices s_;
    std::vector<std::shared_ptr<protocol::sdp::Sdp>> templates_;
};

// Generates two offers on one connection and then tries to set the first. Generating leaves no
// stored description, but it does register sections, and these add up from call to call.
TEST_F(RtcPeerConnectionNegotiationTest, OfferBindsEverySectionToTheOneSharedSocket) {
    const auto connection = s_.Create();
    Outcome offer;
    // Called without options, this gives two sections on the encrypted profile, RTP/SAVPF, with a
    // fingerprint line.
    connection->CreateOffer(offer.OnDescription(), offer.OnError());
    ASSERT_EQ(offer.successes, 1) << offer.Message();
    ASSERT_EQ(offer.errors, 0);
    EXPECT_EQ(offer.description->type, RtcSdpType::kOffer);
    const auto text = *s_.sdpFixture.codec.Write(*offer.description->sdp);
    EXPECT_THAT(text, HasSubstr("a=fingerprint:sha-256 0A:FF:10\n"));
    EXPECT_THAT(text, HasSubstr("m=audio 1 RTP/SAVPF"));
    EXPECT_EQ(offer.description->sdp->GetSdpMedias().size(), 2u);
    EXPECT_EQ(s_.shared.socket->startReadings, 1) << "one socket, started once";
    EXPECT_EQ(connection->GetLocalDescription(), nullptr) << "generation stores nothing";

    auto plain = std::make_shared<RtcOfferOptions>();
    plain->offerToReceiveAudio = 1;
    plain->offerToReceiveVideo = 1;
    // Turning encryption off is what changes the profile in the media line from RTP/SAVPF to
    // RTP/AVPF.
    plain->isEncrypted = false;
    Outcome second;
    {
        // The second generation's statistics series take the names of the first's.
        tavrin::test::ExpectedDebugAssertions duplicates;
        connection->CreateOffer(second.OnDescription(), second.OnError(), plain);
    }
    ASSERT_EQ(second.successes, 1) << second.Message();
    EXPECT_THAT(*s_.sdpFixture.codec.Write(*second.description->sdp), HasSubstr("m=audio 1 RTP/AVPF"));

    // Both generations' sections are held: neither description fits on its own.
    Outcome set;
    SetLocal(connection, offer.description, &set);
    // Two sections from each generation make 4, while the description being set has 2, so the
    // count check refuses it.
    EXPECT_EQ(set.errors, 1);
    EXPECT_EQ(set.Message(),
              "The number of media sections in the SDP being set [2] doesn't match the number of media sections "
              "created by this peer as an offer/answer [4]");
}

// Each case expects exactly one callback. The refused ones also check the error's message, name
// and type, and that the shared socket was not started.
TEST_F(RtcPeerConnectionNegotiationTest, GenerationRefusalsCarryTheirNameAndType) {
    const auto zeroAudio = std::make_shared<RtcOfferOptions>();
    // Only audio is set to 0. One zero is enough for the refusal when the connection has no local
    // stream.
    zeroAudio->offerToReceiveAudio = 0;
    const struct {
        const char* name;
        bool answer;
        bool close;
        bool withStream;
        std::shared_ptr<RtcOfferOptions> options;
        // An empty message marks a case that should succeed; its operation and type are then not
        // looked at.
        std::string message;
        std::string operation;
        PeerConnectionErrorType type;
    } cases[] = {
        {"closed offer", false, true, false, nullptr, "Peer Connection has been closed already.",
         "Create Sdp Offer Failure", PeerConnectionErrorType::kInvalidStateError},
        {"answer without remote, closed too", true, true, false, nullptr,
         "We must have a remote description in order to create answer", "Create Sdp Answer Failure",
         PeerConnectionErrorType::kInvalidStateError},
        {"answer without remote", true, false, false, nullptr,
         "We must have a remote description in order to create answer", "Create Sdp Answer Failure",
         PeerConnectionErrorType::kInvalidStateError},
        {"nothing to receive, no stream", false, false, false, zeroAudio,
         "Create is called with no local stream and at least one offer to receive set to 0", "Create Sdp Offer Failure",
         PeerConnectionErrorType::kOperationError},
        {"nothing to receive, with a stream", false, false, true, zeroAudio, "", "", {}},
    };
    for (const auto& c : cases) {
        // New services per case, so that startReadings and created count this case alone.
        PeerConnectionServices s;
        const auto connection = s.Create();
        if (c.withStream) {
            // The stream is the one difference between the last two cases: with the same
            // zero-audio options, having something to send makes the offer acceptable.
            connection->AddStream(s.NewStream({1111}));
        }
        if (c.close) {
            connection->Close();
        }
        Outcome outcome;
        if (c.answer) {
            connection->CreateAnswer(outcome.OnDescription(), outcome.OnError());
        } else if (c.options) {
            connection->CreateOffer(outcome.OnDescription(), outcome.OnError(), c.options);
        } else {
            connection->CreateOffer(outcome.OnDescription(), outcome.OnError());
        }
        EXPECT_EQ(outcome.successes + outcome.errors, 1) << c.name;
        if (c.message.empty()) {
            EXPECT_EQ(outcome.successes, 1) << c.name << ": " << outcome.Message();
            continue;
        }
        ASSERT_EQ(outcome.errors, 1) << c.name;
        EXPECT_EQ(outcome.error->message, c.message) << c.name;
        EXPECT_EQ(outcome.error->name, c.operation) << c.name;
        EXPECT_EQ(outcome.error->errorType, c.type) << c.name;
        EXPECT_EQ(s.shared.socket->startReadings, 0) << c.name << ": nothing registered";
        // For a closed connection the refusal has to come even before an SDP builder is created.
        if (c.close) {
            EXPECT_EQ(s.sdpBuilders->created, 0) << c.name;
        }
    }
}

// Our stack against itself: one connection offers, the other answers; each builds its media once,
// with the evaluated descriptions, and announces the remote stream.
TEST_F(RtcPeerConnectionNegotiationTest, OfferAndAnswerBetweenTwoConnectionsBuildTheMediaOnce) {
    const auto offerer = s_.Create();
    // Taken right after Create, because the next Create puts another agent into s_.iceAgent.
    const auto offererAgent = s_.iceAgent;
    offerer->AddStream(s_.NewStream({1111}));
    const auto answerer = s_.Create();
    const auto answererAgent = s_.iceAgent;
    const auto remote = s_.NewStream({2222});
    s_.builders->configure = [&](FakeMediaStreamBuilder& builder) { builder.remoteStream = remote; };
    int added = 0;
    auto addRegistration = answerer->RegisterOnAddStreamHandler(
        [&](const std::shared_ptr<IRtcPeerConnection>& connection, const std::shared_ptr<IMediaStream>& stream) {
            // A call with the wrong connection or stream adds 100, so the expected total of 1
            // checks the arguments as well as the number of calls.
            added += connection == answerer && stream == remote ? 1 : 100;
            return true;
        });

    Outcome offer;
    offerer->CreateOffer(offer.OnDescription(), offer.OnError());
    ASSERT_EQ(offer.successes, 1) << offer.Message();
    Outcome offererLocal;
    SetLocal(offerer, offer.description, &offererLocal);
    ASSERT_EQ(offererLocal.successes, 1) << offererLocal.Message();
    // A local description alone already gives the sockets to the agent, two sections in a single
    // provision, and initializes a builder from them. The build itself has to wait for the other
    // side.
    EXPECT_EQ(offererAgent->provisions, 1);
    EXPECT_EQ(offererAgent->providedSections, 2u);
    EXPECT_EQ(offererAgent->gatheringState, RtcIceGatheringStateType::kComplete);
    ASSERT_EQ(s_.builders->made.size(), 1u);
    EXPECT_FALSE(s_.builders->made[0]->masterSlave);
    EXPECT_EQ(s_.builders->made[0]->calls.back(), "InitializeFromSockets");
    EXPECT_EQ(s_.builders->made[0]->builds, 0) << "the remote description is missing";

    Outcome answererRemote;
    SetRemote(answerer, offer.description, &answererRemote);
    ASSERT_EQ(answererRemote.successes, 1) << answererRemote.Message();
    Outcome answer;
    answerer->CreateAnswer(answer.OnDescription(), answer.OnError());
    ASSERT_EQ(answer.successes, 1) << answer.Message();
    EXPECT_EQ(answer.description->type, RtcSdpType::kAnswer);
    Outcome answererLocal;
    // The answerer got its remote offer first, so here the local answer completes the pair and
    // starts the build. On the offerer it is the remote answer that does so.
    SetLocal(answerer, answer.description, &answererLocal);
    ASSERT_EQ(answererLocal.successes, 1) << answererLocal.Message();
    ASSERT_EQ(s_.builders->made.size(), 2u);
    const auto& answererBuilder = *s_.builders->made[1];
    EXPECT_EQ(answererBuilder.builds, 1);
    // The builder receives local and remote by side, not by offer and answer: for the answerer the
    // remote one is the offer.
    EXPECT_EQ(answererBuilder.remoteSdp->type, RtcSdpType::kOffer);
    EXPECT_EQ(answererBuilder.localSdp->type, RtcSdpType::kAnswer);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(answerer->GetRemoteStreams(), std::vector<std::shared_ptr<IMediaStream>>{remote});
    EXPECT_EQ(answerer->GetNumberOfRemoteStreams(), 1u);

    Outcome offererRemote;
    SetRemote(offerer, answer.description, &offererRemote);
    ASSERT_EQ(offererRemote.successes, 1) << offererRemote.Message();
    const auto& offererBuilder = *s_.builders->made[0];
    EXPECT_EQ(offererBuilder.builds, 1);
    // Once the pair has been evaluated, the stored local description is the very object the
    // builder received. Code that needs the current one should ask the connection and not hold on
    // to what it passed in.
    EXPECT_EQ(offerer->GetLocalDescription(), offererBuilder.localSdp) << "the evaluated local description is kept";
    EXPECT_EQ(offerer->GetLocalDescription()->type, RtcSdpType::kOffer);
    EXPECT_TRUE(HoldsTheLinesOf(offerer->GetRemoteDescription()->sdp, answer.description->sdp))
        << "the answer is never rebuilt";
    EXPECT_EQ(offererBuilder.localStreams.size(), 1u) << "the effective local stream is handed over";

    // Each description is set once.
    Outcome again;
    // The same answer is refused although nothing in it changed: having a stored remote
    // description is enough.
    SetRemote(offerer, answer.description, &again);
    EXPECT_EQ(again.Message(),
              "Remote Description has already be set. It is not currently supported to set it more than once.");
    offerer->Cleanup();
    answerer->Cleanup();
}

// Sets a flag when ended, by disposal or destruction.
class EndFlag final : public disposable::IDisposable {
public:
    explicit EndFlag(std::shared_ptr<bool> ended) : ended_(std::move(ended)) {}
    ~EndFlag() override { Dispose(); }
    // A clone shares the flag, so ending either the original or the clone sets it.
    std::unique_ptr<disposable::IDisposable> Clone() const override { return std::make_unique<EndFlag>(ended_); }
    void Dispose() override { *ended_ = true; }

private:
    const std::shared_ptr<bool> ended_;
};

// What a connection registered with the sections of its descriptions (its socket's user-name binding,
// routes and pipelines) ends at Cleanup, though someone else still holds the descriptions: a peer in
// this process keeps them as its own.
TEST_F(RtcPeerConnectionNegotiationTest, CleanupEndsTheRegistrationsOfItsDescriptionsStillHeldElsewhere) {
    const auto offerer = s_.Create();
    offerer->AddStream(s_.NewStream({1111}));
    const auto answerer = s_.Create();
    Outcome offer;
    offerer->CreateOffer(offer.OnDescription(), offer.OnError());
    ASSERT_EQ(offer.successes, 1) << offer.Message();
    Outcome offererLocal;
    SetLocal(offerer, offer.description, &offererLocal);
    ASSERT_EQ(offererLocal.successes, 1) << offererLocal.Message();
    Outcome answererRemote;
    SetRemote(answerer, offer.description, &answererRemote);
    ASSERT_EQ(answererRemote.successes, 1) << answererRemote.Message();
    Outcome answer;
    answerer->CreateAnswer(answer.OnDescription(), answer.OnError());
    ASSERT_EQ(answer.successes, 1) << answer.Message();
    Outcome answererLocal;
    SetLocal(answerer, answer.description, &answererLocal);
    ASSERT_EQ(answererLocal.successes, 1) << answererLocal.Message();

    std::vector<std::shared_ptr<bool>> ended;
    for (const auto& description : {answerer->GetLocalDescription(), answerer->GetRemoteDescription()}) {
        ASSERT_NE(description, nullptr);
        for (const auto& media : description->sdp->GetSdpMedias()) {
            ended.push_back(std::make_shared<bool>(false));
            // The flags are attached to the sections the answerer itself holds, local and remote,
            // in the same way as a connection's own registrations.
            media->AddDisposableRegistration(std::make_unique<EndFlag>(ended.back()));
        }
    }
    ASSERT_FALSE(ended.empty());
    // Kept past Cleanup, as the offerer keeps them.
    const std::vector<std::shared_ptr<RtcSessionDescription>> held{answerer->GetLocalDescription(),
                                                                   answerer->GetRemoteDescription()};

    // The descriptions in held keep their sections alive across this call. A flag set now
    // therefore comes from Cleanup ending the registration, not from a section being destroyed.
    answerer->Cleanup();
    for (const auto& flag : ended) {
        EXPECT_TRUE(*flag);
    }
    offerer->Cleanup();
}

// Every refusal must arrive as one error callback carrying the name of the operation, with neither
// description stored. The cases run from missing parts, through verification and comparison with
// the sockets' sections, to a closed connection.
TEST_F(RtcPeerConnectionNegotiationTest, DescriptionRefusalsAreReportedOnceAndStoreNothing) {
    // Audio first, video second. The collection for each case is parsed from this text, so it
    // holds 2 sections in that order; adding one more gives the 3 against 2 of the count case.
    const auto twoSections = kSession + Section("sendrecv") + Section("sendrecv", "", "video");
    const struct {
        const char* name;
        bool local;
        std::shared_ptr<RtcSessionDescription> description;
        bool close;
        std::string message;
    } cases[] = {
        {"no description", true, nullptr, false, "Unable to set description since it is null."},
        {"no type", true, std::make_shared<RtcSessionDescription>(), false,
         "Unable to set description since the type is null."},
        {"no sdp", false,
         [] {
             // With the type present, the check for a missing SDP is reached. The case above lacks
             // both and gets the message about the type, so the type is looked at first.
             auto d = std::make_shared<RtcSessionDescription>();
             d->type = RtcSdpType::kOffer;
             return d;
         }(),
         false, "Unable to set description since the SDP is null."},
        {"verifier refuses", false,
         s_.Description(RtcSdpType::kOffer, kSession + "m=audio 9 RTP/AVPF 111\na=sendrecv\n"), false,
         "SDP verification failed: [The following media formats in the media line did not have an rtp map "
         "entry [111]]"},
        {"one section more", true, s_.Description(RtcSdpType::kOffer, twoSections + Section("sendrecv")), false,
         "The number of media sections in the SDP being set [3] doesn't match the number of media sections created "
         "by this peer as an offer/answer [2]"},
        {"video where audio was made", false,
         s_.Description(RtcSdpType::kAnswer,
                        kSession + Section("sendrecv", "", "video") + Section("sendrecv", "", "video")),
         false, "Media type [video] has to match media type in the socket collection [audio], but it didn't."},
        {"closed", true, s_.Description(RtcSdpType::kOffer, twoSections), true,
         "Peer Connection has been closed already."},
    };
    // All cases share s_ but use a new connection and collection, so nothing stored by one case
    // can decide the next.
    for (const auto& c : cases) {
        const auto connection = s_.Create();
        const auto collection = Collection(twoSections, {std::make_shared<FakeSocket>(6000)});
        if (c.close) {
            connection->Close();
        }
        Outcome outcome;
        if (c.local) {
            SetLocal(connection, c.description, &outcome, collection);
        } else {
            // The remote description is checked against the collection a local one brought.
            Outcome unused;
            // This call fails on the null description, yet the collection stays with the
            // connection. In the video case, the first section of the remote answer is then
            // compared with the collection's first, which is audio.
            connection->SetLocalDescription(nullptr, unused.OnSuccess(), unused.OnError(), collection);
            SetRemote(connection, c.description, &outcome);
        }
        EXPECT_EQ(outcome.successes, 0) << c.name;
        ASSERT_EQ(outcome.errors, 1) << c.name;
        EXPECT_EQ(outcome.error->message, c.message) << c.name;
        EXPECT_EQ(outcome.error->name, c.local ? "Set Local Description Failure" : "Set Remote Description Failure")
            << c.name;
        EXPECT_EQ(outcome.error->errorType, PeerConnectionErrorType::kOperationError) << c.name;
        EXPECT_EQ(connection->GetLocalDescription(), nullptr) << c.name;
        EXPECT_EQ(connection->GetRemoteDescription(), nullptr) << c.name;
    }
}

// A description is kept only once every step that can fail has passed, so the caller can try again.
TEST_F(RtcPeerConnectionNegotiationTest, FailedStepsLeaveNothingStoredAndTheRetryWorks) {
    // One connection goes through the whole series: agent refusal, bad answer, failed build,
    // throwing build, success. Each later step works only if the failure before it left the
    // connection usable.
    const auto connection = s_.Create();
    const auto local = s_.Description(RtcSdpType::kOffer, kSession + Section("sendonly"));

    s_.iceAgent->acceptSockets = false;
    Outcome refused;
    SetLocal(connection, local, &refused);
    EXPECT_EQ(refused.Message(), "Unable to initialize Ice Agent.");
    EXPECT_EQ(refused.successes, 0);
    EXPECT_EQ(connection->GetLocalDescription(), nullptr);

    s_.iceAgent->acceptSockets = true;
    Outcome accepted;
    SetLocal(connection, local, &accepted);
    ASSERT_EQ(accepted.successes, 1) << accepted.Message();
    // Until a remote description arrives, the connection holds the caller's own object, so the
    // pointers are equal. The same comparison after each failed answer shows that no evaluated
    // replacement was left behind.
    EXPECT_EQ(connection->GetLocalDescription(), local);

    // An answer the evaluator refuses is not kept, and the local description is what it was.
    Outcome badAnswer;
    // Sendonly against sendonly clashes, so this fails in evaluation, before any build is tried.
    SetRemote(connection, s_.Description(RtcSdpType::kAnswer, kSession + Section("sendonly")), &badAnswer);
    EXPECT_EQ(badAnswer.Message(), "Failed to evaluate both offer and answer SDPs");
    EXPECT_EQ(connection->GetRemoteDescription(), nullptr);
    EXPECT_EQ(connection->GetLocalDescription(), local);

    // A build that fails is not kept either; the next try gets a new builder.
    s_.builders->made.back()->buildResult = false;
    // Recvonly fits the sendonly offer, so evaluation passes and the failure can come from the
    // build alone. The same answer object is used again for the later tries.
    const auto answer = s_.Description(RtcSdpType::kAnswer, kSession + Section("recvonly"));
    Outcome failedBuild;
    SetRemote(connection, answer, &failedBuild);
    EXPECT_EQ(failedBuild.Message(), "Error setting up streams from remote sdp");
    EXPECT_EQ(connection->GetRemoteDescription(), nullptr);
    EXPECT_EQ(connection->GetLocalDescription(), local);

    // A build that throws on a failed check is reported through the error callback the same way.
    s_.builders->made.back()->buildThrows = true;
    // The flag was set on the newest builder before this try, which works only if the failed build
    // has already been followed by its replacement in made.
    Outcome thrownBuild;
    SetRemote(connection, answer, &thrownBuild);
    EXPECT_EQ(thrownBuild.Message(), "Unable to build the media stream: a failed check");
    EXPECT_EQ(thrownBuild.successes, 0);
    EXPECT_EQ(connection->GetRemoteDescription(), nullptr);
    EXPECT_EQ(connection->GetLocalDescription(), local);

    Outcome good;
    SetRemote(connection, answer, &good);
    ASSERT_EQ(good.successes, 1) << good.Message();
    // The count belongs to the newest builder alone, so 1 means that the successful try was built
    // on a builder of its own.
    EXPECT_EQ(s_.builders->made.back()->builds, 1);
    EXPECT_TRUE(HoldsTheLinesOf(connection->GetRemoteDescription()->sdp, answer->sdp));
}

// The side that acts as the offer is picked from the two types. An answer paired with a pranswer
// contains no offer and is refused, while with two offers the local one takes the part of the
// offer.
TEST_F(RtcPeerConnectionNegotiationTest, TheDescriptionTypesDecideWhichSideIsTheOffer) {
    const struct {
        const char* name;
        RtcSdpType local;
        RtcSdpType remote;
        // Empty when the pair is expected to be accepted.
        std::string refusal;
    } cases[] = {
        {"local answer, remote pranswer", RtcSdpType::kAnswer, RtcSdpType::kPranswer,
         "We should have one offer and one answer from our SDPs, but our local has type [answer] and our remote has "
         "type [pranswer]"},
        {"local offer, remote answer", RtcSdpType::kOffer, RtcSdpType::kAnswer, ""},
        {"local answer, remote offer", RtcSdpType::kAnswer, RtcSdpType::kOffer, ""},
        {"two offers: the local one offers", RtcSdpType::kOffer, RtcSdpType::kOffer, ""},
    };
    for (const auto& c : cases) {
        PeerConnectionServices s;
        const auto connection = s.Create();
        // Only a sendonly offer with a recvonly answer is acceptable, so the order shows.
        const bool localOffers = c.local == RtcSdpType::kOffer;
        // Take the case of two offers: the local text is sendonly and the remote recvonly. Success
        // shows that the local one was evaluated as the offer, since with the parts swapped the
        // offer would be recvonly and the pair refused.
        Outcome local;
        connection->SetLocalDescription(
            s.Description(c.local, kSession + Section(localOffers ? "sendonly" : "recvonly")), local.OnSuccess(),
            local.OnError());
        ASSERT_EQ(local.successes, 1) << c.name << local.Message();
        Outcome remote;
        connection->SetRemoteDescription(
            s.Description(c.remote, kSession + Section(localOffers ? "recvonly" : "sendonly")), remote.OnSuccess(),
            remote.OnError());
        if (c.refusal.empty()) {
            EXPECT_EQ(remote.successes, 1) << c.name << ": " << remote.Message();
            // Evaluation must leave the types as they were given, even for the remote offer that
            // was treated as an answer.
            EXPECT_EQ(connection->GetLocalDescription()->type, c.local) << c.name;
            EXPECT_EQ(connection->GetRemoteDescription()->type, c.remote) << c.name;
        } else {
            EXPECT_EQ(remote.Message(), c.refusal) << c.name;
        }
    }
}

// Three live sections on two sockets: sending is ready with the third pipeline, receiving with the
// second socket, and nothing is raised twice; a master/slave connection raises on every call.
TEST_F(RtcPeerConnectionNegotiationTest, ReadinessEventsCountPipelinesAndSockets) {
    // The same calls run twice, and the session attribute added below is what makes the second
    // pass a master/slave connection.
    for (const bool masterSlave : {false, true}) {
        PeerConnectionServices s;
        const auto connection = s.Create();
        const std::string attribute = masterSlave ? "a=x-master-slave:7 1111 2222\n" : "";
        // Stored once and used for both the collection and the local description, because calling
        // Section again would give other SSRCs.
        const auto sections = Section("sendonly") + Section("sendonly") + Section("sendonly") + Section("inactive");
        // The second and third sections sit on two socket objects with the same port, 6002. The
        // inactive section is left out together with port 6004, so ports 6000 and 6002 remain,
        // which makes two sockets when counted by id.
        const auto collection = Collection(kSession + attribute + sections,
                                           {std::make_shared<FakeSocket>(6000), std::make_shared<FakeSocket>(6002),
                                            std::make_shared<FakeSocket>(6002), std::make_shared<FakeSocket>(6004)});
        std::vector<std::string> events;
        std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
        registrations.push_back(connection->RegisterReadyToSendRtpPacketsEventHandler([&] {
            events.push_back("send-rtp");
            return true;
        }));
        registrations.push_back(connection->RegisterReadyToReceiveRtpPacketsEventHandler([&] {
            events.push_back("receive-rtp");
            return true;
        }));
        registrations.push_back(
            connection->RegisterReadyToReceiveRtcpPacketsEventHandler([&](const network::SocketId& id) {
                events.push_back("receive-rtcp:" + std::to_string(id.GetPort().GetValue()));
                return true;
            }));
        Outcome local;
        connection->SetLocalDescription(s.Description(RtcSdpType::kOffer, kSession + attribute + sections),
                                        local.OnSuccess(), local.OnError(), collection);
        ASSERT_EQ(local.successes, 1) << local.Message();
        Outcome remote;
        connection->SetRemoteDescription(
            s.Description(RtcSdpType::kAnswer, kSession + attribute + Section("recvonly") + Section("recvonly") +
                                                   Section("recvonly") + Section("inactive")),
            remote.OnSuccess(), remote.OnError());
        ASSERT_EQ(remote.successes, 1) << remote.Message();
        ASSERT_EQ(s.builders->made.size(), 1u);
        auto& builder = *s.builders->made[0];
        EXPECT_EQ(builder.masterSlave, masterSlave);
        EXPECT_EQ(builder.collection->mediaAndSockets.size(), 3u) << "the inactive section is left out";

        // The bar marks the end of each call, so the list shows which call raised the event. On
        // the plain connection calls one and two are silent, the third raises "send-rtp" for the
        // three live sections, and the fourth is silent again.
        for (int i = 0; i < 4; ++i) {
            builder.pipelineInitialized();
            events.push_back("|");
        }
        // There are no bars here, so the list shows how often the event was raised but not by
        // which call: once on the plain connection, three times for master/slave.
        for (int i = 0; i < 3; ++i) {
            builder.readyToReceiveRtp();
        }
        // The RTCP event carries the id of the socket concerned, so a listener can tell the ports
        // apart; the handler above records that port.
        builder.readyToReceiveRtcp(network::SocketId(network::ProtocolType::kUdp, network::Port(6002)));
        if (masterSlave) {
            EXPECT_EQ(events,
                      (std::vector<std::string>{"send-rtp", "|", "send-rtp", "|", "send-rtp", "|", "send-rtp", "|",
                                                "receive-rtp", "receive-rtp", "receive-rtp", "receive-rtcp:6002"}));
        } else {
            EXPECT_EQ(events,
                      (std::vector<std::string>{"|", "|", "send-rtp", "|", "|", "receive-rtp", "receive-rtcp:6002"}));
        }

        // The master/slave pass is the telling one here. There another call would raise "send-rtp"
        // again, so an unchanged list shows that clearing the registrations detached the handler.
        const auto callback = builder.pipelineInitialized;
        const auto before = events.size();
        registrations.clear();
        std::weak_ptr<RtcPeerConnection> weak = connection;
        (void)weak;
        callback();
        EXPECT_EQ(events.size(), before);
    }
}

// The builder gives no send pipeline to a receive-only section, so sending is ready once every other
// section has reported: with a sendrecv and a recvonly section, at the first call.
TEST_F(RtcPeerConnectionNegotiationTest, AReceiveOnlySectionIsNotAwaitedBeforeSending) {
    const auto connection = s_.Create();
    int sendReady = 0;
    const auto registration = connection->RegisterReadyToSendRtpPacketsEventHandler([&] {
        ++sendReady;
        return true;
    });
    // Two sections of which one is recvonly leave one sender to wait for, so the threshold is 1
    // and not 2.
    const auto sections = Section("sendrecv") + Section("recvonly");
    Outcome local;
    connection->SetLocalDescription(
        s_.Description(RtcSdpType::kOffer, kSession + sections), local.OnSuccess(), local.OnError(),
        Collection(kSession + sections, {std::make_shared<FakeSocket>(6000), std::make_shared<FakeSocket>(6002)}));
    ASSERT_EQ(local.successes, 1) << local.Message();
    Outcome remote;
    // The answer mirrors the offer: sendrecv stays sendrecv, and the local recvonly is met by a
    // remote sendonly.
    connection->SetRemoteDescription(
        s_.Description(RtcSdpType::kAnswer, kSession + Section("sendrecv") + Section("sendonly")), remote.OnSuccess(),
        remote.OnError());
    ASSERT_EQ(remote.successes, 1) << remote.Message();
    auto& builder = *s_.builders->made.at(0);
    // The recvonly section still reaches the builder, unlike an inactive one. It is left out only
    // when counting what sending waits for.
    ASSERT_EQ(builder.collection->mediaAndSockets.size(), 2u);
    builder.pipelineInitialized();
    EXPECT_EQ(sendReady, 1);
    // A call beyond the threshold must not raise the event again.
    builder.pipelineInitialized();
    EXPECT_EQ(sendReady, 1) << "raised once";
}

TEST_F(RtcPeerConnectionNegotiationTest, ReadinessCallbackAfterTheConnectionIsGoneDoesNothing) {
    // Declared outside the block, so that it outlives the test's pointer to the connection.
    std::function<void()> callback;
    {
        auto connection = s_.Create();
        Outcome local;
        connection->SetLocalDescription(s_.Description(RtcSdpType::kOffer, kSession + Section("sendonly")),
                                        local.OnSuccess(), local.OnError());
        Outcome remote;
        connection->SetRemoteDescription(s_.Description(RtcSdpType::kAnswer, kSession + Section("recvonly")),
                                         remote.OnSuccess(), remote.OnError());
        ASSERT_EQ(remote.successes, 1) << remote.Message();
        // Copied out of the builder, which s_.builders still lists after the block ends.
        callback = s_.builders->made.at(0)->readyToReceiveRtp;
    }
    // Nothing is expected afterwards; returning normally is the check. The callback must cope with
    // a connection that no longer exists, since a builder may fire late.
    callback();
}

TEST_F(RtcPeerConnectionNegotiationTest, RemoteStreamWithoutTracksIsKeptButNotAnnounced) {
    const auto connection = s_.Create();
    // Made without any ids, so the stream has no tracks.
    const auto empty = s_.NewStream();
    s_.builders->configure = [&](FakeMediaStreamBuilder& builder) { builder.remoteStream = empty; };
    int added = 0;
    auto registration = connection->RegisterOnAddStreamHandler(
        [&](const std::shared_ptr<IRtcPeerConnection>&, const std::shared_ptr<IMediaStream>&) {
            ++added;
            return true;
        });
    Outcome local;
    connection->SetLocalDescription(s_.Description(RtcSdpType::kOffer, kSession + Section("sendonly")),
                                    local.OnSuccess(), local.OnError());
    Outcome remote;
    connection->SetRemoteDescription(s_.Description(RtcSdpType::kAnswer, kSession + Section("recvonly")),
                                     remote.OnSuccess(), remote.OnError());
    ASSERT_EQ(remote.successes, 1) << remote.Message();
    EXPECT_EQ(added, 0);
    // The lookup by id proves that the stream was stored, so the missing event is due to its
    // having no tracks and not to the stream being lost.
    EXPECT_EQ(connection->GetStreamById(empty->GetId()), empty);
}

TEST_F(RtcPeerConnectionNegotiationTest, IpAddressRulesChooseTheFilter) {
    const struct {
        const char* name;
        std::string rules;
        bool allowsOther;
    } cases[] = {
        {"none", "", true},
        {"allow in capitals", "a=x-ip-address-rules:ALLOW 192.0.2.7\n", false},
        {"other command", "a=x-ip-address-rules:deny 192.0.2.7\n", true},
        {"two addresses", "a=x-ip-address-rules:allow 192.0.2.7;192.0.2.8\n", false},
    };
    for (const auto& c : cases) {
        PeerConnectionServices s;
        const auto connection = s.Create();
        const auto description = s.Description(RtcSdpType::kOffer, kSession + c.rules + Section("sendonly"));
        ASSERT_NE(description->sdp, nullptr) << c.name;
        Outcome local;
        connection->SetLocalDescription(description, local.OnSuccess(), local.OnError());
        ASSERT_EQ(local.successes, 1) << c.name << local.Message();
        const auto& filter = s.iceAgent->lastFilter;
        // The agent gets a filter even when the description has no rules, so the code behind it
        // need not handle a missing one.
        ASSERT_NE(filter, nullptr);
        EXPECT_TRUE(filter->IsIpAddressAllowed(
            std::make_shared<network::IpAddress>(boost::asio::ip::make_address("192.0.2.7"))))
            << c.name;
        EXPECT_EQ(filter->IsIpAddressAllowed(
                      std::make_shared<network::IpAddress>(boost::asio::ip::make_address("192.0.2.9"))),
                  c.allowsOther)
            << c.name;
    }
}

// Finds out indirectly whether the connection bound its user name: a second decorator is added
// under the same name and the debug assertions are counted. The name may stand in the section,
// where Section makes "audiosendonly", or at session level.
TEST_F(RtcPeerConnectionNegotiationTest, TheLocalUserNameIsRoutedOnTheSharedPortOnlyWhenThereIsOne) {
    // Written out by hand because Section always adds an ICE user name and password, and two of
    // the cases need a section without them.
    const std::string masterSection = "m=audio 9 RTP/AVPF 111\na=rtpmap:111 opus/48000/2\na=sendonly\n";
    const struct {
        const char* name;
        std::string description;
        std::string username;  // empty: the description names none
        bool handed;           // the sockets come with the description, from another connection
    } cases[] = {
        {"section user name", kSession + Section("sendonly"), "audiosendonly", false},
        {"session user name",
         kSession + "a=ice-ufrag:sessionname\na=ice-pwd:passwordpasswordpassword\n" + masterSection, "sessionname",
         false},
        // A master/slave group's master: no ICE, DTLS or candidates of its own.
        {"no ICE at all", kSession + "a=x-master-slave:7 1111 2222\n" + masterSection, "", false},
        // A group's slave on its umbrella's socket: the umbrella's decorator, bound under the same
        // user name, is the one its socket is read through.
        {"sockets handed in", kSession + Section("sendonly"), "audiosendonly", true},
    };
    for (const auto& c : cases) {
        PeerConnectionServices s;
        const auto connection = s.Create();
        Outcome local;
        {
            tavrin::test::ExpectedDebugAssertions assertions;
            const auto description = s.Description(RtcSdpType::kOffer, c.description);
            if (c.handed) {
                // The collection is parsed from the same text as the description, so section count
                // and media types match and the call gets past those checks.
                connection->SetLocalDescription(description, local.OnSuccess(), local.OnError(),
                                                Collection(c.description, {std::make_shared<FakeSocket>(6000)}));
            } else {
                connection->SetLocalDescription(description, local.OnSuccess(), local.OnError());
            }
            // Drained while the assertions are still being counted, so that one raised by queued
            // work is included. Setting the description must raise none, even when there is no
            // user name to bind.
            s.shared.socket->dispatcher.RunAll();
            EXPECT_EQ(assertions.Count(), 0u) << c.name;
        }
        ASSERT_EQ(local.successes, 1) << c.name << local.Message();
        // Without a user name there is nothing to probe for; the case ends with the successful
        // call and its clean count.
        if (c.username.empty()) {
            continue;
        }
        // A second decorator under the name is refused when the connection took it, taken when not.
        tavrin::test::ExpectedDebugAssertions refused;
        const auto other = s.shared.proxy->CreateSharedSocketDecorator();
        const auto second = s.shared.demultiplexer->AddSocket(c.username, other);
        // One assertion means that the name was already taken on the shared port. With sockets
        // handed in the count is 0, since the connection left the name free there.
        EXPECT_EQ(refused.Count(), c.handed ? 0u : 1u) << c.name;
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
