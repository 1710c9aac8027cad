// The playout-delay element byte for byte (RFC 8285 one-byte and two-byte forms): written into the
// first packet of each frame with the rate-limited minimum, delays held to 12 bits and the minimum
// to the maximum, under the negotiated id; taken out again on the receive side.
#include "Rtp/PlayoutDelayHeaderExtensionAddingFilter.h"
#include "Rtp/PlayoutDelayHeaderExtensionRemovingFilter.h"
#include "Rtp/RateLimitedPlayoutDelayUpdateStrategy.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Sdp/HeaderExtensionUris.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using pipeline::MediaMarker;
using pipeline::MediaType;
using pipeline::Payload;
using pipeline::PayloadContainer;
using std::chrono::milliseconds;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::ToHex;
using PayloadSink = pipeline::MediaSinkHandler2<const std::shared_ptr<Payload>&>;
using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

// Builds a payload whose data is the header extension block followed by the rest, both given as
// hex. extensionSize is the size the payload info declares for the block: -1 takes the real size,
// while another value lets a test declare a size the data does not bear out, such as 12 over two
// bytes. The default marker makes a packet the last of its frame, so that the next one starts a
// new frame.
std::shared_ptr<Payload> PlayoutDelayHeaderExtensionFiltersPayloadOf(
    const std::string& block, const std::string& rest, MediaMarker marker = MediaMarker::kLastPacketInFrame,
    MediaType mediaType = MediaType::kRtp, int extensionSize = -1, int64_t mediaTimeMs = 0) {
    pipeline::rtp::RtpPayloadInfo info;
    info.type = 96;
    auto bytes = FromHex(block);
    info.extensionHeaderSize = static_cast<uint32_t>(extensionSize < 0 ? bytes.size() : extensionSize);
    const auto after = FromHex(rest);
    bytes.insert(bytes.end(), after.begin(), after.end());
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(mediaType)
        .WithSequenceNumber(7)
        .WithMarker(marker)
        .WithTimeStamp(std::chrono::microseconds(mediaTimeMs * 1000))
        .WithMediaData(protocol::test::BufferOf(bytes))
        .WithPayloadInfo(pipeline::PayloadInfo(info, mediaType))
        .BuildPayload();
}

// Covers the whole data, extension block included. Expected values written with spaces go through
// ToHex(FromHex(...)) first, so that both sides are in the same compact form.
std::string Hex(const Payload& payload) {
    return ToHex(tavrin::crypto::test::BytesOf(payload.GetBuffer2()));
}

// A strategy that always answers one value.
class FixedStrategy : public IPlayoutDelayUpdateStrategy {
public:
    explicit FixedStrategy(milliseconds value) : value_(value) {}
    milliseconds GetCurrentValue() const override { return value_; }
    // Ignoring the target here and the time below keeps the minimum a plain input of the test,
    // whatever the filter asks for and whenever it asks.
    void SetTargetValue(const milliseconds&) override {}
    milliseconds ComputeUpdatedValue(const TimePoint&) override { return value_; }

private:
    milliseconds value_;
};

class PlayoutDelayHeaderExtensionFiltersTest : public testing::Test {
protected:
    // The minimum reaches the filter only through a strategy: without one it is wrapped in a
    // FixedStrategy, and when one is given the minimum argument has no effect. The reader and the
    // filter get the same map, since the id used to find an existing element must be the id under
    // which the new one is written.
    std::shared_ptr<PlayoutDelayHeaderExtensionAddingFilter> Adding(
        milliseconds minimum, milliseconds maximum,
        const std::shared_ptr<const parsing::RtpHeaderExtensionMap>& map =
            parsing::RtpHeaderExtensionMap::CreateDefault(),
        std::shared_ptr<IPlayoutDelayUpdateStrategy> strategy = nullptr) {
        if (strategy == nullptr) {
            strategy = std::make_shared<FixedStrategy>(minimum);
        }
        return std::make_shared<PlayoutDelayHeaderExtensionAddingFilter>(
            strategy, maximum, factory_, parsing::RtpMessageReaderFactory(map).GetHeaderExtensionReader(), map);
    }

    // What the adding filter passes on; null when it passes nothing.
    static std::shared_ptr<Payload> Add(PlayoutDelayHeaderExtensionAddingFilter& filter,
                                        const std::shared_ptr<Payload>& payload) {
        // Travels beside the filtered payload in the container. It is compared by pointer below,
        // so the filter must hand on this very object and not a copy of it.
        const auto line = PlayoutDelayHeaderExtensionFiltersPayloadOf("", "");
        std::vector<PayloadContainer> out;
        filter.ApplyFilter(PayloadContainer(payload, line),
                           pipeline::MediaSinkHandler2<PayloadContainer&&>(
                               [&](PayloadContainer&& passed) { out.push_back(std::move(passed)); }));
        // More than one output fails here, but none is left to the caller to judge, because a
        // dropped packet is the right result for some inputs.
        EXPECT_LE(out.size(), 1u);
        if (out.empty()) {
            return nullptr;
        }
        EXPECT_TRUE(out[0].assemblyLinePayload.has_value() && *out[0].assemblyLinePayload == line);
        return out[0].payload;
    }

    // Uses the fixture's filter, which works under the default map. Null comes back when nothing
    // was passed on, and also when a null payload was passed through.
    std::shared_ptr<Payload> Remove(const std::shared_ptr<Payload>& payload) {
        std::vector<std::shared_ptr<Payload>> out;
        removing_.ApplyFilter(payload,
                              PayloadSink([&](const std::shared_ptr<Payload>& passed) { out.push_back(passed); }));
        EXPECT_LE(out.size(), 1u);
        return out.empty() ? nullptr : out[0];
    }

    // removing_ is built from map_ and factory_, and members are initialised in the order they are
    // declared, so these two must stay above it.
    std::shared_ptr<const parsing::RtpHeaderExtensionMap> map_ = parsing::RtpHeaderExtensionMap::CreateDefault();
    std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory> factory_ =
        std::make_shared<parsing::ExtendedPayloadBuilderFactory>(std::make_shared<memory::BufferFactory>(),
                                                                 parsing::RtpHeaderExtensionWriter());
    PlayoutDelayHeaderExtensionRemovingFilter removing_{
        factory_, parsing::RtpMessageReaderFactory(map_).GetHeaderExtensionReader(), map_};
};

TEST_F(PlayoutDelayHeaderExtensionFiltersTest, WritesTheDelaysAndRemovesThemAgain) {
    struct Case {
        const char* name;
        int64_t minimumMs;
        int64_t maximumMs;
        std::string block;
        std::string added;    // the data after the adding filter, the rest "aabb" included
        std::string removed;  // the same after the removing filter
    };
    // Delays are written in units of 10 ms, 12 bits each, minimum first. 50 and 100 ms become 5
    // and 10, so 00500a behind the byte 52, which is id 5 with length field 2, meaning three
    // bytes. 1999 ms gives 199, or 0c7, and 45000 ms gives 4500, cut to 4095, or fff. In the
    // two-byte form the element opens with id 05 and the plain length 03, and zero padding fills
    // the block up to a multiple of four bytes.
    const std::vector<Case> cases = {
        {"no block", 50, 100, "", "bede0001 5200500a aabb", "aabb"},
        {"remainders dropped, 12 bits at most", 1999, 45000, "", "bede0001 520c7fff aabb", "aabb"},
        {"the minimum held to the maximum", 50, 20, "", "bede0001 52002002 aabb", "aabb"},
        {"a negative minimum is 0", -30, 100, "", "bede0001 5200000a aabb", "aabb"},
        {"appended after the others", 50, 100, "bede0001 32aabbcc", "bede0002 32aabbcc 5200500a aabb",
         "bede0001 32aabbcc aabb"},
        {"replaced where it stands", 50, 100, "bede0002 52fffff0 32aabbcc", "bede0002 5200500a 32aabbcc aabb",
         "bede0001 32aabbcc aabb"},
        {"two-byte form kept", 50, 100, "10000002 0203aabbcc 000000", "10000003 0203aabbcc 050300500a 0000 aabb",
         "10000002 0203aabbcc 000000 aabb"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each row needs a new filter, so that its packet counts as the first of a frame and gets
        // the element.
        const auto filter = Adding(milliseconds(test.minimumMs), milliseconds(test.maximumMs));
        const auto added = Add(*filter, PlayoutDelayHeaderExtensionFiltersPayloadOf(test.block, "aabb"));
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(Hex(*added), ToHex(FromHex(test.added)));
        // The 2 taken off is the size of the rest "aabb", which lies behind the block and must not
        // be counted in it. With no block left after removal the size is 0.
        EXPECT_EQ(added->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, FromHex(test.added).size() - 2);
        EXPECT_EQ(added->GetSequenceNumber(), 7u);
        // Removal starts from what the adding filter made, not from the row's input. If the
        // playout delay was the only element, the block header goes with it; otherwise the word
        // count in the block header shrinks again. A value that was replaced does not come back.
        const auto removed = Remove(added);
        ASSERT_NE(removed, nullptr);
        EXPECT_EQ(Hex(*removed), ToHex(FromHex(test.removed)));
        EXPECT_EQ(removed->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, FromHex(test.removed).size() - 2);
    }
    const auto filter = Adding(milliseconds(50), milliseconds(100));
    // The rows above grow by eight bytes at most, a four-byte block header and a four-byte
    // element, which stays within the 12 announced here.
    EXPECT_EQ(filter->GetPotentialSizeAddedToContainer(), 12u);
    EXPECT_EQ(removing_.GetPotentialSizeAddedToContainer(), 0u);
    std::ostringstream printed;
    filter->Print(&printed);
    removing_.Print(&printed);
    // The printed minimum can only come from the strategy, as the filter is given no other; the
    // maximum is its own.
    EXPECT_EQ(printed.str(),
              "PlayoutDelayHeaderExtensionAddingFilter[minimumPlayoutDelay=50ms,maximumPlayoutDelay=100ms]"
              "PlayoutDelayHeaderExtensionRemovingFilter");
}

TEST_F(PlayoutDelayHeaderExtensionFiltersTest, UsesTheNegotiatedId) {
    // Maps the playout-delay URI to id 12, so the element byte becomes c2 instead of the 52 of the
    // default map.
    const sdp::SdpExtMapAttributeValueContent line(12, boost::none, sdp::HeaderExtensionUris::kPlayoutDelay,
                                                   boost::none);
    const auto negotiated = parsing::RtpHeaderExtensionMap::CreateFromExtMap({line});
    const auto filter = Adding(milliseconds(50), milliseconds(100), negotiated);
    // An element 5 of the peer's is not ours under this map: it stays, ours goes after it as id 12.
    const auto added = Add(*filter, PlayoutDelayHeaderExtensionFiltersPayloadOf("bede0001 52fffff0", "aabb"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(Hex(*added), ToHex(FromHex("bede0002 52fffff0 c200500a aabb")));
    // The fixture's removing_ would not do here: under the default map it looks for id 5 and would
    // take out the peer's element instead of ours.
    PlayoutDelayHeaderExtensionRemovingFilter removing(
        factory_, parsing::RtpMessageReaderFactory(negotiated).GetHeaderExtensionReader(), negotiated);
    std::shared_ptr<Payload> removed;
    removing.ApplyFilter(added, PayloadSink([&](const std::shared_ptr<Payload>& passed) { removed = passed; }));
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(Hex(*removed), ToHex(FromHex("bede0001 52fffff0 aabb")));
}

TEST_F(PlayoutDelayHeaderExtensionFiltersTest, MarksOnlyTheFirstPacketOfEachFrame) {
    // One filter serves all the steps, because it has to remember from packet to packet whether
    // the next one starts a frame.
    const auto filter = Adding(milliseconds(50), milliseconds(100));
    struct Step {
        MediaMarker marker;
        MediaType type;
        bool marked;
    };
    // The very first packet starts a frame. The third one ends it, and the control and SRTP
    // packets that follow neither get the element nor use up the start of the next frame, so the
    // sixth packet is marked. That one is a whole frame by itself, which makes the seventh a first
    // packet again.
    const std::vector<Step> steps = {
        {MediaMarker::kNone, MediaType::kRtp, true},
        {MediaMarker::kNone, MediaType::kRtp, false},
        {MediaMarker::kLastPacketInFrame, MediaType::kRtp, false},
        {MediaMarker::kNone, MediaType::kControl, false},
        {MediaMarker::kNone, MediaType::kSrtp, false},
        {MediaMarker::kLastPacketInFrame, MediaType::kRtp, true},
        {MediaMarker::kNone, MediaType::kRtp, true},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const auto input = PlayoutDelayHeaderExtensionFiltersPayloadOf("", "aabb", steps[i].marker, steps[i].type);
        const auto output = Add(*filter, input);
        ASSERT_NE(output, nullptr);
        // Pointers are compared: a packet that gets the element comes out as a new payload, any
        // other as the same object.
        EXPECT_EQ(output != input, steps[i].marked);
    }
}

TEST_F(PlayoutDelayHeaderExtensionFiltersTest, WhatPassesUnchangedAndWhatIsDropped) {
    // Three inputs come back as the same object: a packet without an extension block, an SRTP
    // packet although its block holds an element with id 5, and null.
    for (const auto& payload :
         {PlayoutDelayHeaderExtensionFiltersPayloadOf("", "aabb"),
          PlayoutDelayHeaderExtensionFiltersPayloadOf("bede0001 52005000", "", MediaMarker::kNone, MediaType::kSrtp),
          std::shared_ptr<Payload>()}) {
        EXPECT_EQ(Remove(payload), payload);
    }
    // Here the block is readable but has no playout delay. Only the bytes are compared, so the
    // filter is free to build a new payload as long as the data is equal.
    const auto other = PlayoutDelayHeaderExtensionFiltersPayloadOf("bede0001 32aabbcc", "aa");
    const auto rebuilt = Remove(other);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(Hex(*rebuilt), Hex(*other));
    {
        tavrin::test::ExpectedDebugAssertions expected;
        // Other filters' tests in this process may have just written the same warnings.
        tavrin::test::UnthrottledWarnings unthrottled;
        tavrin::test::CapturingLogSink log;
        const auto filter = Adding(milliseconds(50), milliseconds(100));
        // The byte 3f announces id 3 with 16 bytes of data, but only three bytes are left in the
        // block, so it cannot be read. The adding filter then writes a new block with its own
        // element alone and keeps the media bytes "aabb".
        const auto added = Add(*filter, PlayoutDelayHeaderExtensionFiltersPayloadOf("bede0001 3f000000", "aabb"));
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(Hex(*added), "bede00015200500aaabb");
        EXPECT_TRUE(log.Contains("Unable to read header extension buffer [bede00013f000000] from payload ["));
        // On the receive side the same block is no reason to drop or alter the packet: it is
        // passed on as the same object.
        const auto unreadable = PlayoutDelayHeaderExtensionFiltersPayloadOf("bede0001 3f000000", "aabb");
        EXPECT_EQ(Remove(unreadable), unreadable);
    }
    {
        tavrin::test::ExpectedDebugAssertions expected;
        // Other filters' tests in this process may have just written the same warnings.
        tavrin::test::UnthrottledWarnings unthrottled;
        tavrin::test::CapturingLogSink log;
        const auto filter = Adding(milliseconds(50), milliseconds(100));
        // The declared extension size of 12 goes beyond the two bytes of data, so there is no
        // telling where the media begins. Both filters drop such a packet, unlike the unreadable
        // block above, whose size was right.
        EXPECT_EQ(Add(*filter,
                      PlayoutDelayHeaderExtensionFiltersPayloadOf("bede", "", MediaMarker::kNone, MediaType::kRtp, 12)),
                  nullptr);
        EXPECT_TRUE(log.Contains("Unable to build payload with updated header extension. Input payload ["));
        EXPECT_EQ(
            Remove(PlayoutDelayHeaderExtensionFiltersPayloadOf("bede", "", MediaMarker::kNone, MediaType::kRtp, 12)),
            nullptr);
        EXPECT_TRUE(
            log.Contains("Encountered a corrupt packet of size [2] and nominal header extension size [12], "
                         "full payload ["));
    }
}

TEST(RateLimitedPlayoutDelayUpdateStrategyTest, StepsTowardTheTargetWithinBothLimits) {
    struct Case {
        const char* name;
        int64_t initialMs;
        int64_t targetMs;
        std::vector<std::pair<int64_t, int64_t>> calls;  // time in ms, value expected
    };
    // With 15 ms per second, 1000 ms allow 15, so 50 becomes 65, and 100 ms more allow 1.5,
    // rounded to 2, so 67. Ten seconds would allow 150 but are cut to 50. Calls 20 ms apart allow
    // 0.3 each, which rounds to 0, and the time of such a call is still used up; otherwise 40 ms
    // would add up to 0.6 and move the value. A step back in time changes nothing but resets the
    // clock, so going from 0 to 1000 again gives the full 15.
    const std::vector<Case> cases = {
        {"15 ms per second, halves rounded away from zero", 50, 200, {{0, 50}, {1000, 65}, {1100, 67}}},
        {"at most 50 ms per call", 50, 200, {{0, 50}, {10000, 100}, {20000, 150}, {30000, 200}, {40000, 200}}},
        {"calls 20 ms apart never move", 50, 200, {{0, 50}, {20, 50}, {40, 50}, {60, 50}}},
        {"down to the target, never below", 100, 90, {{0, 100}, {500, 92}, {1000, 90}, {5000, 90}}},
        {"the first call only starts the clock", 50, 200, {{7000, 50}, {8000, 65}}},
        {"time going back counts as none", 50, 200, {{1000, 50}, {0, 50}, {1000, 65}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RateLimitedPlayoutDelayUpdateStrategy strategy(milliseconds(c.initialMs), milliseconds(15), milliseconds(50));
        // The time of this call must not count once a target is set. If it did, the row starting
        // at 7000 ms would move by 50 at once instead of staying at 50.
        EXPECT_EQ(strategy.ComputeUpdatedValue(TimePoint(milliseconds(0))), milliseconds(c.initialMs));  // no target
        strategy.SetTargetValue(milliseconds(c.targetMs));
        for (const auto& call : c.calls) {
            EXPECT_EQ(strategy.ComputeUpdatedValue(TimePoint(milliseconds(call.first))), milliseconds(call.second))
                << "at " << call.first;
        }
        EXPECT_EQ(strategy.GetCurrentValue(), milliseconds(c.calls.back().second));
    }
}

TEST(RateLimitedPlayoutDelayUpdateStrategyTest, RefusesLimitsNotAboveZero) {
    tavrin::test::CapturingLogSink log;
    struct Case {
        int64_t perSecond;
        int64_t perUpdate;
        const char* message;
    };
    // In the first row both limits are zero, and the message expected is the one for the limit per
    // second, so that one is checked first. The second row has a valid limit per second to get to
    // the other check.
    for (const auto& c : std::vector<Case>{{0, 0, "maximumChangePerOneSecond [0ms] must be bigger than zero"},
                                           {15, -1, "maximumChangePerUpdate [-1ms] must be bigger than zero"}}) {
        try {
            RateLimitedPlayoutDelayUpdateStrategy strategy(milliseconds(50), milliseconds(c.perSecond),
                                                           milliseconds(c.perUpdate));
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const system::TavrinException& exception) {
            EXPECT_NE(std::string(exception.what()).find(c.message), std::string::npos) << exception.what();
        }
    }
}

TEST_F(PlayoutDelayHeaderExtensionFiltersTest, TheStrategyRunsOnTheMediaTimeOfMarkedPackets) {
    auto strategy =
        std::make_shared<RateLimitedPlayoutDelayUpdateStrategy>(milliseconds(50), milliseconds(15), milliseconds(50));
    strategy->SetTargetValue(milliseconds(200));
    // The minimum of 0 is not used, as a strategy is given. The fixed maximum of 300 ms is written
    // as 30, or 01e.
    const auto filter = Adding(milliseconds(0), milliseconds(300), map_, strategy);
    // The media times are one second apart, so the minimum goes from 50 to 65 ms, written as 5 and
    // then 6 with the remainder dropped. The calls themselves follow each other at once, so a
    // strategy driven by the wall clock would still write 5 for the second frame.
    const std::vector<std::pair<int64_t, std::string>> frames = {{0,
                                                                  "52005"
                                                                  "01e"},
                                                                 {1000,
                                                                  "52006"
                                                                  "01e"}};
    for (const auto& frame : frames) {
        const auto added = Add(*filter, PlayoutDelayHeaderExtensionFiltersPayloadOf(
                                            "", "", MediaMarker::kLastPacketInFrame, MediaType::kRtp, -1, frame.first));
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(Hex(*added), ToHex(FromHex("bede0001" + frame.second)));
    }
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
