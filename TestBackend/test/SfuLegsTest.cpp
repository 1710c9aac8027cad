/*
 * Checks that media published on one WebRTC connection reaches subscribers on others through
 * forwarding legs: an upload leg that receives, and download legs that send what it got. Three
 * tests run an external aiortc client against a backend, in this process or as a separate program,
 * and judge by the lines the client prints and the events the legs log. Two more call SfuLegs
 * directly, with peers of our own stack at both ends, and compare packets. The order there is
 * offer, answer, ready event, then media, with the upload leg set up before its downloads. Events
 * and packets come in through callbacks, so whatever they fill is guarded by a mutex.
 */
#include "ConnectionSteps.h"
#include "LegFactories.h"
#include "SfuLegs.h"
#include "TestBackend.h"

#include "Common/Disposable/IDisposable.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/WaitUntil.h"
#include "Peer/CommonObjectFactory.h"
#include "Pipeline/PayloadBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "Protocol/Sdp/SdpObjectFactory.h"
#include "Protocol/Sdp/SdpReader.h"
#include "Protocol/Sdp/SdpWriter.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IRtcPeerConnectionBuilder.h"
#include "Webrtc/IRtcPeerConnectionBuilderFactory.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/MediaStreamFactory.h"
#include "Webrtc/RtcSdpType.h"
#include "Webrtc/RtcSocketOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavrin {
namespace testbackend {
namespace {

using namespace std::chrono_literals;
using tavrin::test::ExternalProcess;
// Bounds each single wait on our own connections, not a whole test; the external processes get
// longer limits of their own.
constexpr auto kTimeout = 20s;

// The leg events, as the program prints them.
class EventLog {
public:
    void Add(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    }
    // Both parts must match within one line. Callers end the prefix with a space after the
    // stream's name, so "LEG stream-1 " does not match a line of stream-10.
    bool Has(const std::string& prefix, const std::string& part) const {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& line : lines_) {
            // Searching backwards from position 0 can only match at the very start, which makes
            // this a starts-with test.
            if (line.rfind(prefix, 0) == 0 && line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // A copy made under the lock, so a failure message can be built while the legs go on logging.
    std::string Text() const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string text;
        for (const auto& line : lines_) {
            text += line + "\n";
        }
        return text;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// The first line that starts with the prefix, or empty.
std::string Line(const std::string& output, const std::string& prefix) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) == 0) {
            return line;
        }
    }
    return "";
}

// The number after `key` in the output, or -1.
double Figure(const std::string& output, const std::string& key) {
    // With "FRAMES 1 matched=42 worst_psnr=31.5" and the key "matched=", the stream starts at "42
    // worst..." and reading stops at the space, giving 42. A missing key gives -1, and a key
    // without a number behind it gives at most 0, so both fail the thresholds of 1, 25 and 30 used
    // below.
    const auto at = output.find(key);
    if (at == std::string::npos) {
        return -1;
    }
    std::istringstream value(output.substr(at + key.size()));
    double figure = -1;
    value >> figure;
    return figure;
}

struct SfuBackend {
    // The callbacks keep `this`, so the object has to stay where it was built; the mutex inside
    // the log already rules out copying and moving it.
    SfuBackend() {
        TestBackend::Options options;
        options.makeLegs = [this](const std::string&) {
            // The legs' lines go to the same log as the backend's own events, so a failure message
            // shows both in the order they happened.
            return std::make_shared<SfuLegs>([this](const std::string& line) { log.Add(line); });
        };
        options.onEvent = [this](const std::string& line) { log.Add(line); };
        backend = std::make_unique<TestBackend>(std::move(options));
    }

    // Declared before the backend and therefore destroyed after it: the backend's callbacks write
    // here for as long as it exists.
    EventLog log;
    std::unique_ptr<TestBackend> backend;
};

// python3-aiortc publishes numbered frames through the legs to two more aiortc peers, which decode
// them; each decoded frame must be the source frame of its number, and the subscribers' key-frame
// requests must reach the publisher.
TEST(SfuLegsTest, AiortcPublishesThroughTheLegsToTwoAiortcSubscribersThatDecodeTheSourceFrames) {
    // Both download legs send the publisher's SSRC, and the send path's statistics in this one process
    // refuse the second leg's series under that SSRC, which costs only those series.
    const tavrin::test::ExpectedDebugAssertions sharedStatistics;
    SfuBackend sfu;
    tavrin::test::ScratchDirectory scratch("sfu-client");
    const auto& backend = *sfu.backend;
    // Run returns once the client is done, so this test takes no part while media flows and judges
    // the results afterwards. The script's name is relative and is looked up from the client's
    // working directory.
    const auto result = ExternalProcess::Run(
        {"/usr/bin/python3", "sfu_client.py", "media", backend.GetWebSocketUri(), backend.GetCaBundle(),
         TAVRIN_BACKEND_PROTO_DIR, scratch.GetPath(), backend.GetApplicationId(), backend.GetSecret()},
        "", std::chrono::seconds(90));
    const auto& output = result.output;
    // A snapshot for the failure messages. The checks on the legs further down ask the live log
    // instead, so they also see lines added after the client ended.
    const auto log = sfu.log.Text();
    EXPECT_EQ(result.exitCode, 0) << output << result.errors << log;
    for (const char* line :
         {"UPLOAD ok stream-1", "UPLOAD_ANSWER ok same=True", "UPLOAD_STATE connected", "DOWNLOAD 1 ok stream-2",
          "DOWNLOAD_ANSWER 1 ok same=True", "DOWNLOAD 2 ok stream-3", "DOWNLOAD_ANSWER 2 ok same=True",
          "DOWNLOAD_STATE 1 connected", "DOWNLOAD_STATE 2 connected", "DESTROY ok", "PUSHED 1 True ended",
          "PUSHED 2 True ended"}) {
        // The newline makes the text end there, so "DOWNLOAD 1 ok stream-2" is not satisfied by a
        // line naming stream-20.
        EXPECT_NE(output.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << output;
    }
    for (const std::string subscriber : {"1", "2"}) {
        // If the subscriber printed no such line, `frames` is empty, both figures become -1 and
        // both checks fail.
        const auto frames = Line(output, "FRAMES " + subscriber + " ");
        EXPECT_GE(Figure(frames, "matched="), 30) << output << log;
        // The worst of the frames counts, not an average, so a single badly decoded or wrongly
        // numbered picture is enough to fail.
        EXPECT_GE(Figure(frames, "worst_psnr="), 25) << output;
    }
    EXPECT_GE(Figure(output, "KEYFRAME_REQUESTS_AT_PUBLISHER "), 1) << output << log;

    EXPECT_TRUE(sfu.log.Has("LEG stream-1 ", "DTLS connected, receiving")) << log;
    // The client's expected lines above fix these names: the upload is stream-1, and the downloads
    // are stream-2 and stream-3 in the order they were created.
    for (const std::string download : {"stream-2", "stream-3"}) {
        EXPECT_TRUE(sfu.log.Has("LEG " + download + " ", "DTLS connected, sending")) << log;
        EXPECT_TRUE(sfu.log.Has("LEG " + download + " ", "PACKETS_FORWARDED 1")) << log;
        // Destroying the upload ended the downloads' legs too.
        EXPECT_TRUE(sfu.log.Has("LEG " + download + " ", "RELEASED after ")) << log;
    }
    EXPECT_TRUE(sfu.log.Has("LEG stream-1 ", "RELEASED")) << log;
    // Equal counts mean that each assertion caught was the tolerated one. Any other kind raises
    // only the left side and fails the test, while none at all gives 0 on both sides and passes.
    EXPECT_EQ(sharedStatistics.Count(), sharedStatistics.CountContaining("Unable to add time series"));
}

// The program forwards as the in-process backend does, with a line per leg event on its output.
// The words of a line.
std::vector<std::string> Words(const std::string& line) {
    // Splits at any run of white space. An empty line gives no words, which is how a line that
    // never came shows up in the size checks of the channel test.
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

std::string ChannelToken(const TestBackend& backend, const std::string& sessionId, const std::string& origin,
                         const std::string& requiredTag) {
    // Builds a streaming token for one session, valid for five minutes. The origin is empty for
    // publishing and names the watched stream for viewing; the required tag binds the token to a
    // channel, by id or by alias.
    TokenClaims claims;
    claims.type = "stream";
    claims.sessionId = sessionId;
    claims.originStreamId = origin;
    claims.requiredTag = requiredTag;
    claims.capabilities = {"streaming"};
    // The claim is counted in milliseconds since the system clock's epoch, so the cast has to come
    // before count(): the clock's own tick differs between platforms.
    claims.expires = std::chrono::duration_cast<std::chrono::milliseconds>(
                         (std::chrono::system_clock::now() + std::chrono::minutes(5)).time_since_epoch())
                         .count();
    return backend.MintToken(claims);
}

// A channel's presenter publishes aiortc's numbered frames with a token bound to the channel's id, and
// a viewer who joined the channel by its alias decodes them through the legs with a token bound to
// that alias; tokens of another channel are refused at both ends. When the backend ends the stream the
// viewer is told, and under the knob the presenter's member loses it.
TEST(SfuLegsTest, AChannelsPresenterReachesItsViewerThroughTheLegsUntilTheBackendEndsTheStream) {
    SfuBackend sfu;
    tavrin::test::ScratchDirectory scratch("sfu-channel");
    auto& backend = *sfu.backend;
    RoomKnobs knobs;
    // The last checks, that the viewer sees no stream left and that no member of the room holds
    // one, depend on this knob.
    knobs.withdrawEndedStreams = true;
    backend.SetRoomKnobs(knobs);
    // Started without waiting for its end, unlike in the test above: the client needs tokens for
    // ids that exist only once it has created its sessions, and the test has to end the stream
    // while it runs.
    ExternalProcess client({"/usr/bin/python3", "sfu_client.py", "channel", backend.GetWebSocketUri(),
                            backend.GetCaBundle(), TAVRIN_BACKEND_PROTO_DIR, scratch.GetPath(),
                            backend.GetApplicationId(), backend.GetSecret()});
    std::string output;
    // Polls the client's output until the line appears and returns its words. `output` keeps the
    // last text read, which the failure messages then show.
    const auto waitFor = [&](const std::string& prefix) {
        std::string line;
        tavrin::test::WaitUntil(
            [&] {
                output = client.ReadOutput();
                line = Line(output, prefix);
                // A FAILED anywhere ends the wait as well, so a broken client is reported at once
                // and not after 60 seconds. The line is then usually empty, and the size check
                // after the call fails.
                return !line.empty() || output.find("FAILED") != std::string::npos;
            },
            std::chrono::seconds(60));
        return Words(line);
    };
    const auto presenter = waitFor("PRESENTER ");
    ASSERT_EQ(presenter.size(), 3u) << output;
    // Word 1 is the presenter's session and word 2 the channel's id, which later also finds the
    // room. The origin is empty because this token is for publishing.
    client.WriteInput(ChannelToken(backend, presenter[1], "", "channelId:" + presenter[2]) + "\n");
    const auto viewer = waitFor("VIEWER ");
    ASSERT_EQ(viewer.size(), 3u) << output << sfu.log.Text();
    // Two tokens for the same session and stream, differing only in the alias. The one for "other"
    // has to end in FOREIGN_DOWNLOAD unauthorized, the one for "news" in a working download, so
    // the tag alone decides.
    client.WriteInput(ChannelToken(backend, viewer[1], viewer[2], "channelAlias:other") + "\n");
    client.WriteInput(ChannelToken(backend, viewer[1], viewer[2], "channelAlias:news") + "\n");
    // Holds the test back until the client reports that it has watched; ending the stream earlier
    // would cut off the frames counted below.
    ASSERT_EQ(waitFor("WATCHED").size(), 1u) << output << sfu.log.Text();

    EXPECT_TRUE(backend.EndStream(viewer[2], "maintenance"));
    // Ending succeeds once; the second call finds nothing left to end and has to say so.
    EXPECT_FALSE(backend.EndStream(viewer[2], "maintenance"));
    EXPECT_EQ(client.Wait(std::chrono::seconds(30)), 0) << client.ReadOutput();
    // Read again because the text kept from the last wait stops at WATCHED, while the lines about
    // the ended stream come after it.
    output = client.ReadOutput();
    for (const char* line : {"CREATE ok", "FOREIGN_UPLOAD unauthorized", "UPLOAD ok", "UPLOAD_ANSWER ok same=True",
                             "UPLOAD_STATE connected", "PRESENTER_JOIN ok", "VIEWER_JOIN ok presenters=1 same=True",
                             "FOREIGN_DOWNLOAD unauthorized", "DOWNLOAD 1 ok ", "DOWNLOAD_STATE 1 connected",
                             "VIEWER_ENDED True maintenance", "VIEWER_SAW 2 True streams=0"}) {
        // No newline is added here, unlike in the first test: "DOWNLOAD 1 ok " and "UPLOAD ok" may
        // be followed by a stream's name that the test does not know beforehand.
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    }
    const auto frames = Line(output, "FRAMES 1 ");
    EXPECT_GE(Figure(frames, "matched="), 30) << output << sfu.log.Text();
    EXPECT_GE(Figure(frames, "worst_psnr="), 25) << output;
    // Asked after the client has exited, so the room and its type are expected to outlast the
    // client's process.
    const auto room = backend.InspectRoom(presenter[2]);
    ASSERT_TRUE(room);
    EXPECT_EQ(room->room().type(), roomapi::Channel);
    for (const auto& member : room->members()) {
        EXPECT_EQ(member.streams_size(), 0) << member.screenname();
    }
    // viewer[2] is the stream the viewer watched, so this is the presenter's upload leg, let go
    // after EndStream.
    EXPECT_TRUE(sfu.log.Has("LEG " + viewer[2] + " ", "RELEASED")) << sfu.log.Text();
}

TEST(SfuLegsTest, TheProgramForwardsAndPrintsALinePerLegEvent) {
    ExternalProcess program({TAVRIN_TEST_BACKEND_PROGRAM});
    // The program needs time to start and prints its settings itself, so nothing can be read from
    // it before this line is there.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return Line(program.ReadOutput(), "APPLICATION ") != ""; },
                                        std::chrono::seconds(30)))
        << program.ReadOutput();
    // Cuts the key and the space after it from a line of settings: for WEBSOCKET_URI, 13
    // characters long, the value starts at 14. The line must already be printed, since substr
    // throws std::out_of_range on the empty string that stands for a missing one.
    const auto value = [&](const std::string& key) {
        return Line(program.ReadOutput(), key + " ").substr(key.size() + 1);
    };
    // The APPLICATION line gives the path of a file, not the credentials; the id and the secret
    // are read from that file.
    std::ifstream file(value("APPLICATION"));
    std::string applicationId;
    std::string secret;
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("applicationId=", 0) == 0) {
            // 14 is the length of "applicationId=", as 7 is that of "secret=" below. Change the
            // numbers together with the keys.
            applicationId = line.substr(14);
        } else if (line.rfind("secret=", 0) == 0) {
            secret = line.substr(7);
        }
    }
    tavrin::test::ScratchDirectory scratch("sfu-program");
    const auto client =
        ExternalProcess::Run({"/usr/bin/python3", "sfu_client.py", "media", value("WEBSOCKET_URI"), value("CA_BUNDLE"),
                              TAVRIN_BACKEND_PROTO_DIR, scratch.GetPath(), applicationId, secret},
                             "", std::chrono::seconds(90));
    EXPECT_EQ(client.exitCode, 0) << client.output << client.errors;
    EXPECT_GE(Figure(Line(client.output, "FRAMES 2 "), "matched="), 30) << client.output;
    // The end of its input is the program's signal to stop. It has to exit with 0 by itself, which
    // also gives it the chance to release its legs and print so.
    program.CloseInput();
    EXPECT_EQ(program.Wait(std::chrono::seconds(20)), 0);
    // Taken after the exit, so that the RELEASED lines written while stopping are included.
    const auto output = program.ReadOutput();
    for (const char* line :
         {"LEG stream-1 UPLOAD connection ", "LEG stream-1 ICE ", "LEG stream-1 DTLS connected, receiving",
          "LEG stream-2 DOWNLOAD from stream-1 connection ", "LEG stream-2 DTLS connected, sending",
          "LEG stream-3 PACKETS_FORWARDED 1", "LEG stream-1 RELEASED", "LEG stream-3 RELEASED after "}) {
        // Each text has to begin a line, but more may follow it, such as a connection's id or the
        // details of a release.
        EXPECT_NE(Line(output, line), "") << line << "\n" << output;
    }
    // Connected ICE names the leg's candidates and its client's, as the descriptions gave them.
    for (const char* leg : {"stream-1", "stream-2"}) {
        // Matches a line such as "LEG stream-1 ICE connected candidates a:5000 (ours) <-> b:5001
        // (client's)". The class leaves out the question mark, so an address printed with one does
        // not count as known.
        const std::regex pair(std::string("LEG ") + leg +
                              " ICE (connected|completed) candidates [^ ?]+:[0-9]+ \\(ours\\) <-> [^ ?]+:[0-9]+ "
                              "\\(client's\\)\n");
        EXPECT_TRUE(std::regex_search(output, pair)) << leg << "\n" << output;
    }
    // A sending leg names the pair ICE keeps alive, as its connection's statistics give it.
    const std::regex checked("LEG stream-2 ICE pair [^ ?]+:[0-9]+ <-> [^ ?]+:[0-9]+\n");
    EXPECT_TRUE(std::regex_search(output, checked)) << output;
    // The secret must not show up in what the program prints. An empty secret would be found at
    // position 0, so the check also fails if the file held none.
    EXPECT_EQ(output.find(secret), std::string::npos);
}

constexpr uint32_t kAudioSsrc = 1111;
// Has to equal the a=ssrc number of the video section in kSentMedia: the packets and sender
// reports are sent under it, and the report and key-frame checks compare with it.
constexpr uint32_t kVideoSsrc = 2222;
// VP8 as our descriptions number it.
constexpr uint8_t kVideoPayloadType = 100;

// What the client's publishing connection sends: opus and VP8, one source each.
const char* const kSentMedia =
    "v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nt=0 0\n"
    "m=audio 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=rtpmap:111 opus/48000/2\na=sendonly\n"
    "a=ssrc:1111 cname:client\n"
    "m=video 9 UDP/TLS/RTP/SAVPF 100\nc=IN IP4 0.0.0.0\na=rtpmap:100 VP8/90000\na=rtcp-fb:100 nack pli\n"
    "a=sendonly\na=ssrc:2222 cname:client\n";

// The packets one subscription receives: their sequence numbers and time stamps.
class Received {
public:
    explicit Received(const std::shared_ptr<webrtc::IStream>& stream)
        : subscription_(stream->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none)) {
        // The handler holds its own reference to the state, not to this object, so a call still
        // running while the object is destroyed finds the mutex and the list alive.
        registration_ = subscription_->RegisterRtpMessageHandler(
            [state = state_](const std::shared_ptr<pipeline::Payload>& payload) {
                std::lock_guard<std::mutex> lock(state->mutex);
                state->packets.emplace_back(static_cast<uint16_t>(payload->GetSequenceNumber()),
                                            static_cast<uint32_t>(payload->GetRtpTimeStamp()));
                state->condition.notify_all();
                return true;
            },
            "packets received by the client");
    }
    ~Received() {
        // The handler goes before the subscription it is registered with is closed.
        registration_.reset();
        subscription_->Close();
    }

    const std::shared_ptr<webrtc::IStreamSubscription>& GetSubscription() const { return subscription_; }
    // Counts from the start of the subscription, not from the call, so packets that came earlier
    // are included. False means that kTimeout passed first.
    bool WaitForCount(size_t count) {
        std::unique_lock<std::mutex> lock(state_->mutex);
        return state_->condition.wait_for(lock, kTimeout, [&] { return state_->packets.size() >= count; });
    }
    // A copy in order of arrival; packets may keep coming while the caller works on it.
    std::vector<std::pair<uint16_t, uint32_t>> Packets() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->packets;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable condition;
        std::vector<std::pair<uint16_t, uint32_t>> packets;
    };
    const std::shared_ptr<State> state_ = std::make_shared<State>();
    const std::shared_ptr<webrtc::IStreamSubscription> subscription_;
    std::unique_ptr<disposable::IDisposable> registration_;
};

// A client's connection of our own stack, built from factories of its own as the SDK builds one;
// it answers the backend's offers.
class ClientPeer {
public:
    // Keeps a reference to the factories, which therefore have to outlive the peer.
    explicit ClientPeer(const LegFactories& factories) : factories_(factories) {
        const auto builder = factories.GetBuilderFactory()->CreatePeerConnectionBuilder();
        builder->WithGeneratedRtcPeerConnectionId(&id_)
            .WithITlsCertificateAndRsaKey(factories.GetIdentity())
            .WithTimeSeriesBuilderFactory(factories.CreateConnectionStatistics())
            .WithRtcSocketOptions(factories_.CreateSocketOptions());
        std::string error;
        // A constructor cannot use the ASSERT macros, so a failed build is recorded here and the
        // peer is left without a connection. The destructor checks for that.
        EXPECT_TRUE(builder->TryBuildThreadSafeRtcPeerConnection(&connection_, &error)) << error;
        if (connection_ == nullptr) {
            return;
        }
        // Both events are counted from the moment the connection exists, so one that fires before
        // WaitUntilReady is called is not lost.
        registrations_.push_back(connection_->RegisterReadyToReceiveRtpPacketsEventHandler([this] {
            Record(&readyToReceive_);
            return true;
        }));
        registrations_.push_back(connection_->RegisterReadyToSendRtpPacketsEventHandler([this] {
            Record(&readyToSend_);
            return true;
        }));
    }
    ~ClientPeer() {
        // The order matters. First the handlers go, as they write to members of this object; then
        // the connection is closed, and its cleanup is fetched while the pointer is still set.
        // Only after this peer's reference is dropped does it wait for the cleanup, for at most
        // kTimeout.
        registrations_.clear();
        if (connection_ != nullptr) {
            connection_->Close();
            const auto cleanup = connection_->Cleanup();
            connection_.reset();
            if (cleanup != nullptr) {
                cleanup->WaitFor(kTimeout);
            }
        }
    }

    // Sends the sections of the description; the origins to publish on, audio first.
    std::vector<std::shared_ptr<webrtc::IStreamOrigin>> Send(const std::string& description) {
        // To be called before Answer, so that the connection already has the tracks when it makes
        // its answer. With kSentMedia the result has two origins, and origins[1] is the video one
        // the tests publish on.
        std::shared_ptr<protocol::sdp::Sdp> sdp;
        EXPECT_TRUE(factories_.GetSdpCodecs()->GetReader()->TryRead(description, &sdp));
        std::vector<std::shared_ptr<webrtc::IStreamOrigin>> origins;
        connection_->AddStream(factories_.GetMediaStreamFactory()->CreateMediaStreamFromSendingTracks(sdp, &origins));
        return origins;
    }

    // The answer to the offer, or empty with a test failure.
    std::string Answer(const std::string& offerText) {
        auto offer = std::make_shared<webrtc::RtcSessionDescription>();
        offer->type = webrtc::RtcSdpType::kOffer;
        EXPECT_TRUE(factories_.GetSdpCodecs()->GetReader()->TryRead(offerText, &offer->sdp)) << offerText;
        std::string error;
        std::shared_ptr<webrtc::RtcSessionDescription> answer;
        // Three steps, each awaited before the next: the offer is applied, an answer is made from
        // it, and that answer becomes the local description. The && stops at the first failure, so
        // `error` is from the step that failed, and the third step runs only with an answer in
        // hand.
        const bool answered =
            AwaitConnectionStep([&](const auto&, const auto& done,
                                    const auto& failed) { connection_->SetRemoteDescription(offer, done, failed); },
                                kTimeout, nullptr, &error) &&
            AwaitConnectionStep(
                [&](const auto& made, const auto&, const auto& failed) { connection_->CreateAnswer(made, failed); },
                kTimeout, &answer, &error) &&
            AwaitConnectionStep([&](const auto&, const auto& done,
                                    const auto& failed) { connection_->SetLocalDescription(answer, done, failed); },
                                kTimeout, nullptr, &error);
        EXPECT_TRUE(answered) << error << "\n" << offerText;
        std::string text;
        // `answered` is tested first because the pointer to the answer may still be null after a
        // failure; the text then stays empty.
        EXPECT_TRUE(answered && factories_.GetSdpCodecs()->GetWriter()->TryWrite(*answer->sdp, &text));
        return text;
    }

    // The stream sent to this connection in its section of the kind, or empty.
    std::shared_ptr<webrtc::IStream> RemoteVideo() const {
        // Takes the first video track found in any remote stream, and null if there is none. It is
        // of use only after Answer, which is what gives the connection its remote streams.
        for (const auto& stream : connection_->GetRemoteStreams()) {
            for (const auto& track : stream->GetVideoTracks()) {
                return track->GetIStream();
            }
        }
        return nullptr;
    }

    // True asks for the event that lets a publisher send, false for the one that lets a subscriber
    // receive. An event that has already happened returns at once.
    bool WaitUntilReady(bool sending) {
        std::unique_lock<std::mutex> lock(mutex_);
        return condition_.wait_for(lock, kTimeout, [&] { return (sending ? readyToSend_ : readyToReceive_) > 0; });
    }

private:
    // Called from the connection's handlers with one of the two counters. Both share a mutex and a
    // condition, so the waiting side checks its own counter again after each wake-up.
    void Record(int* counter) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++*counter;
        condition_.notify_all();
    }

    const LegFactories& factories_;
    uint64_t id_ = 0;
    std::shared_ptr<webrtc::IRtcPeerConnection> connection_;
    std::mutex mutex_;
    std::condition_variable condition_;
    int readyToReceive_ = 0;
    int readyToSend_ = 0;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations_;
};

// A packet with 200 bytes of payload, each the low byte of the sequence number: 65500 gives 220.
// The payload type and SSRC have to agree with the video section of kSentMedia.
std::shared_ptr<pipeline::Payload> VideoPacket(uint16_t sequenceNumber, uint32_t timeStamp) {
    pipeline::rtp::RtpPayloadInfo info;
    info.type = kVideoPayloadType;
    pipeline::PayloadBuilder builder;
    builder.WithMediaData(tavrin::crypto::test::MakeFragmented({std::vector<uint8_t>(200, uint8_t(sequenceNumber))}))
        .WithMediaType(pipeline::MediaType::kRtp)
        .WithSequenceNumber(sequenceNumber)
        .WithRtpTimeStamp(timeStamp)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(kVideoSsrc))
        .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp));
    return builder.BuildPayloadWithMoving();
}

// Our own connections at both ends: a publishing client's packets and sender reports reach the
// subscribing client through the two legs as they were sent, and the subscriber's key-frame request
// reaches the publisher's stream.
TEST(SfuLegsTest, OurConnectionsAtBothEndsGetEveryPacketSenderReportAndTheKeyFrameRequestThroughTheLegs) {
    // One set of factories per process: the clients' connections are built from the legs' own.
    const auto factories = std::make_shared<LegFactories>();
    // The client's publisher and the download leg both send SSRC 2222 in this one process; the send
    // path's statistics refuse the second sender's series under it, which costs only those series.
    const tavrin::test::ExpectedDebugAssertions sharedStatistics;
    const LegFactories& clients = *factories;
    // Declared before the legs, whose callback refers to it, and so destroyed after them.
    EventLog log;
    SfuLegs legs(factories, [&log](const std::string& line) { log.Add(line); });
    // No download before its upload has a leg with media.
    EXPECT_EQ(legs.CreateOffer("early", false, "up"), "");

    ClientPeer publisher(clients);
    const auto origins = publisher.Send(kSentMedia);
    ASSERT_EQ(origins.size(), 2u);
    std::mutex requestsMutex;
    std::vector<protocol::rtcp::KeyFrameRequest> requests;
    // Kept in a variable to hold the registration. It is declared after the list and the mutex it
    // captures, so it is gone before they are.
    const auto observed =
        origins[1]->RegisterKeyFrameRequestObserver([&](const protocol::rtcp::KeyFrameRequest& request) {
            std::lock_guard<std::mutex> lock(requestsMutex);
            requests.push_back(request);
            return true;
        });

    // The arguments are the leg's own name, whether it is an upload, and the upload it reads from,
    // which is empty for an upload itself.
    const auto upload = legs.CreateOffer("up", true, "");
    ASSERT_FALSE(upload.empty()) << log.Text();
    ASSERT_TRUE(legs.ApplyAnswer("up", publisher.Answer(upload))) << log.Text();
    // Publishing has to wait for this event, since the connection cannot send media before it is
    // set up.
    ASSERT_TRUE(publisher.WaitUntilReady(true)) << log.Text();

    ClientPeer subscriber(clients);
    const auto download = legs.CreateOffer("down", false, "up");
    ASSERT_FALSE(download.empty()) << log.Text();
    // An unreadable answer is refused without harm to the leg: the proper answer on the next line
    // must still be accepted.
    EXPECT_EQ(legs.ApplyAnswer("down", "v=0\nthis is no answer\n"), false);
    ASSERT_TRUE(legs.ApplyAnswer("down", subscriber.Answer(download))) << log.Text();
    ASSERT_TRUE(subscriber.WaitUntilReady(false)) << log.Text();
    const auto video = subscriber.RemoteVideo();
    ASSERT_NE(video, nullptr);
    // Subscribed before the first packet is published, so the list can begin with the first one
    // that gets through.
    Received received(video);

    constexpr uint16_t kPackets = 200;
    // The 36 packets at index 0 to 35 carry 65500 to 65535; index 36 wraps to 0 and the last,
    // index 199, carries 163. Forwarding therefore has to survive the wrap of the 16-bit number.
    constexpr uint16_t kFirst = 65500;  // wraps on the way
    std::vector<std::pair<uint16_t, uint32_t>> sent;
    {
        // Packets may reach a leg's SRTP stage before its keys, which it refuses with an assertion.
        const tavrin::test::ExpectedDebugAssertions unkeyed;
        for (uint16_t index = 0; index < kPackets; ++index) {
            // 3000 ticks per packet are a thirtieth of a second on the 90000 Hz clock in the
            // description. The time stamp does not wrap here, so each pair in `sent` is unique and
            // can be looked up below.
            sent.emplace_back(static_cast<uint16_t>(kFirst + index), 3000u * index);
            origins[1]->PublishRtpMessage(VideoPacket(sent.back().first, sent.back().second));
            std::this_thread::sleep_for(5ms);
        }
        // Half is enough, since the first packets may be lost before the keys are there. The wait
        // ends as soon as 100 have come, and the comparison below takes whatever is there by then.
        EXPECT_TRUE(received.WaitForCount(kPackets / 2)) << log.Text();
    }
    // Whatever arrived is what was sent, in order, a run at the end without gaps.
    const auto packets = received.Packets();
    ASSERT_FALSE(packets.empty());
    // Finds where the received run begins. If the first five packets were lost and 150 arrived,
    // `first` points at index 5 and the expected run is index 5 to 154. A gap, a repeat or a swap
    // after the first arrival makes the comparison fail.
    const auto first = std::find(sent.begin(), sent.end(), packets.front());
    ASSERT_NE(first, sent.end()) << packets.front().first;
    // Keeps first + packets.size() within `sent`; without it, a list with repeats could make the
    // range below run past the end.
    ASSERT_LE(packets.size(), static_cast<size_t>(sent.end() - first));
    const std::vector<std::pair<uint16_t, uint32_t>> expected(first, first + packets.size());
    EXPECT_EQ(packets, expected);
    EXPECT_GE(legs.GetForwardedPackets("down"), packets.size());

    // A sender report ties the publisher's RTP time stamps to its clock; the subscriber gets it unchanged.
    std::mutex reportsMutex;
    std::vector<protocol::rtcp::parsing::SenderInfo> reports;
    const auto reporting = received.GetSubscription()->RegisterSenderReportHandler(
        [&](const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report) {
            std::lock_guard<std::mutex> lock(reportsMutex);
            // Reports of any other source are passed over, so that reports.front() below is one
            // for the video.
            if (report->GetSenderSsrc().ssrcIdentifier == kVideoSsrc) {
                reports.push_back(report->GetSenderInfo());
            }
            return true;
        });
    protocol::rtcp::parsing::SenderInfo info;
    // A fixed value that has to come out bit for bit, which shows that the legs pass the report on
    // and do not put in a time of their own.
    info.ntpTimestamp = 0xE5A1B2C3D4E5F607ull;
    info.rtpTimestamp = 3000u * kPackets;
    info.sendersPacketCount = kPackets;
    // 200 packets of 200 bytes, 40000 in all, so the report agrees with what was published above.
    info.sendersOctetCount = kPackets * 200u;
    EXPECT_TRUE(tavrin::test::WaitUntil(
        [&] {
            // Reports may cross before the legs' RTCP is keyed; one is sent until one arrives.
            origins[1]->PublishSenderReport(protocol::rtcp::parsing::RtcpSenderReportPacketBuilder()
                                                .WithSenderSsrc(protocol::rtcp::parsing::RtcpSenderSsrc{kVideoSsrc})
                                                .WithSenderInfo(info)
                                                .Build());
            // Gives the report time to cross before the list is looked at. The lock is taken only
            // after the sleep, as the handler needs it to add the report.
            std::this_thread::sleep_for(20ms);
            std::lock_guard<std::mutex> lock(reportsMutex);
            return !reports.empty();
        },
        kTimeout))
        << log.Text();
    {
        std::lock_guard<std::mutex> lock(reportsMutex);
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.front().ntpTimestamp, info.ntpTimestamp);
        EXPECT_EQ(reports.front().rtpTimestamp, info.rtpTimestamp);
    }

    // Travels against the media, from the subscriber's subscription through both legs to the
    // observer on origins[1]. The SSRC is the same at both ends, because the download leg sends
    // the publisher's.
    received.GetSubscription()->PublishKeyFrameRequest(protocol::rtcp::KeyFrameRequest{boost::none, kVideoSsrc});
    EXPECT_TRUE(tavrin::test::WaitUntil(
        [&] {
            std::lock_guard<std::mutex> lock(requestsMutex);
            return !requests.empty();
        },
        kTimeout))
        << log.Text();
    {
        std::lock_guard<std::mutex> lock(requestsMutex);
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.front().MediaSsrc, kVideoSsrc);
    }

    legs.Release("down");
    legs.Release("up");
    // A released leg reads as 0, not as its last count, so a caller who needs the figure has to
    // fetch it before the release.
    EXPECT_EQ(legs.GetForwardedPackets("down"), 0u);
    EXPECT_TRUE(log.Has("LEG down ", "RELEASED")) << log.Text();
    EXPECT_TRUE(log.Has("LEG up ", "DTLS connected, receiving")) << log.Text();
    EXPECT_EQ(sharedStatistics.Count(), sharedStatistics.CountContaining("Unable to add time series"));
}

// A subscriber made ready to receive from the upload leg "up" through a download leg of this name.
struct SfuLegsSubscriber {
    // Goes from the offer to the ready event in one step; the upload leg must have its answer by
    // then. Failures are only recorded, and `received` stays null if there is no video, so the
    // test has to check it before calling Count.
    SfuLegsSubscriber(const LegFactories& clients, SfuLegs& legs, const std::string& name, const EventLog& log)
        : peer(clients) {
        const auto offer = legs.CreateOffer(name, false, "up");
        EXPECT_FALSE(offer.empty()) << log.Text();
        // An empty offer is not handed to the peer; the && lets the check fail without trying to
        // answer it.
        EXPECT_TRUE(!offer.empty() && legs.ApplyAnswer(name, peer.Answer(offer))) << log.Text();
        EXPECT_TRUE(peer.WaitUntilReady(false)) << log.Text();
        if (const auto video = peer.RemoteVideo()) {
            received = std::make_unique<Received>(video);
        }
    }
    size_t Count() const { return received->Packets().size(); }

    // Declared before `received`, so the subscription is closed before the connection it belongs
    // to.
    ClientPeer peer;
    std::unique_ptr<Received> received;
};

// Silenceable legs: one subscriber's leg stops and resumes alone, while a second silenceable subscriber and
// one made before the switch keep receiving the same publication throughout.
TEST(SfuLegsTest, ASilencedLegStopsAloneWhileTheOtherSubscribersOfThePublicationKeepReceiving) {
    const auto factories = std::make_shared<LegFactories>();
    const tavrin::test::ExpectedDebugAssertions sharedStatistics;
    const LegFactories& clients = *factories;
    EventLog log;
    SfuLegs legs(factories, [&log](const std::string& line) { log.Add(line); });
    ClientPeer publisher(clients);
    const auto origins = publisher.Send(kSentMedia);
    ASSERT_EQ(origins.size(), 2u);
    const auto upload = legs.CreateOffer("up", true, "");
    ASSERT_FALSE(upload.empty()) << log.Text();
    ASSERT_TRUE(legs.ApplyAnswer("up", publisher.Answer(upload))) << log.Text();
    ASSERT_TRUE(publisher.WaitUntilReady(true)) << log.Text();

    // Made before the switch on the next line, so this leg cannot be silenced. Moving it below
    // would break the first row of the refused cases.
    SfuLegsSubscriber shared(clients, legs, "shared", log);
    legs.MakeSilenceableLegs(true);
    SfuLegsSubscriber quiet(clients, legs, "quiet", log);
    SfuLegsSubscriber loud(clients, legs, "loud", log);
    ASSERT_TRUE(shared.received && quiet.received && loud.received);

    // Forwarding can be set only on a download leg made silenceable: not on one made earlier, not
    // on the upload, and not on a name without a leg, whichever way it is to be turned.
    const struct {
        const char* streamId;
        bool forward;
    } refused[] = {{"shared", false}, {"up", false}, {"unknown", false}, {"unknown", true}};
    for (const auto& row : refused) {
        EXPECT_FALSE(legs.TrySetForwarding(row.streamId, row.forward)) << row.streamId;
    }

    // Shared by all bursts, so numbers and time stamps run on from one to the next: 100 to 159,
    // 160 to 219, then 220 to 279.
    uint16_t sequenceNumber = 100;
    // Sends a burst on the publisher's video; true once every listed subscriber holds `more` packets than before.
    const auto burst = [&](std::vector<SfuLegsSubscriber*> receiving) {
        // Counts are taken before sending, so each subscriber has to gain 30 of this burst's 60
        // packets, and what earlier bursts left does not help.
        std::vector<size_t> before;
        for (const auto* subscriber : receiving) {
            before.push_back(subscriber->Count());
        }
        const tavrin::test::ExpectedDebugAssertions unkeyed;
        for (int index = 0; index < 60; ++index, ++sequenceNumber) {
            origins[1]->PublishRtpMessage(VideoPacket(sequenceNumber, 3000u * sequenceNumber));
            std::this_thread::sleep_for(5ms);
        }
        bool all = true;
        for (size_t index = 0; index < receiving.size(); ++index) {
            // The wait stands to the left of `all`, so it is carried out for each subscriber even
            // after another has failed.
            all = receiving[index]->received->WaitForCount(before[index] + 30) && all;
        }
        return all;
    };
    ASSERT_TRUE(burst({&shared, &quiet, &loud})) << log.Text();

    ASSERT_TRUE(legs.TrySetForwarding("quiet", false));
    EXPECT_TRUE(legs.TrySetForwarding("quiet", false)) << "setting it again";
    // What passed the switch before it turned has arrived by now.
    std::this_thread::sleep_for(300ms);
    const size_t quietBefore = quiet.Count();
    const uint64_t quietForwarded = legs.GetForwardedPackets("quiet");
    // The silenced subscriber is left out of the list, as waiting for it would run into the
    // timeout. The pause afterwards lets any stray packet arrive before its count is compared.
    EXPECT_TRUE(burst({&shared, &loud})) << log.Text();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(quiet.Count(), quietBefore);
    // The leg's own counter stands still too, so the packets are held back before the leg sends
    // them and not lost on the way.
    EXPECT_EQ(legs.GetForwardedPackets("quiet"), quietForwarded);

    ASSERT_TRUE(legs.TrySetForwarding("quiet", true));
    EXPECT_TRUE(burst({&shared, &quiet, &loud})) << log.Text();
    EXPECT_GT(legs.GetForwardedPackets("quiet"), quietForwarded);

    EXPECT_TRUE(log.Has("LEG quiet ", "FORWARDING stopped")) << log.Text();
    EXPECT_TRUE(log.Has("LEG quiet ", "FORWARDING resumed")) << log.Text();
    // This leg could have been silenced but was never switched, so the other leg's change must not
    // have produced an event here.
    EXPECT_FALSE(log.Has("LEG loud ", "FORWARDING")) << log.Text();
    // The three downloads are released before the upload they read from.
    for (const char* name : {"quiet", "loud", "shared", "up"}) {
        legs.Release(name);
    }
    EXPECT_TRUE(log.Has("LEG quiet ", "RELEASED")) << log.Text();
    EXPECT_FALSE(legs.TrySetForwarding("quiet", true)) << "released";
    EXPECT_EQ(sharedStatistics.Count(), sharedStatistics.CountContaining("Unable to add time series"));
}

}  // namespace
}  // namespace testbackend
}  // namespace tavrin
