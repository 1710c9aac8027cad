// Video between two whole connections of ours while the network-condition emulation drops a share of
// the RTP their sockets send: the receiver asks for exactly what was lost, asks again with a growing
// wait while it stays lost, the sender's look-back cache sends it again, and the receiver's stream
// ends with every packet that left the sender at least once.
#include "LoopbackConnectionFixture.h"
#include "ReceivedRtp.h"

#include "Common/Network/IServer.h"
#include "Common/Network/NetworkConditioning.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/WaitUntil.h"
#include "Pipeline/PayloadBuilder.h"
#include "ProtocolTest/DtlsTestIdentities.h"
#include "Webrtc/InstrumentedSocketOptionsToDropStrategies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using protocol::dtls::test::DtlsTestIdentities;

constexpr uint32_t kOffererAudio = 1111;
constexpr uint32_t kOffererVideo = 2222;
constexpr uint32_t kAnswererAudio = 3333;
constexpr uint32_t kAnswererVideo = 4444;
// VP8 as our descriptions number it.
constexpr uint8_t kVideoPayloadType = 100;

// High enough that a run of this length loses packets, loses some of their resends too, and so
// shows repeated requests.
constexpr float kLossRate = 0.25f;
constexpr uint16_t kPackets = 500;
constexpr auto kPacketInterval = 10ms;
// The receive pipeline's defaults: the wait before the first request, requests per packet and the
// unit of the wait between them.
constexpr auto kInitialTimeout = 10ms;
constexpr size_t kMaxRequests = 3;
constexpr auto kRetryUnit = 100ms;
// Packets this far from the end have had the time for every request they could get.
constexpr uint16_t kSettling = 60;
// How late a request or its observation may come after the filter took its time: the thread hops
// between the filter and the observer below, which a machine running three tests per core delays by
// some 6 ms.
constexpr auto kObservationSlack = 20ms;

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// What the emulation decided for each RTP datagram of one SSRC that a socket sent, in order.
class RecordingStrategy final : public network::IDispatchingStrategy {
public:
    struct Decision {
        uint16_t sequenceNumber;
        Clock::time_point at;
        bool sent;
    };

    RecordingStrategy(std::shared_ptr<network::IDispatchingStrategy> emulation, uint32_t ssrc)
        : emulation_(std::move(emulation)), ssrc_(ssrc) {}

    void Print(std::ostream* stream) const override {
        *stream << "RecordingStrategy[";
        emulation_->Print(stream);
        *stream << "]";
    }

    bool ShouldDispatchPacket(const std::shared_ptr<network::IDispatchablePacket>& packet,
                              std::chrono::microseconds* delay) override {
        const bool sent = emulation_->ShouldDispatchPacket(packet, delay);
        uint8_t header[12];
        if (CopyHeader(packet->GetFirstBuffer(), header) && (header[0] >> 6) == 2 &&
            !(header[1] >= 192 && header[1] <= 223) && Word(header + 8) == ssrc_) {
            std::lock_guard<std::mutex> lock(mutex_);
            decisions_.push_back({static_cast<uint16_t>(header[2] << 8 | header[3]), Clock::now(), sent});
        }
        return sent;
    }

    std::vector<Decision> Decisions() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return decisions_;
    }

private:
    static bool CopyHeader(const memory::Buffer2& buffer, uint8_t (&header)[12]) {
        size_t copied = 0;
        for (size_t index = 0; index < buffer.GetNumberOfFragments() && copied < sizeof(header); ++index) {
            const memory::BufferFragment& fragment = buffer.GetFragment(index);
            const size_t take = std::min<size_t>(fragment.size, sizeof(header) - copied);
            std::copy(fragment.GetBytes(), fragment.GetBytes() + take, header + copied);
            copied += take;
        }
        return copied == sizeof(header);
    }
    static uint32_t Word(const uint8_t* bytes) {
        return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
               static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    }

    const std::shared_ptr<network::IDispatchingStrategy> emulation_;
    const uint32_t ssrc_;
    mutable std::mutex mutex_;
    std::vector<Decision> decisions_;
};

// The sequence numbers that each NACK event of a received stream names, with when it was published.
class PublishedNacks {
public:
    struct Request {
        uint64_t sequenceNumber;
        Clock::time_point at;
    };

    explicit PublishedNacks(const std::shared_ptr<IStreamOrigin>& origin)
        : registration_(origin->RegisterNackObserver([state = state_](const protocol::rtp::Nack& nack) {
              const auto now = Clock::now();
              std::lock_guard<std::mutex> lock(state->mutex);
              state->ssrcs.insert(nack.MediaSsrc);
              for (const uint64_t identifier : nack.PacketIdentifiers) {
                  state->requests.push_back({identifier, now});
              }
              return true;
          })) {}

    std::vector<Request> Requests() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->requests;
    }
    std::set<uint32_t> Ssrcs() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->ssrcs;
    }

private:
    struct State {
        std::mutex mutex;
        std::vector<Request> requests;
        std::set<uint32_t> ssrcs;
    };

    const std::shared_ptr<State> state_ = std::make_shared<State>();
    std::unique_ptr<disposable::IDisposable> registration_;
};

// The fixture's sockets inside the network-condition emulation: each datagram passes the strategies
// that the options make, timed on a conditioning server of its own, and reaches its listener on the
// thread of the socket it came through.
std::shared_ptr<network::ISocketFactory> Impaired(const LoopbackConnectionFixture& f,
                                                  const std::shared_ptr<network::ISocketFactory>& sockets,
                                                  const network::InstrumentedSocketOptions& options,
                                                  std::shared_ptr<RecordingStrategy>* outgoing,
                                                  std::shared_ptr<network::IServer>* server) {
    const auto& t = f.threading;
    const auto conditioningServer = f.CreateServerFactory(sockets)->CreateServer(boost::none);
    conditioningServer->Start();
    *server = conditioningServer;

    auto strategies =
        InstrumentedSocketOptionsToDropStrategies().ConvertSocketOptionsToDropStrategies(options, f.logger);
    *outgoing = std::make_shared<RecordingStrategy>(strategies.outgoingUdp, kOffererVideo);
    strategies.outgoingUdp = *outgoing;
    return network::NetworkConditioning::CreateInstrumentedSocketFactory(
        strategies, conditioningServer, sockets, f.clock, t.disposableFactory,
        std::make_shared<const event::SingleRegistrationEventHandlerFactory>(t.disposableFactory));
}

network::InstrumentedSocketOptions OutgoingRtpLoss() {
    network::InstrumentedSocketOptions options;
    options.outgoingRtpLossRate = kLossRate;
    return options;
}

struct Run {
    const char* name;
    // Of the first packet; the others follow one by one, their headers wrapping at 16 bits.
    uint16_t firstSequenceNumber;
};

class NackBetweenTwoConnectionsTest : public ::testing::TestWithParam<Run> {
protected:
    void Negotiate() {
        std::string error;
        const auto offer = offerer->CreateOffer(&error);
        ASSERT_NE(offer, nullptr) << error;
        ASSERT_TRUE(offerer->SetLocalDescription(offer, &error)) << error;
        ASSERT_TRUE(answerer->SetRemoteDescription(offer, &error)) << error;
        const auto answer = answerer->CreateAnswer(&error);
        ASSERT_NE(answer, nullptr) << error;
        ASSERT_TRUE(answerer->SetLocalDescription(answer, &error)) << error;
        ASSERT_TRUE(offerer->SetRemoteDescription(answer, &error)) << error;
        offerText = f.sdp.Write(*offer->sdp).value_or("");
        answerText = f.sdp.Write(*answer->sdp).value_or("");
        ASSERT_TRUE(offerer->WaitForReadyToReceiveRtp() && answerer->WaitForReadyToReceiveRtp());
        ASSERT_TRUE(offerer->WaitForReadyToSendRtp() && answerer->WaitForReadyToSendRtp());
    }

    // Once the connections and the fixture are gone, and with them the emulation that stops the
    // conditioning server, waits for the server's thread to end: the process may end next.
    struct ConditioningServerExit {
        ~ConditioningServerExit() {
            if (server) {
                server->Stop();
                server->WaitOnExit();
            }
        }
        std::shared_ptr<network::IServer> server;
    };

    ConditioningServerExit conditioning;
    std::shared_ptr<RecordingStrategy> outgoing;
    LoopbackConnectionFixture f{
        {}, [this](const LoopbackConnectionFixture& fixture, const std::shared_ptr<network::ISocketFactory>& sockets) {
            return Impaired(fixture, sockets, OutgoingRtpLoss(), &outgoing, &conditioning.server);
        }};
    std::unique_ptr<LoopbackPeer> offerer = f.CreatePeer("offerer", DtlsTestIdentities::First());
    std::unique_ptr<LoopbackPeer> answerer = f.CreatePeer("answerer", DtlsTestIdentities::Second());
    LoopbackConnectionFixture::LocalMedia offererMedia = f.LocalStream(kOffererAudio, kOffererVideo);
    LoopbackConnectionFixture::LocalMedia answererMedia = f.LocalStream(kAnswererAudio, kAnswererVideo);
    std::string offerText;
    std::string answerText;
};

// Only the offerer sends RTP, so only its video meets the loss; the answerer's RTCP, which carries the
// NACKs, passes untouched. Packets are counted by their place in the run: the n-th published is index n.
TEST_P(NackBetweenTwoConnectionsTest, LostVideoIsRequestedWithBackOffAndResentUntilItArrives) {
    const uint16_t firstSequenceNumber = GetParam().firstSequenceNumber;
    ASSERT_TRUE(offerer->Built() && answerer->Built());
    ASSERT_NE(outgoing, nullptr);
    offerer->connection->AddStream(offererMedia.stream);
    answerer->connection->AddStream(answererMedia.stream);
    ASSERT_NO_FATAL_FAILURE(Negotiate());
    for (const std::string* text : {&offerText, &answerText}) {
        EXPECT_TRUE(std::regex_search(*text, std::regex("a=rtcp-fb:100 nack\r?\n"))) << *text;
    }

    const auto streams = answerer->AddedStreams();
    ASSERT_EQ(streams.size(), 1u);
    const auto tracks = streams.front()->GetVideoTracks();
    ASSERT_EQ(tracks.size(), 1u);
    std::shared_ptr<IStreamOrigin> remote;
    ASSERT_TRUE(f.streamManager->TryGetStream(tracks.front()->GetIStream()->GetStreamId(), &remote));
    const PublishedNacks nacks(remote);
    ReceivedRtp received(tracks.front()->GetIStream());

    const auto& origin = offererMedia.origins.at(1);
    {
        // Our SRTP stage refuses, with a debug assertion, what reaches it before its keys.
        const tavrin::test::ExpectedDebugAssertions unkeyed;
        auto next = Clock::now();
        for (uint16_t index = 0; index < kPackets; ++index) {
            // The send path takes extended numbers: the header carries their low 16 bits.
            const uint64_t sequenceNumber = uint64_t{firstSequenceNumber} + index;
            origin->PublishRtpMessage(
                pipeline::PayloadBuilder(LoopbackConnectionFixture::RtpPayload(
                                             kOffererVideo, kVideoPayloadType, static_cast<uint16_t>(sequenceNumber),
                                             900u * index, std::vector<uint8_t>(200, static_cast<uint8_t>(index))))
                    .WithSequenceNumber(sequenceNumber)
                    .BuildPayloadWithMoving());
            next += kPacketInterval;
            std::this_thread::sleep_until(next);
        }
        EXPECT_LE(unkeyed.Count(), 1u);
    }
    const auto indexOnTheWire = [firstSequenceNumber](uint16_t sequenceNumber) -> uint64_t {
        return static_cast<uint16_t>(sequenceNumber - firstSequenceNumber);
    };

    // Every packet that left the sender at least once reaches the stream, once; then nothing moves.
    const auto leftTheSender = [&] {
        std::set<uint64_t> indices;
        for (const auto& decision : outgoing->Decisions()) {
            if (decision.sent) {
                indices.insert(indexOnTheWire(decision.sequenceNumber));
            }
        }
        return indices;
    };
    const auto arrived = [&] {
        std::set<uint64_t> indices;
        for (const uint16_t number : received.RtpSequenceNumbers()) {
            indices.insert(indexOnTheWire(number));
        }
        return indices;
    };
    std::this_thread::sleep_for(4 * kRetryUnit);
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return arrived() == leftTheSender(); }, 10s))
        << arrived().size() << " arrived of " << leftTheSender().size() << " sent, " << outgoing->Decisions().size()
        << " transmissions";
    const auto decisions = outgoing->Decisions();
    const auto requests = nacks.Requests();
    const auto sequenceNumbers = received.SequenceNumbers();
    ASSERT_FALSE(sequenceNumbers.empty());
    EXPECT_EQ(sequenceNumbers.size(), std::set<uint64_t>(sequenceNumbers.begin(), sequenceNumbers.end()).size())
        << "a packet reached the stream twice";

    std::map<uint64_t, std::vector<Clock::time_point>> sent;
    std::map<uint64_t, std::vector<bool>> fates;
    for (const auto& decision : decisions) {
        sent[indexOnTheWire(decision.sequenceNumber)].push_back(decision.at);
        fates[indexOnTheWire(decision.sequenceNumber)].push_back(decision.sent);
    }
    // The stream extends the numbers past the wrap; a packet lost before anything arrived opens no
    // gap, so the stream starts at the first arrival.
    const uint64_t firstExtended = *std::min_element(sequenceNumbers.begin(), sequenceNumbers.end());
    const uint64_t first = indexOnTheWire(static_cast<uint16_t>(firstExtended));
    // What came before the first arrival never left the sender: the network dropped it, or the SRTP
    // stage refused it before its keys (at most one packet, and then it never reached the socket).
    size_t neverTransmitted = 0;
    for (uint64_t index = 0; index < first; ++index) {
        const auto fate = fates.find(index);
        if (fate == fates.end()) {
            ++neverTransmitted;
            continue;
        }
        EXPECT_EQ(std::count(fate->second.begin(), fate->second.end(), true), 0) << index;
    }
    EXPECT_LE(neverTransmitted, 1u);
    for (const uint64_t number : sequenceNumbers) {
        EXPECT_EQ(indexOnTheWire(static_cast<uint16_t>(number)), first + (number - firstExtended)) << number;
    }
    // Requests name packets as the stream extends their numbers.
    std::map<uint64_t, std::vector<Clock::time_point>> requested;
    for (const auto& request : requests) {
        ASSERT_GT(request.sequenceNumber, firstExtended);
        ASSERT_LT(request.sequenceNumber - firstExtended, kPackets);
        requested[first + (request.sequenceNumber - firstExtended)].push_back(request.at);
    }
    if (!requests.empty()) {
        EXPECT_EQ(nacks.Ssrcs(), std::set<uint32_t>{kOffererVideo});
    }

    size_t lost = 0;
    size_t repeated = 0;
    for (uint64_t index = first + 1; index < kPackets; ++index) {
        SCOPED_TRACE("packet " + std::to_string(index) + ", sequence number " +
                     std::to_string(static_cast<uint16_t>(firstSequenceNumber + index)));
        const auto& fate = fates[index];
        const auto& asked = requested[index];
        ASSERT_FALSE(fate.empty()) << "never sent";
        if (!fate.front()) {
            ++lost;
        }
        // Each request is answered by one resend from the look-back cache.
        EXPECT_EQ(fate.size(), 1 + asked.size());
        // Asked for only while lost: the n-th request follows n lost transmissions.
        const size_t losses = static_cast<size_t>(std::count(fate.begin(), fate.end(), false));
        if (index + kSettling < kPackets) {
            EXPECT_EQ(asked.size(), std::min(kMaxRequests, losses));
        } else {
            EXPECT_LE(asked.size(), std::min(kMaxRequests, losses));
        }
        if (asked.empty()) {
            continue;
        }
        // The first request waits until the packet after the gap is older than the initial timeout;
        // that packet left the sender before it arrived.
        Clock::time_point nextSent = Clock::time_point::max();
        for (const auto& later : decisions) {
            if (later.sent && indexOnTheWire(later.sequenceNumber) > index) {
                nextSent = std::min(nextSent, later.at);
            }
        }
        EXPECT_GT(Milliseconds(asked.front() - nextSent), Milliseconds(kInitialTimeout));
        // The wait before the n-th repetition is n retry units; the first arrival after it triggers
        // the repetition, and the stream's packets are 10 ms apart.
        for (size_t n = 1; n < asked.size(); ++n) {
            ++repeated;
            const double waited = Milliseconds(asked[n] - asked[n - 1]);
            EXPECT_GE(waited, Milliseconds(n * kRetryUnit - kObservationSlack)) << "repetition " << n;
            EXPECT_LT(waited, Milliseconds(n * kRetryUnit + 300ms)) << "repetition " << n;
        }
        // Each resend follows its request.
        for (size_t n = 0; n < asked.size() && n + 1 < sent[index].size(); ++n) {
            EXPECT_GE(Milliseconds(sent[index][n + 1] + kObservationSlack - asked[n]), 0.0) << "resend " << n + 1;
        }
    }
    EXPECT_GT(lost, 0u);
    EXPECT_GT(repeated, 0u) << "no lost resend was asked for again";
    std::cout << "[ figures  ] " << kPackets << " packets, " << lost << " lost on their first transmission, "
              << requests.size() << " requests, " << repeated << " repeated, " << sequenceNumbers.size()
              << " arrived\n";
}

INSTANTIATE_TEST_SUITE_P(Runs, NackBetweenTwoConnectionsTest,
                         ::testing::Values(Run{"FromZero", 0}, Run{"AcrossTheWrap", 65400}),
                         [](const ::testing::TestParamInfo<Run>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
