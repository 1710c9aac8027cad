/*
 * Checks the text that VpxUtilities logs for a libvpx image and for an encoder configuration. Each
 * test fills a libvpx structure, creates a capturing sink, prints through the fixture's logger and
 * examines the message. The sink has to exist before the print call, and the whole printout must
 * arrive as one record.
 */
#include "Video/VpxUtilities.h"

#include "CommonTest/CapturingLogSink.h"

#include "Common/Logging/Logger.h"

#include <vpx/vp8cx.h>

#include <boost/none.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tavrin {
namespace media {
namespace video {
namespace {

// The one record a printer wrote.
std::string OnlyMessage(const tavrin::test::CapturingLogSink& sink) {
    const auto lines = sink.Lines();
    EXPECT_EQ(lines.size(), 1u);
    // The EXPECT above does not stop the function, so an empty list needs its own answer: calling
    // back() on it would be undefined.
    return lines.empty() ? std::string() : lines.back().message;
}

class VpxUtilitiesTest : public ::testing::Test {
protected:
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Vpx", boost::none, false);
};

TEST_F(VpxUtilitiesTest, AnImageIsPrintedAsItsFormatCodeAndSizes) {
    vpx_image image{};
    ASSERT_NE(vpx_img_alloc(&image, VPX_IMG_FMT_I420, 640, 480, 16), nullptr);
    // Narrows only the displayed area: 60 rows off the top and 60 off the bottom leave 360 of 480.
    // The stored and displayed heights then differ, so printing one for the other would fail.
    ASSERT_EQ(vpx_img_set_rect(&image, 0, 60, 640, 360), 0);
    tavrin::test::CapturingLogSink sink;
    VpxUtilities::PrintVpxImageConfig(image, logger_);
    vpx_img_free(&image);
    // 258 is VPX_IMG_FMT_I420, the planar flag 0x100 plus 2.
    EXPECT_EQ(OnlyMessage(sink), "fmt =  258\nw   =  640\nh   =  480\nd_w =  640\nd_h =  360\n");
}

TEST_F(VpxUtilitiesTest, AConfigurationIsPrintedALinePerMemberWithItsLayers) {
    vpx_codec_enc_cfg_t configuration{};
    ASSERT_EQ(vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &configuration, 0), VPX_CODEC_OK);
    configuration.g_w = 320;
    configuration.g_h = 240;
    configuration.g_timebase = {1, 90000};
    configuration.rc_target_bitrate = 800;
    // Two temporal layers with cumulative bitrates: 500 for the base, 800 with both, equal to the
    // overall target. Frames alternate between layers 0 and 1, so the base runs at half the rate,
    // hence its decimator of 2.
    configuration.ts_number_layers = 2;
    configuration.ts_target_bitrate[0] = 500;
    configuration.ts_target_bitrate[1] = 800;
    configuration.ts_rate_decimator[0] = 2;
    configuration.ts_rate_decimator[1] = 1;
    configuration.ts_periodicity = 2;
    configuration.ts_layer_id[0] = 0;
    configuration.ts_layer_id[1] = 1;
    tavrin::test::CapturingLogSink sink;
    VpxUtilities::PrintVpxConfig(configuration, logger_);
    const std::string message = OnlyMessage(sink);
    // Single lines may stand anywhere in the message, but the last entry is one string, which also
    // fixes the order of the layer lines and that nothing comes between them.
    for (const char* line :
         {"g_usage 0\n", "g_w (width) 320\n", "g_h (height) 240\n", "g_timebase.num 1 / g_timebase.den 90000\n",
          "rc_twopass_stats_in.sz 0\n", "rc_target_bitrate 800\n", "ts_number_layers 2\n",
          "ts_target_bitrate[0] 500\nts_target_bitrate[1] 800\nts_rate_decimator[0] 2\nts_rate_decimator[1] 1\n"
          "ts_periodicity 2\nts_layer_id[0] 0\nts_layer_id[1] 1\n"}) {
        EXPECT_NE(message.find(line), std::string::npos) << line << " in\n" << message;
    }
    // rfind with position 0 can match only at the start, so g_usage must come first.
    EXPECT_EQ(message.rfind("g_usage ", 0), 0u);
    EXPECT_EQ(message.find("ts_target_bitrate[2]"), std::string::npos);
}

// Both counts exceed their arrays. The last element of each must be printed, as 0 from the zeroed
// structure, and the index one past it must not appear.
TEST_F(VpxUtilitiesTest, LayerCountsBeyondTheArraysStopAtTheirLengths) {
    vpx_codec_enc_cfg_t configuration{};
    configuration.ts_number_layers = 1000;
    configuration.ts_periodicity = 1000;
    tavrin::test::CapturingLogSink sink;
    VpxUtilities::PrintVpxConfig(configuration, logger_);
    const std::string message = OnlyMessage(sink);
    EXPECT_NE(message.find("ts_target_bitrate[" + std::to_string(VPX_TS_MAX_LAYERS - 1) + "] 0\n"), std::string::npos);
    EXPECT_EQ(message.find("ts_target_bitrate[" + std::to_string(VPX_TS_MAX_LAYERS) + "]"), std::string::npos);
    EXPECT_NE(message.find("ts_layer_id[" + std::to_string(VPX_TS_MAX_PERIODICITY - 1) + "] 0\n"), std::string::npos);
    EXPECT_EQ(message.find("ts_layer_id[" + std::to_string(VPX_TS_MAX_PERIODICITY) + "]"), std::string::npos);
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
