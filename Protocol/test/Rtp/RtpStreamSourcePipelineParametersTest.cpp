/*
 * Checks which retransmission settings come out of an SDP text. A table pairs session and media
 * lines with the expected figures; the loop sets those lines into a full description, reads it and
 * builds the parameters from its first media section. The cases share the SDP reader but nothing
 * else.
 */
#include "Rtp/RtpStreamSourcePipelineParameters.h"

#include "ProtocolTest/SdpCodecTestSupport.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using std::chrono::milliseconds;

TEST(RtpStreamSourcePipelineParametersTest, TakesTheAttributesOfTheMediaOrItsSessionOverTheDefaults) {
    const struct {
        std::string name;
        std::string session;
        std::string media;
        int64_t initial;
        int64_t retry;
        uint64_t retransmits;
        uint64_t outstanding;
        int64_t age;
        // Unset where no upper bound is expected. The playout delay case expects nine tenths of
        // both outer figures: 200 gives 180 and 801 gives 721, which is 720.9 as a whole number.
        boost::optional<int64_t> ageLimit;
    } cases[] = {
        {"defaults", "", "", 10, 100, 3, 10, 700, boost::none},
        {"media values", "",
         "a=x-rtx-timeout:20\r\na=x-rtx-retry-timeout:150\r\na=x-rtx-max-retransmits:5\r\n"
         "a=x-rtx-max-outstanding-requests:40\r\na=x-playout-delay:200 1.5 801\r\n",
         20, 150, 5, 40, 180, 721},
        {"session values, the media's first", "a=x-rtx-timeout:30\r\na=x-rtx-max-retransmits:7\r\n",
         "a=x-rtx-max-retransmits:2\r\n", 30, 100, 2, 10, 700, boost::none},
        {"a playout delay at session level is not the media's", "a=x-playout-delay:500\r\n", "", 10, 100, 3, 10, 700,
         boost::none},
    };
    sdp::test::SdpCodecTestSupport support;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Position decides the level: lines before m= belong to the session, lines after it to the
        // media. The two payload types differ in clock rate, 90000 and 48000, so the check below
        // can tell which one was used.
        const auto sdp = support.Read("v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n" + c.session +
                                      "m=video 9 UDP/TLS/RTP/SAVPF 96 97\r\nc=IN IP4 0.0.0.0\r\n"
                                      "a=rtpmap:96 H264/90000\r\na=rtpmap:97 opus/48000/2\r\n" +
                                      c.media);
        ASSERT_NE(sdp, nullptr);
        const RtpStreamSourcePipelineParameters parameters(sdp->GetSdpMedias().front());
        EXPECT_EQ(parameters.GetInitialRetransmitTimeout().interval, milliseconds(c.initial));
        EXPECT_EQ(parameters.GetRetryRetransmitTimeout().interval, milliseconds(c.retry));
        EXPECT_EQ(parameters.GetMaxRetransmitRequestsPerPacket(), c.retransmits);
        EXPECT_EQ(parameters.GetMaxPendingRetransmitRequests(), c.outstanding);
        const sdp::Interval age = parameters.GetMaxRetransmitPayloadAge();
        EXPECT_EQ(age.interval, milliseconds(c.age));
        // Comparing optionals also catches a limit that turns up where none is expected.
        EXPECT_EQ(age.maxInterval ? boost::optional<int64_t>(age.maxInterval->count()) : boost::none, c.ageLimit);
        EXPECT_EQ(parameters.GetClockRate(), 90000u) << "the first payload type's";
        EXPECT_FALSE(parameters.IsSmartJitterBufferEnabled());
    }
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
