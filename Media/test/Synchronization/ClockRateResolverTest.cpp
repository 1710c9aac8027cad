/*
 * Checks how a clock rate resolver is built from a session description and how it answers hits and
 * misses. The descriptions are put together from text fragments, parsed by the SDP test support
 * and given to the factory; the miss test constructs resolvers directly so that it can choose the
 * default and the map.
 */
#include "Media/ClockRateResolverFactory.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "ProtocolTest/SdpCodecTestSupport.h"

#include "Common/System/TavrinException.h"
#include "Protocol/Sdp/Sdp.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaProtocol;

// The session part has to come first in a description, with the media sections appended to it. SDP
// lines end in CRLF.
const std::string kSession = "v=0\r\no=- 1 1 IN IP4 192.0.2.1\r\ns=-\r\nt=0 0\r\n";
// Payload types 96 and 98 both name VP8 at different rates, which gives the resolver a duplicate
// to settle.
const std::string kVideo =
    "m=video 9 UDP/TLS/RTP/SAVPF 96 97 98\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 VP8/90000\r\n"
    "a=rtpmap:97 H264/90000\r\na=rtpmap:98 VP8/45000\r\n";
// In opus/48000/2 the clock rate is 48000; the 2 is the channel count.
const std::string kAudio = "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:111 opus/48000/2\r\n";

class ClockRateResolverTest : public testing::Test {
protected:
    // The check on the parsed description does not stop the test; it prints the text, and the
    // factory is still called.
    std::shared_ptr<ClockRateResolver> FromText(
        const std::string& text,
        ClockResolverResolutionMissMode mode = ClockResolverResolutionMissMode::kReturnDefaultWithDebugAssert) {
        const auto sdp = support_.Read(text);
        EXPECT_TRUE(sdp) << text;
        return ClockRateResolverFactory().CreateClockRateResolver(sdp, mode);
    }

    const protocol::sdp::test::SdpCodecTestSupport support_;
};

TEST_F(ClockRateResolverTest, ResolvesFromTheMediaSectionFirstPayloadTypeWinning) {
    const auto resolver = FromText(kSession + kVideo);
    EXPECT_EQ(resolver->GetDefaultClockRate(), 90000u);
    // Nothing has been resolved yet, so this is the default.
    EXPECT_EQ(resolver->GetLastResolvedOrDefault(), 90000u);
    // VP8 appears twice: the first payload type's 90000 Hz holds, not the later 45000 Hz.
    EXPECT_EQ(resolver->Resolve(MediaProtocol::kVp8), 90000u);
    EXPECT_EQ(resolver->Resolve(MediaProtocol::kH264), 90000u);
    const auto audio = FromText(kSession + kAudio);
    EXPECT_EQ(audio->Resolve(MediaProtocol::kOpus), 48000u);
    EXPECT_EQ(audio->GetLastResolvedOrDefault(), 48000u);
    std::ostringstream text;
    // Printed after the opus lookup, which is why the text names opus as the last resolved
    // protocol.
    audio->Print(&text);
    EXPECT_EQ(text.str(),
              "ClockRateResolver[ProtocolClockRates={opus=48000}, Default=48000, "
              "ClockResolverResolutionMissMode=kReturnDefaultWithDebugAssert, LastResolvedProtocol=opus]");
}

TEST_F(ClockRateResolverTest, MissReturnsTheDefaultAndKeepsTheLastResolved) {
    struct Case {
        ClockResolverResolutionMissMode mode;
        size_t reports;
    };
    // Both modes return the default on a miss; only the first also reports it, once.
    for (const Case& c : {Case{ClockResolverResolutionMissMode::kReturnDefaultWithDebugAssert, 1},
                          Case{ClockResolverResolutionMissMode::kReturnDefault, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // The default of 8000 differs from the 48000 in the map, so the results show whether a
        // lookup hit or missed.
        ClockRateResolver resolver(c.mode, 8000, {{MediaProtocol::kOpus, 48000}});
        EXPECT_EQ(resolver.GetLastResolvedOrDefault(), 8000u);
        EXPECT_EQ(resolver.Resolve(MediaProtocol::kOpus), 48000u);
        // Set up before the miss so that it sees the report, and inside the loop so that each mode
        // is counted afresh.
        tavrin::test::ExpectedDebugAssertions expected;
        EXPECT_EQ(resolver.Resolve(MediaProtocol::kVp8), 8000u);
        EXPECT_EQ(expected.CountContaining("Unable to locate clock rate for protocol [VP8] in map [opus=48000]. Will "
                                           "return default clock rate [8000]"),
                  c.reports);
        // The miss neither clears the last hit nor puts 8000 in its place.
        EXPECT_EQ(resolver.GetLastResolvedOrDefault(), 48000u);
    }
    std::ostringstream text;
    // The value 7 lies outside the named modes and must print as a number. The empty map and the
    // missing lookup show as {} and undefined.
    text << ClockRateResolver(static_cast<ClockResolverResolutionMissMode>(7), 1, {});
    EXPECT_EQ(text.str(),
              "ClockRateResolver[ProtocolClockRates={}, Default=1, ClockResolverResolutionMissMode=[Unknown "
              "tavrin::media::ClockResolverResolutionMissMode=7], LastResolvedProtocol=undefined]");
}

// Video and audio together make two sections, which must raise an exception.
TEST_F(ClockRateResolverTest, DescriptionMustHoldOneMediaSection) {
    for (const std::string& text : {kSession + kVideo + kAudio}) {
        try {
            FromText(text);
            // Reached only when nothing was thrown.
            ADD_FAILURE() << "built";
        } catch (const system::TavrinException& e) {
            // Matches just the start of the complaint, so the printed description may change
            // freely.
            EXPECT_NE(std::string(e.what()).find(": Expected SDP [Sdp["), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace media
}  // namespace tavrin
