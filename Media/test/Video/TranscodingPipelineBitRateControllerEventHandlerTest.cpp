// Bit-rate decisions turned into LimitBitRate control payloads for the encoder, with their throttled
// log line.
#include "Media/Video/TranscodingPipelineBitRateControllerEventHandler.h"

#include "Media/IRenderDevice.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/SettableTimeProvider.h"

#include "Common/Memory/BufferFactory.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using protocol::bitrate::BitRateSource;
using std::chrono::microseconds;

// Test double that keeps each payload handed to Render, so a step can read the newest one after
// the handler returns. GetState and GetRenderDeviceControls return null, so it suits only code
// that does nothing with a device but render to it.
class RecordingRenderDevice final : public IRenderDevice {
public:
    void Render(const std::shared_ptr<pipeline::Payload>& payload) override { rendered.push_back(payload); }
    std::shared_ptr<IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }
    std::vector<std::shared_ptr<pipeline::Payload>> rendered;
};

TEST(TranscodingPipelineBitRateControllerEventHandlerTest, EveryDecisionReachesTheEncoderAndTheLogIsThrottled) {
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>(0);
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const auto device = std::make_shared<RecordingRenderDevice>();
    // The SSRC 4242 given here comes back in the log line as MediaSsrc[4242]. The handler and the
    // control packet factory share one clock, so advancing it moves time for both.
    TranscodingPipelineBitRateControllerEventHandler handler(
        protocol::rtp::parsing::RtpSsrc(4242), clock,
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory, std::make_shared<pipeline::PayloadFactory>(),
                                                         clock),
        device);
    tavrin::test::CapturingLogSink log;
    struct Step {
        int64_t advance;  // microseconds before the call
        BitRateSource source;
        uint64_t bitsPerSecond;
        bool logged;
    };
    // Times are counted from the last line written. The calls fall at 0, 1, 2, 7, 12 and 14 s and
    // the lines at 0, 2, 12 and 14 s: a new reason gets its line after 2 s but not after 1 s, the
    // same reason after 10 s but not after 5 s.
    const std::vector<Step> steps{
        {0, BitRateSource::Tmmbr, 999, true},
        {1000000, BitRateSource::AvailableBandwidth, 500000, false},  // 1 s after the last line
        {1000000, BitRateSource::AvailableBandwidth, 400000, true},   // 2 s, another reason
        {5000000, BitRateSource::AvailableBandwidth, 300000, false},  // 5 s, same reason
        {5000000, BitRateSource::AvailableBandwidth, 300000, true},   // 10 s
        {2000000, static_cast<BitRateSource>(4), 200000, true},
    };
    size_t lines = 0;
    for (size_t index = 0; index < steps.size(); ++index) {
        SCOPED_TRACE(index);
        const auto& step = steps[index];
        clock->Advance(microseconds(step.advance));
        handler.HandleBitRateChange(step.source, step.bitsPerSecond);
        // Throttling touches only the log: a step that writes no line must still add one payload.
        // The check is fatal because back() on an empty vector is undefined.
        ASSERT_EQ(device->rendered.size(), index + 1);
        const auto& info = device->rendered.back()->GetPayloadInfo().GetControlInfo();
        EXPECT_EQ(info.GetControlPayloadType(), pipeline::control::ControlPayloadType::kLimitBitRate);
        // The payload carries the exact bits per second, so 999 arrives as 999 although the log
        // line shows it as 0kbps.
        EXPECT_EQ(info.GetUint64Value(), step.bitsPerSecond);
        size_t now = 0;
        // The sink keeps the lines of earlier steps too, so each step counts them all again and
        // compares the total with the one before.
        for (const auto& line : log.Lines()) {
            now += line.message.find("= BR Source[") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(now, lines + (step.logged ? 1 : 0));
        lines = now;
    }
    // 999 bits per second are less than one kilobit, and the log cuts the fraction off instead of
    // rounding up to 1. The throttle key is the printed name of the source.
    EXPECT_TRUE(
        log.Contains("= BR Source[Tmmbr] MediaSsrc[4242] BitRate[0kbps] -- value throttle with key value "
                     "[Tmmbr]"));
    // The value 4 has no name to print, so the type name and the number stand in for it; the
    // decision is still rendered and logged.
    EXPECT_TRUE(log.Contains("= BR Source[[Unknown tavrin::protocol::bitrate::BitRateSource=4]]"));
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
