/*
 * Tests the parts a media stream is assembled from, each apart from the full builder: RTP
 * pipelines, RTCP pipeline heads, statistics records and the handler for a stream's first valid
 * packet. Recording doubles stand below the factories under test, note the arguments they receive
 * and return null, so the checks look at what was asked for and not at working pipelines. Inputs
 * are mostly short SDP texts parsed through the shared fixture. Many tests are tables whose rows
 * differ in one condition, so a failing row points at the rule that changed.
 */
#include "MediaStreamBuilderFixture.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Webrtc/DestinationPipelineHeadFactory.h"
#include "Webrtc/RtcpDestinationPipelineHeadFactory.h"
#include "Webrtc/RtpStreamDestinationPipelineFactory.h"
#include "Webrtc/WebrtcMediaStreamBuilderFirstValidPacketHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using protocol::sdp::SdpAccessHelper;

// Records the pipelines asked for, one per SSRC pair.
class RecordingRtpStreamDestinationFactory final : public IRtpStreamDestinationFactory {
public:
    // This name hides the Pipeline type of the interface inside the class, which is why the
    // overrides spell out the interface's type in full.
    struct Pipeline {
        bool socketEnding;
        uint32_t streamSsrc;
        uint32_t localSsrc;
        // Stays empty for socket-ending pipelines, whose creation call carries no namespace.
        std::string timeSeriesNamespace;
    };

    std::shared_ptr<IRtpStreamDestinationFactory::Pipeline> CreateSocketEndingRtpStreamDestinationPipeline(
        const protocol::rtp::SubscriptionStreamIdentifier&, uint32_t streamSsrc, uint32_t localSsrc,
        const std::shared_ptr<protocol::sdp::SdpMedia>&, const std::shared_ptr<protocol::sdp::SdpMedia>&,
        const std::shared_ptr<protocol::sdp::SdpMedia>&, const std::shared_ptr<network::ITimerFactory>&,
        const std::shared_ptr<network::ISocketManager>&,
        const std::shared_ptr<protocol::stun::ActiveStunConnectionSelectionStrategy>&, const PayloadFilterList&,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>&,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>&,
        const std::shared_ptr<logging::Logger>&) const override {
        pipelines.push_back({true, streamSsrc, localSsrc, ""});
        // Null is enough here: the factory under test must still return a non-null result of its
        // own when the pipelines it collects are null.
        return nullptr;
    }
    std::shared_ptr<IRtpStreamDestinationFactory::Pipeline> CreateStreamEndingRtpStreamDestinationPipeline(
        const std::shared_ptr<protocol::rtp::IRtpMessageSource>&, const protocol::rtp::SubscriptionStreamIdentifier&,
        uint32_t streamSsrc, uint32_t localSsrc, const std::shared_ptr<protocol::sdp::SdpMedia>&,
        const std::shared_ptr<protocol::sdp::SdpMedia>&, const std::shared_ptr<protocol::sdp::SdpMedia>&,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>&, const std::string& timeSeriesNamespace,
        const std::shared_ptr<logging::Logger>&) const override {
        pipelines.push_back({false, streamSsrc, localSsrc, timeSeriesNamespace});
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> CreateStreamSubscriptionToRtpPipelinesAdapter(
        const std::shared_ptr<protocol::rtp::IRtpMessageDestination>&, PipelineMap&& map) const override {
        // Only the keys are kept. They show which SSRCs the adapter would route, while the
        // pipelines behind them are the nulls returned above.
        for (const auto& entry : map) {
            routedSsrcs.push_back(entry.first);
        }
        return std::make_unique<disposable::NullDisposable>();
    }

    // Mutable because the interface's creation methods are const, yet the recording happens inside
    // them.
    mutable std::vector<Pipeline> pipelines;
    mutable std::vector<uint32_t> routedSsrcs;
};

class MediaStreamBuilderPartsTest : public ::testing::Test {
protected:
    std::shared_ptr<IStreamSubscription> SubscriptionOf(const std::string& sections) {
        const auto origin =
            f_.streams.streamManager->CreateStream(f_.streams.Read(StreamTestServices::SessionLines() + sections));
        // Keeps the origin alive until the test ends, so the returned subscription's stream
        // doesn't depend on the subscription holding it.
        origins_.push_back(origin);
        return origin->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none);
    }

    MediaStreamBuilderFixture f_;
    // Declared after the fixture, so the origins are released first, while the stream manager that
    // made them still exists.
    std::vector<std::shared_ptr<IStreamOrigin>> origins_;
};

// The stream's SSRCs pair with the local section's by position; each pair gets one pipeline.
TEST_F(MediaStreamBuilderPartsTest, RtpPipelinesPairSsrcsByPositionOrRefuse) {
    // A non-empty refusal is text the exception must contain, and pairs is then not looked at.
    // With an empty refusal, pairs lists stream SSRC and local SSRC in the order in which the
    // pipelines must be requested.
    struct Case {
        std::string name;
        std::string stream;
        Section local;
        std::vector<std::pair<uint32_t, uint32_t>> pairs;
        std::string refusal;
    };
    const auto audio = [](std::vector<uint32_t> ssrcs) { return SectionText({"audio", "", std::move(ssrcs)}); };
    // In the first row SSRC 11 appears on a cname line and again on an msid line, but must count
    // once. The stream then has two SSRCs, 11 and 22, which pair with 33 and 44; counting lines
    // would give three and a mismatch with the two local ones.
    const std::vector<Case> cases{
        {"two and two, 11 on two lines",
         audio({11, 22}) + "a=ssrc:11 msid:stream track\n",
         {"audio", "sendonly", {33, 44}},
         {{11, 33}, {22, 44}},
         ""},
        {"one and one", audio({255}), {"audio", "sendonly", {7}}, {{255, 7}}, ""},
        {"video stream, audio section",
         SectionText({"video", "", {1}}),
         {"audio", "sendonly", {3}},
         {},
         "Media type of subscription [video] and destination [audio] does not match"},
        {"one local, two stream",
         audio({1, 2}),
         {"audio", "sendonly", {3}},
         {},
         "Expected number of media sdp SSRCs [1] to match number of stream sdp SSRCs [2]"},
        {"no SSRCs at all", audio({}), {"audio", "sendonly", {}}, {}, "Expected stream sdp to contain SSRC"},
        {"no local SSRC", audio({1}), {"audio", "sendonly", {}}, {}, "Expected media sdp to contain SSRC"},
    };
    for (const bool socketEnding : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name + (socketEnding ? " (socket)" : " (stream)"));
            const auto destinations = std::make_shared<RecordingRtpStreamDestinationFactory>();
            const RtpStreamDestinationPipelineFactory factory(destinations, f_.streams.logger);
            const auto subscription = SubscriptionOf(c.stream);
            const auto local = f_.Description({c.local})->GetSdpMedias().front();
            // The remote SSRC 9 occurs in no expected pair: pairing takes only the stream's and
            // the local section's SSRCs.
            const auto remote = f_.Description({{"audio", "recvonly", {9}}})->GetSdpMedias().front();
            const auto create = [&] {
                return socketEnding ? factory.CreateSocketEndingRtpStreamDestinationPipeline(
                                          subscription, local, remote, nullptr, nullptr, nullptr, nullptr, nullptr, {},
                                          f_.streams.logger)
                                    : factory.CreateStreamEndingRtpStreamDestinationPipeline(
                                          subscription, local, remote, nullptr, nullptr, f_.streams.logger);
            };
            if (!c.refusal.empty()) {
                try {
                    create();
                    // ADD_FAILURE records the miss and lets the remaining rows run, where FAIL
                    // would leave the whole test.
                    ADD_FAILURE() << "not refused";
                } catch (const system::TavrinException& e) {
                    EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
                }
                // A refusal has to come before the first pipeline is requested, so refused input
                // leaves nothing half built.
                EXPECT_TRUE(destinations->pipelines.empty());
                continue;
            }
            EXPECT_NE(create(), nullptr);
            // The size must be asserted first, because the loop indexes the recorded pipelines by
            // the expected count.
            ASSERT_EQ(destinations->pipelines.size(), c.pairs.size());
            std::vector<uint32_t> routed;
            for (std::size_t i = 0; i < c.pairs.size(); ++i) {
                const auto& pipeline = destinations->pipelines[i];
                EXPECT_EQ(pipeline.socketEnding, socketEnding);
                EXPECT_EQ(pipeline.streamSsrc, c.pairs[i].first);
                EXPECT_EQ(pipeline.localSsrc, c.pairs[i].second);
                // Stream-ending pipelines keep their series under the SSRC in decimal digits.
                EXPECT_EQ(pipeline.timeSeriesNamespace, socketEnding ? "" : std::to_string(c.pairs[i].first));
                routed.push_back(c.pairs[i].first);
            }
            // Pipelines are compared in order, but the routed SSRCs come from iterating a map, so
            // both lists are sorted and only their contents count.
            std::sort(routed.begin(), routed.end());
            std::sort(destinations->routedSsrcs.begin(), destinations->routedSsrcs.end());
            EXPECT_EQ(destinations->routedSsrcs, routed);
        }
    }
}

TEST_F(MediaStreamBuilderPartsTest, AStreamOfTwoSectionsIsRefused) {
    const RtpStreamDestinationPipelineFactory factory(std::make_shared<RecordingRtpStreamDestinationFactory>(),
                                                      f_.streams.logger);
    const auto two = f_.Description({{"audio", "", {1}}, {"audio", "", {2}}});
    try {
        // Calls the input check directly, with no subscription or pipeline involved. The [2] in
        // the expected message is the number of sections in the description, each of which is
        // valid audio with an SSRC of its own.
        factory.AssertValidInputs(two, two->GetSdpMedias().front(), two->GetSdpMedias().front());
        FAIL() << "not refused";
    } catch (const system::TavrinException& e) {
        EXPECT_NE(std::string(e.what()).find("There should only be 1 media line in the media stream track, but we "
                                             "found [2]."),
                  std::string::npos);
    }
}

TEST_F(MediaStreamBuilderPartsTest, PlainHeadsHandTheSubscriptionBackWithItsRtcpHead) {
    const DestinationPipelineHeadFactory factory(f_.rtcpHeads);
    const auto subscription = SubscriptionOf(SectionText({"audio", "", {5}}));
    const auto local = f_.Description({{"audio", "sendonly", {5}}})->GetSdpMedias().front();
    const auto remote = f_.Description({{"audio", "recvonly", {6}}})->GetSdpMedias().front();
    // Both outputs start out filled, the head with an earlier one and out with another
    // subscription. A call that returned true without writing them would then fail the comparisons
    // below.
    std::shared_ptr<IRtcpDestinationPipelineHead> head = std::make_shared<FakeRtcpHead>(f_.threading.futureFactory, 1);
    // A weak pointer watches the earlier head without keeping it alive. Since head is its only
    // owner, it expires as soon as the factory overwrites head.
    std::weak_ptr<IRtcpDestinationPipelineHead> earlier = head;
    std::shared_ptr<IStreamSubscription> out = SubscriptionOf(SectionText({"audio", "", {7}}));
    ASSERT_TRUE(factory.TryCreatePipelineHeads(nullptr, subscription, local, remote, f_.dispatcher, nullptr, nullptr,
                                               nullptr, nullptr, nullptr, f_.streams.logger, &head, &out));
    EXPECT_EQ(out, subscription);
    EXPECT_TRUE(earlier.expired()) << "the earlier head is released";
    ASSERT_EQ(f_.rtcpHeads->heads.size(), 1u);
    EXPECT_FALSE(f_.rtcpHeads->heads.front().origin);
    // The local section is expected in both roles, as the stream's section and as the local one,
    // because the plain factory adds no section of its own.
    EXPECT_EQ(f_.rtcpHeads->heads.front().stream, local);
    EXPECT_EQ(f_.rtcpHeads->heads.front().local, local);
    EXPECT_EQ(f_.rtcpHeads->heads.front().remote, remote);
    EXPECT_EQ(head, f_.rtcpHeads->heads.front().head);
}

TEST_F(MediaStreamBuilderPartsTest, StatisticsRecordsBelongToTheCallThatMadeThem) {
    using Key = protocol::rtp::RtpSubscriptionStatisticsLookupKey;
    const auto manager = std::make_shared<WebrtcMediaStreamBuilder::SubscriptionRtcpStatisticsManager>();
    const Key key{protocol::rtp::SubscriptionStreamIdentifier(3), protocol::rtp::parsing::RtpSsrc(1234)};
    const auto incoming = protocol::rtp::StatisticsType::Incoming;
    const auto outgoing = protocol::rtp::StatisticsType::Outgoing;
    std::shared_ptr<protocol::rtcp::RtcpSenderReportStatistics> sr;
    std::shared_ptr<protocol::rtcp::RtcpReceiverReportStatistics> rr;

    // One call creates both the sender and the receiver report record for this key and direction.
    // The returned object owns them, so it has to be held for as long as the records are needed.
    auto first = manager->CreateIfNotExist(incoming, key);
    ASSERT_TRUE(manager->TryGetSenderReportStatistics(incoming, key, &sr));
    ASSERT_TRUE(manager->TryGetReceiverReportStatistics(incoming, key, &rr));
    EXPECT_FALSE(manager->TryGetSenderReportStatistics(outgoing, key, &sr)) << "directions are separate";
    // Both records exist already, so this call adds none and its result has nothing to remove.
    // Releasing it must leave the first call's records in place.
    auto second = manager->CreateIfNotExist(incoming, key);
    second.reset();
    EXPECT_TRUE(manager->TryGetSenderReportStatistics(incoming, key, &sr)) << "the second call owned nothing";
    first->Dispose();
    EXPECT_FALSE(manager->TryGetSenderReportStatistics(incoming, key, &sr));
    EXPECT_FALSE(manager->TryGetReceiverReportStatistics(incoming, key, &rr));

    // A record someone else made stays when the call's records go.
    ASSERT_TRUE(manager->TryAddSenderReportStatistics(outgoing, key,
                                                      std::make_shared<protocol::rtcp::RtcpSenderReportStatistics>()));
    {
        // The sender record was added by hand, so this call creates and owns only the receiver
        // record. Leaving the block removes that one and keeps the other, which also shows that
        // destroying the result removes records just as Dispose does.
        const auto partial = manager->CreateIfNotExist(outgoing, key);
        EXPECT_TRUE(manager->TryGetReceiverReportStatistics(outgoing, key, &rr));
    }
    EXPECT_TRUE(manager->TryGetSenderReportStatistics(outgoing, key, &sr));
    EXPECT_FALSE(manager->TryGetReceiverReportStatistics(outgoing, key, &rr));
    // A value cast from 2 must be rejected with an exception, and not be treated as one of the two
    // directions used above.
    EXPECT_THROW(manager->CreateIfNotExist(static_cast<protocol::rtp::StatisticsType>(2), key), std::out_of_range);
}

// The first valid packet of a received section completes what its description left out.
class FirstValidPacketHandlerTest : public ::testing::Test {
protected:
    // These pointers decide how long the sections live. The handler is expected to do nothing once
    // the remote section is gone, so a test drops members of this struct to bring that about.
    struct Setup {
        std::shared_ptr<protocol::sdp::SdpMedia> local;
        std::shared_ptr<protocol::sdp::SdpMedia> remote;
        std::shared_ptr<IStreamOrigin> origin;
        std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup> keyLookup =
            std::make_shared<protocol::rtp::RtpStatisticsKeyLookup>();
        std::shared_ptr<protocol::rtcp::NtpTimeStampConverterCollection> converters =
            std::make_shared<protocol::rtcp::NtpTimeStampConverterCollection>();
        std::shared_ptr<StunUsernameRegistry> usernames = std::make_shared<StunUsernameRegistry>();
        std::shared_ptr<FakeFirstValidPacketNotifier> notifier = std::make_shared<FakeFirstValidPacketNotifier>();
        std::shared_ptr<WebrtcMediaStreamBuilderFirstValidPacketHandler> handler;
        std::shared_ptr<protocol::sdp::Sdp> localSdp, remoteSdp;
    };

    // Builds the stream with the remote section's media type but with its own SSRC list, so a
    // stream can start out knowing less than the remote description. Passing an empty list, as the
    // tests here do, leaves the first packet to supply the SSRC.
    Setup Make(const Section& local, const Section& remote, const std::vector<uint32_t>& streamSsrcs) {
        Setup s;
        s.localSdp = f_.Description({local});
        s.remoteSdp = f_.Description({remote});
        s.local = s.localSdp->GetSdpMedias().front();
        s.remote = s.remoteSdp->GetSdpMedias().front();
        s.origin = f_.streams.streamManager->CreateStream(f_.Description({{remote.media, "", streamSsrcs}}));
        s.handler =
            WebrtcMediaStreamBuilderFirstValidPacketHandler::CreateWebrtcMediaStreamBuilderFirstValidPacketHandler(
                s.origin, s.local, s.remote, s.keyLookup, s.converters, s.usernames,
                f_.firstValidPacketFactory->sdpBuilderFactory, f_.firstValidPacketFactory->sdpAdjuster,
                f_.streams.disposableFactory, s.notifier);
        return s;
    }

    static protocol::rtp::RtpMessageHandlerSourceKey Key(uint32_t ssrc, bool video = false) {
        return {ssrc, video ? protocol::sdp::SdpMediaValueType::kVideo : protocol::sdp::SdpMediaValueType::kAudio};
    }

    MediaStreamBuilderFixture f_;
};

TEST_F(FirstValidPacketHandlerTest, PacketsCompleteTheStreamAsTheirSectionAllows) {
    struct Case {
        std::string name;
        Section local;
        Section remote;
        uint32_t packetSsrc;
        bool video;
        bool mapped;                 // the SSRC reaches the statistics key lookup and gets a converter
        bool described;              // the stream's description gains the SSRC
        std::string registeredUser;  // empty: no STUN registration
    };
    // An empty remote SSRC list accepts any SSRC, while a filled one accepts only its members:
    // with {1111, 2222}, packet 3333 is ignored and 2222 taken. Registration needs a remote user
    // name, and is also skipped when both sides have the same name and the packet's SSRC is a
    // local one. So 88 against local {88} registers nothing, but 88 against local {89} does.
    const std::vector<Case> cases{
        {"silent section learns its SSRC",
         {"audio", "recvonly", {}, "localUfr"},
         {"audio", "sendonly", {}, "remoteUf"},
         1234,
         false,
         true,
         true,
         "remoteUf"},
        {"unlisted SSRC ignored",
         {"audio", "recvonly", {}, "localUfr"},
         {"audio", "sendonly", {1111, 2222}, "remoteUf"},
         3333,
         false,
         false,
         false,
         ""},
        {"listed SSRC accepted",
         {"audio", "recvonly", {}, "localUfr"},
         {"audio", "sendonly", {1111, 2222}, "remoteUf"},
         2222,
         false,
         true,
         true,
         "remoteUf"},
        {"other media type ignored",
         {"video", "recvonly", {}, "localUfr"},
         {"video", "sendonly", {}, "remoteUf"},
         5,
         false,
         false,
         false,
         ""},
        {"no remote user name, no registration",
         {"audio", "recvonly", {}, "localUfr"},
         {"audio", "sendonly", {}, ""},
         77,
         false,
         true,
         true,
         ""},
        {"same user name and SSRC on both sides",
         {"audio", "recvonly", {88}, "sameUfrag"},
         {"audio", "sendonly", {}, "sameUfrag"},
         88,
         false,
         true,
         true,
         ""},
        {"same user name, other local SSRC",
         {"audio", "recvonly", {89}, "sameUfrag"},
         {"audio", "sendonly", {}, "sameUfrag"},
         88,
         false,
         true,
         true,
         "sameUfrag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Make(c.local, c.remote, {});
        // Uses the stream's own identifier, so only the media type, the SSRC and the user names
        // decide the outcome.
        s.notifier->Raise(s.origin->GetStreamId().GetValue(), Key(c.packetSsrc, c.video), nullptr, 0);
        EXPECT_EQ(static_cast<bool>(s.keyLookup->TryGetKey(protocol::rtp::parsing::RtpSsrc(c.packetSsrc))), c.mapped);
        std::shared_ptr<const time::INtpTimeStampConverter> converter;
        EXPECT_EQ(s.converters->TryGetNtpTimeStampConverter(protocol::rtp::parsing::RtpSsrc(c.packetSsrc), &converter),
                  c.mapped);
        const auto ssrcs = SdpAccessHelper::GetSsrcs(s.origin->GetSdp()->GetSdpMedias().front());
        // The description gains the packet's SSRC alone. In the "listed" row that means {2222},
        // without the 1111 that the remote section also lists.
        EXPECT_EQ(ssrcs, c.described ? std::vector<uint32_t>{c.packetSsrc} : std::vector<uint32_t>{});
        // Rows that expect no registration search under the remote section's own name, the one an
        // unwanted entry would carry.
        const auto entries = s.usernames->FindByUsername(c.registeredUser.empty() ? c.remote.ufrag : c.registeredUser);
        EXPECT_EQ(entries.size(), c.registeredUser.empty() ? 0u : 1u);
    }
}

TEST_F(FirstValidPacketHandlerTest, GoneStreamsAndMismatchesAreReportedNotThrown) {
    // Stays in scope for the whole test, because the mismatched events below are to be reported
    // and not thrown.
    tavrin::test::ExpectedDebugAssertions expected;
    // Another stream's identifier: reported, the description stays, the SSRC maps to the event's stream.
    auto s = Make({"audio", "recvonly", {}, "localUfr"}, {"audio", "sendonly", {}, "remoteUf"}, {});
    // Adding 5 gives an identifier that differs from this stream's, whatever number the manager
    // assigned.
    const uint32_t other = s.origin->GetStreamId().GetValue() + 5;
    s.notifier->Raise(other, Key(42), nullptr, 0);
    EXPECT_TRUE(SdpAccessHelper::GetSsrcs(s.origin->GetSdp()->GetSdpMedias().front()).empty());
    const auto key = s.keyLookup->TryGetKey(protocol::rtp::parsing::RtpSsrc(42));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->streamIdentifier.GetValue(), other);
    // A known SSRC: the description still gains it, the mapping stays the first one.
    s.notifier->Raise(s.origin->GetStreamId().GetValue(), Key(42), nullptr, 0);
    EXPECT_EQ(SdpAccessHelper::GetSsrcs(s.origin->GetSdp()->GetSdpMedias().front()), std::vector<uint32_t>{42});
    // The first mapping wins: the second event for SSRC 42 carries the right stream, yet the
    // lookup still names the one from the first event.
    EXPECT_EQ(s.keyLookup->TryGetKey(protocol::rtp::parsing::RtpSsrc(42))->streamIdentifier.GetValue(), other);

    // The remote section gone: nothing happens, and nothing leaves the RTP handler's thread.
    auto gone = Make({"audio", "recvonly", {}, "localUfr"}, {"audio", "sendonly", {}, "remoteUf"}, {});
    const auto id = gone.origin->GetStreamId().GetValue();
    // Both pointers have to go, since the description holds the section as well; leaving either
    // would keep it alive and the event would be handled normally.
    gone.remote.reset();
    gone.remoteSdp.reset();
    EXPECT_NO_THROW(gone.notifier->Raise(id, Key(43), nullptr, 0));
    EXPECT_FALSE(gone.keyLookup->TryGetKey(protocol::rtp::parsing::RtpSsrc(43)));

    // The handler gone: its listener leaves the notifier.
    auto released = Make({"audio", "recvonly", {}, "localUfr"}, {"audio", "sendonly", {}, "remoteUf"}, {});
    // With the test's pointer reset the handler must be destroyed, so a listener count of 0 also
    // shows that the notifier doesn't keep it alive.
    released.handler.reset();
    EXPECT_EQ(released.notifier->LiveListeners(), 0u);
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

// Records what each head was made with.
class RecordingHeadCreator final : public IRtcpDestinationPipelineHeadCreator {
public:
    // One record type serves both kinds of head: mediaSsrcs stays empty for origin heads, and
    // controls keeps its defaults for subscription heads, whose creation call receives none.
    struct Head {
        uint32_t senderSsrc;
        std::vector<uint32_t> mediaSsrcs;
        protocol::bitrate::BitRateControlsType controls;
    };
    std::shared_ptr<IRtcpDestinationPipelineHead> CreateRtcpDestinationOriginPipelineHead(
        const protocol::rtp::StreamIdentifier&, uint32_t senderSsrc,
        const std::shared_ptr<protocol::rtcp::IRtcpDestinationOriginPipelineHeadInitialization>&,
        const std::shared_ptr<protocol::rtcp::IRtcpDestinationOrigin>&, const std::shared_ptr<protocol::sdp::SdpMedia>&,
        const std::shared_ptr<protocol::sdp::SdpMedia>&, const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>&,
        const std::shared_ptr<const RtpTimeSeriesBuilderFactory>&,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>&,
        const protocol::bitrate::BitRateControlsType& controls,
        const std::shared_ptr<logging::Logger>&) const override {
        heads.push_back({senderSsrc, {}, controls});
        return nullptr;
    }
    std::shared_ptr<IRtcpDestinationPipelineHead> CreateRtcpDestinationSubscriptionPipelineHead(
        const protocol::rtp::SubscriptionStreamIdentifier&, uint32_t senderSsrc,
        const std::vector<uint32_t>& mediaSsrcs,
        const std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>&,
        const std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscription>&,
        const std::shared_ptr<protocol::rtcp::IRtcpSourceSubscription>&,
        const std::shared_ptr<protocol::sdp::SdpMedia>&, const std::shared_ptr<protocol::sdp::SdpMedia>&,
        const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>&,
        const std::shared_ptr<time::INtpTimeStampConverter>&, const std::shared_ptr<const RtpTimeSeriesBuilderFactory>&,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>&,
        const std::shared_ptr<logging::Logger>&) const override {
        heads.push_back({senderSsrc, mediaSsrcs, {}});
        return nullptr;
    }
    mutable std::vector<Head> heads;
};

class RtcpDestinationPipelineHeadFactoryTest : public ::testing::Test {
protected:
    RtcpDestinationPipelineHeadFactoryTest() {
        // Each field gets a recognisable value, so a head whose controls were rebuilt from
        // defaults instead of copied shows up in the comparisons.
        controls_.MaximumBitRateInBps = system::BitsPerSecond(2000000);
        controls_.InitialBitRateInBps = system::BitsPerSecond(800000);
        controls_.MinimumBitRateInBps = system::BitsPerSecond(100000);
        controls_.TargetBandwidthUtilizationPercentage = 80;
        controls_.BitRateThresholds = {300000, 600000};
    }
    std::shared_ptr<protocol::sdp::SdpMedia> Media(const std::string& direction, std::vector<uint32_t> ssrcs,
                                                   const std::string& extra = "") {
        // The extra text follows the only section's lines, so an attribute such as b=AS applies to
        // that section and not to the session. The parsed description is stored to keep it alive
        // along with the section that is returned.
        descriptions_.push_back(f_.streams.Read(StreamTestServices::SessionLines() +
                                                SectionText({"video", direction, std::move(ssrcs)}) + extra));
        return descriptions_.back()->GetSdpMedias().front();
    }
    RtcpDestinationPipelineHeadFactory Factory() {
        // The SSRC generator always answers 9, a number none of the sections here use, so a drawn
        // sender SSRC can't be mistaken for one read from a description.
        return RtcpDestinationPipelineHeadFactory(
            creator_, f_.threadDispatchedStreamManager, std::make_shared<StreamAdapterFactory>(), [] { return 9u; },
            f_.streams.logger, controls_);
    }

    MediaStreamBuilderFixture f_;
    std::shared_ptr<RecordingHeadCreator> creator_ = std::make_shared<RecordingHeadCreator>();
    protocol::bitrate::BitRateControlsType controls_;
    std::vector<std::shared_ptr<protocol::sdp::Sdp>> descriptions_;
};

TEST_F(RtcpDestinationPipelineHeadFactoryTest, OriginHeadsTakeTheReceiveOnlySsrcOrDrawOne) {
    struct Case {
        std::string direction;
        std::vector<uint32_t> ssrcs;
        uint32_t sender;
    };
    const auto factory = Factory();
    // A receive-only section lends its first SSRC, so {77, 78} gives 77, and with none listed the
    // drawn 9 is used. For sendonly and sendrecv the 77 is passed over and 9 is drawn, as their
    // SSRC belongs to media being sent.
    for (const Case& c : {Case{"recvonly", {77, 78}, 77}, Case{"recvonly", {}, 9}, Case{"sendonly", {77}, 9},
                          Case{"sendrecv", {77}, 9}}) {
        SCOPED_TRACE(c.direction + std::to_string(c.ssrcs.size()));
        const auto local = Media(c.direction, c.ssrcs);
        const auto remote = Media("sendonly", {5});
        const auto origin = f_.streams.streamManager->CreateStream(f_.Description({{"video", "", {5}}}));
        // The creator is shared by all rows, so earlier heads have to be cleared for the count of
        // one to hold.
        creator_->heads.clear();
        factory.CreateRtcpPipelineHead(remote, local, remote, nullptr, origin, f_.dispatcher, nullptr, nullptr, nullptr,
                                       f_.streams.logger);
        ASSERT_EQ(creator_->heads.size(), 1u);
        EXPECT_EQ(creator_->heads.front().senderSsrc, c.sender);
        EXPECT_EQ(creator_->heads.front().controls.MaximumBitRateInBps, controls_.MaximumBitRateInBps);
    }
}

TEST_F(RtcpDestinationPipelineHeadFactoryTest, AnnouncedBitRateCapsOnlyThatHead) {
    const auto factory = Factory();
    // b=AS is given in kilobits per second, so 500 means 500,000 bits per second, below the
    // configured maximum of 2,000,000.
    const auto stream = Media("sendonly", {5}, "b=AS:500\n");
    const auto local = Media("recvonly", {6});
    const auto origin = f_.streams.streamManager->CreateStream(f_.Description({{"video", "", {5}}}));
    factory.CreateRtcpPipelineHead(stream, local, stream, nullptr, origin, f_.dispatcher, nullptr, nullptr, nullptr,
                                   f_.streams.logger);
    // The section with the bit rate line is now only the remote argument, while the stream
    // argument has no such line. This head must keep 2,000,000, which shows that the cap is read
    // from the stream's section.
    factory.CreateRtcpPipelineHead(local, local, stream, nullptr, origin, f_.dispatcher, nullptr, nullptr, nullptr,
                                   f_.streams.logger);
    ASSERT_EQ(creator_->heads.size(), 2u);
    const auto& capped = creator_->heads[0].controls;
    // The maximum is optional, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(capped.MaximumBitRateInBps);
    EXPECT_EQ(*capped.MaximumBitRateInBps, system::BitsPerSecond(500000));
    EXPECT_EQ(capped.InitialBitRateInBps, controls_.InitialBitRateInBps);
    EXPECT_EQ(capped.MinimumBitRateInBps, controls_.MinimumBitRateInBps);
    EXPECT_EQ(capped.TargetBandwidthUtilizationPercentage, controls_.TargetBandwidthUtilizationPercentage);
    EXPECT_EQ(capped.BitRateThresholds, controls_.BitRateThresholds);
    // Capping has to work on a copy of the controls. If the first call had written into the
    // factory's own, this second head would show 500,000.
    EXPECT_EQ(creator_->heads[1].controls.MaximumBitRateInBps, controls_.MaximumBitRateInBps)
        << "the factory's own stay";
}

// The sender reports of a sent stream carry its media SSRC, never a drawn one.
TEST_F(RtcpDestinationPipelineHeadFactoryTest, SentStreamsReportAsTheirMediaSsrc) {
    const auto factory = Factory();
    const auto local = Media("sendonly", {11, 22});
    const auto remote = Media("recvonly", {33});
    const auto origin = f_.streams.streamManager->CreateStream(f_.Description({{"video", "", {11, 22}}}));
    const auto subscription = origin->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none);
    factory.CreateRtcpPipelineHead(local, local, remote, nullptr, subscription, nullptr, nullptr, nullptr, nullptr,
                                   f_.streams.logger);
    ASSERT_EQ(creator_->heads.size(), 1u);
    // The first of the stream's SSRCs, 11, becomes the sender, although the generator would have
    // offered 9. The full list {11, 22} is passed on beside it.
    EXPECT_EQ(creator_->heads.front().senderSsrc, 11u);
    EXPECT_EQ(creator_->heads.front().mediaSsrcs, (std::vector<uint32_t>{11, 22}));
    try {
        // The local section still lists 11 and 22, but the stream's section lists none, and the
        // call is refused instead of falling back to either the local SSRCs or a drawn one.
        factory.CreateRtcpPipelineHead(Media("sendonly", {}), local, remote, nullptr, subscription, nullptr, nullptr,
                                       nullptr, nullptr, f_.streams.logger);
        FAIL() << "not refused";
    } catch (const system::TavrinException& e) {
        EXPECT_NE(std::string(e.what()).find("Expected stream Sdp to contain SSRCs but it didn't"), std::string::npos);
    }
    // The count is still one, so the refusal came before the creator was asked for a second head.
    EXPECT_EQ(creator_->heads.size(), 1u);
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
