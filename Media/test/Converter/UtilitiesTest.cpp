/*
 * Checks how bit-rate limits are derived from SDP text. The fixture turns a few attribute lines
 * into a parsed video section or a stream, and the tables pair those lines with the maximum,
 * initial and minimum rates expected. The first test works from one section alone; the second adds
 * the input stream and a second section, and with them the share left for forward error
 * correction. Kilobit values in the SDP come out as bits per second.
 */
#include "Media/Converter/Utilities.h"

#include "Protocol/Sdp/Sdp.h"
#include "Webrtc/IStreamManager.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin {
namespace media {
namespace converter {
namespace {

using protocol::bitrate::BitRateControlsType;
using protocol::sdp::SdpRtpPayloadType;

// In bits per second, so x-google-max-bitrate=800 is expected as 800000.
struct Expected {
    uint64_t maximum;
    uint64_t initial;
    uint64_t minimum;
};

class UtilitiesTest : public ::testing::Test {
protected:
    // A video section for payload type 101 (H.264) with the lines given, and ULPFEC when asked.
    std::shared_ptr<protocol::sdp::SdpMedia> Media(const std::string& lines, bool fec) {
        // The given lines land between the m= line and the first rtpmap, so they must end in a
        // line break and put b= before a=. With fec the format list reads "101 127".
        std::string text = webrtc::test::StreamTestServices::SessionLines() + "m=video 9 RTP/AVPF 101" +
                           (fec ? " 127" : "") + "\n" + lines + "a=rtpmap:101 H264/90000\n" +
                           (fec ? "a=rtpmap:127 ulpfec/90000\n" : "") + "a=ssrc:5 cname:c\n";
        const auto sdp = streams_.Read(text);
        // The fixture keeps the session for the length of the test, as the caller receives just
        // its first section.
        sdps_.push_back(sdp);
        return sdp->GetSdpMedias().front();
    }

    std::shared_ptr<webrtc::IStream> Stream(const std::string& lines) {
        const auto origin = streams_.streamManager->CreateStream(sdps_.emplace_back(
            streams_.Read(webrtc::test::StreamTestServices::SessionLines() + "m=video 9 RTP/AVPF 100\n" + lines +
                          "a=rtpmap:100 NV12/90000\na=ssrc:5 cname:c\n")));
        origins_.push_back(origin);
        return origin;
    }

    // ASSERT in this helper returns from the helper alone; it is there to guard the dereferences
    // below. The target utilization of 80 and the empty thresholds hold for all rows.
    static void ExpectControls(const BitRateControlsType& controls, const Expected& expected) {
        ASSERT_TRUE(controls.MaximumBitRateInBps && controls.InitialBitRateInBps && controls.MinimumBitRateInBps &&
                    controls.TargetBandwidthUtilizationPercentage);
        EXPECT_EQ(controls.MaximumBitRateInBps->GetValue(), expected.maximum);
        EXPECT_EQ(controls.InitialBitRateInBps->GetValue(), expected.initial);
        EXPECT_EQ(controls.MinimumBitRateInBps->GetValue(), expected.minimum);
        EXPECT_EQ(*controls.TargetBandwidthUtilizationPercentage, 80U);
        EXPECT_TRUE(controls.BitRateThresholds.empty());
    }

    webrtc::test::StreamTestServices streams_;
    std::vector<std::shared_ptr<protocol::sdp::Sdp>> sdps_;
    std::vector<std::shared_ptr<webrtc::IStreamOrigin>> origins_;
};

TEST_F(UtilitiesTest, TheControlsComeFromTheSectionOrTheDefaults) {
    struct Row {
        const char* name;
        std::string lines;
        // What the section itself limits. It is none when no maximum is given, although the
        // controls then still get the default of 758888.
        boost::optional<uint64_t> maximum;
        Expected controls;
    };
    // When both limits are present the smaller wins: TIAS 500000 against 800 kilobits gives
    // 500000. The three rates are not adjusted to each other, so a minimum of 900000 stays above a
    // maximum of 300000.
    const std::vector<Row> rows = {
        {"nothing", "", boost::none, {758888, 399999, 50000}},
        {"the fmtp maximum below the bandwidth",
         "b=TIAS:500000\na=fmtp:101 x-google-max-bitrate=800\n",
         500000,
         {500000, 399999, 50000}},
        {"the fmtp maximum alone", "a=fmtp:101 x-google-max-bitrate=800\n", 800000, {800000, 399999, 50000}},
        {"the bandwidth alone, in kilobits", "b=AS:1200\n", 1200000, {1200000, 399999, 50000}},
        {"start and minimum",
         "a=fmtp:101 x-google-start-bitrate=600;x-google-min-bitrate=100\n",
         boost::none,
         {758888, 600000, 100000}},
        {"a minimum above the maximum is left as it is",
         "a=fmtp:101 x-google-max-bitrate=300;x-google-min-bitrate=900\n",
         300000,
         {300000, 399999, 900000}},
        {"another payload type's parameters do not count",
         "a=fmtp:96 x-google-max-bitrate=300\n",
         boost::none,
         {758888, 399999, 50000}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto media = Media(row.lines, false);
        const SdpRtpPayloadType payloadType =
            std::string(row.name).find("does not map") != std::string::npos ? 100 : 101;
        const auto maximum = Utilities::TryGetMaximumBitRateInBitsPerSecond(payloadType, media);
        ASSERT_EQ(maximum.has_value(), row.maximum.has_value());
        if (maximum) {
            EXPECT_EQ(maximum->GetValue(), *row.maximum);
        }
        ExpectControls(Utilities::CreateBitRateControlsType(payloadType, media), row.controls);
    }
}

// With FEC in both sections the three rates are divided by one plus the redundancy ratio and
// rounded. The default numbers fit a ratio of 0.2: 1500000 / 1.2 = 1250000 and 50000 / 1.2 =
// 41667. A ratio of 0.5 gives 1500000 / 1.5 = 1000000.
TEST_F(UtilitiesTest, TheStreamBoundsTheMaximumAndForwardErrorCorrectionInBothSectionsLeavesItsShare) {
    struct Row {
        const char* name;
        std::string streamLines;
        bool firstFec;
        bool secondFec;
        std::string secondLines;
        Expected controls;
    };
    const std::string bounded = "b=TIAS:2000000\na=fmtp:101 x-google-max-bitrate=1500\n";
    // FEC in the first section alone takes no share. A stream bandwidth of 900000 lowers the
    // maximum from 1500000 but leaves the initial and minimum rates alone.
    const std::vector<Row> rows = {
        {"no FEC", "", false, false, bounded, {1500000, 399999, 50000}},
        {"FEC in one section only", "", true, false, bounded, {1500000, 399999, 50000}},
        {"FEC in both, the default ratio", "", true, true, bounded, {1250000, 333333, 41667}},
        {"FEC in both, ratio 0.5",
         "",
         true,
         true,
         bounded + "a=x-fec-redundancy-ratio:0.5\n",
         {1000000, 266666, 33333}},
        {"the stream's own bandwidth", "b=TIAS:900000\n", false, false, bounded, {900000, 399999, 50000}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The first section carries no bit-rate lines, so the limits can come from the stream or
        // the second section.
        ExpectControls(Utilities::CreateBitRateControlsType(Stream(row.streamLines), 101, Media("", row.firstFec),
                                                            Media(row.secondLines, row.secondFec)),
                       row.controls);
    }
}

}  // namespace
}  // namespace converter
}  // namespace media
}  // namespace tavrin
