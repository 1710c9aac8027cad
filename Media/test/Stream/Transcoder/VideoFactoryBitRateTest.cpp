// The bit-rate controller of a variable-bit-rate output as its subscribers meet it: a TMMBR from a
// subscriber is answered with a bit-rate notification for the output's SSRC, whose entry is the
// TMMBN entry of RFC 5104 section 4.2.2 as tshark reads it.
#include "Media/Stream/Transcoder/VideoFactory.h"

#include "TranscoderTestMedia.h"

#include "CommonTest/WaitUntil.h"
#include "Protocol/BitRate/BitRateSource.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry.h"
#include "Protocol/Rtcp/TavrinTemporaryMaximumMediaStreamBitRateNotification.h"
#include "Protocol/Rtcp/TemporaryMaximumMediaStreamBitRateRequest.h"
#include "ProtocolTest/TsharkFields.h"
#include "Webrtc/StreamHelper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {
namespace {

using pipeline::MediaProtocol;
using protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification;

constexpr uint32_t kInputSsrc = 4321;
constexpr uint32_t kSubscriberSsrc = 0x0badcafe;

void Put32(std::vector<uint8_t>* bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes->push_back(static_cast<uint8_t>(value >> shift));
    }
}

struct ClosedAtEnd {
    ~ClosedAtEnd() { origin->Close(); }
    std::shared_ptr<webrtc::IStreamOrigin> origin;
};

class VideoFactoryBitRateTest : public test::TranscoderTest {};

TEST_F(VideoFactoryBitRateTest, AVariableBitRateOutputAnswersTmmbrWithItsNotification) {
    auto options = VideoOptionsFor(MediaProtocol::kH264);
    options.encoderOptions.bitRate = system::BitsPerSecond(2000000);
    options.minBitrate = system::BitsPerSecond(100000);
    options.variableBitrate = true;
    const auto output = services_.videoFactory->ConvertStream(I420Input(kInputSsrc), options);
    // Closed however the test ends: the controller holds the output until then.
    const ClosedAtEnd closing{output};
    const uint32_t outputSsrc = webrtc::StreamHelper::GetSsrc(output);
    const auto subscription = services_.streams.streamFactory->CreateStreamSubscription(output);
    std::mutex mutex;
    std::vector<TavrinTemporaryMaximumMediaStreamBitRateNotification> notifications;
    auto registration = subscription->RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
        [&](const TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
            std::lock_guard<std::mutex> lock(mutex);
            notifications.push_back(notification);
            return true;
        });

    protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest request;
    request.SenderSsrc = kSubscriberSsrc;
    request.MediaSsrc = outputSsrc;
    request.BitRateBitsPerSecond = 300000;
    request.Overhead = 30;
    // Repeated as receivers repeat it: the controller lets a decrease through once its throttling
    // interval has passed.
    ASSERT_TRUE(tavrin::test::WaitUntil(
        [&] {
            subscription->PublishTemporaryMaximumMediaStreamBitRate(request);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::lock_guard<std::mutex> lock(mutex);
            return !notifications.empty() && notifications.back().BitRateBitsPerSecond == 300000;
        },
        std::chrono::seconds(20)));
    TavrinTemporaryMaximumMediaStreamBitRateNotification answer;
    {
        std::lock_guard<std::mutex> lock(mutex);
        answer = notifications.back();
    }
    EXPECT_EQ(answer.MediaSsrc, outputSsrc);
    ASSERT_TRUE(answer.BitRateSource.has_value());
    EXPECT_EQ(*answer.BitRateSource, protocol::bitrate::BitRateSource::Tmmbr);

    // The entry as the notification goes out, inside a standard TMMBN packet (feedback format 4).
    const auto entry =
        protocol::rtcp::parsing::RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry::Create(
            answer.MediaSsrc, answer.BitRateBitsPerSecond, static_cast<uint16_t>(answer.Overhead), answer.Reason);
    std::vector<uint8_t> packet = {0x84, 205, 0, 4};
    Put32(&packet, outputSsrc);
    Put32(&packet, 0);
    Put32(&packet, entry.ssrc);
    Put32(&packet, entry.maxTotalBitRateAndOverhead);
    const auto result = protocol::test::DissectFields(
        {packet}, 5005, {"udp.port==5005,rtcp"},
        {"rtcp.rtpfb.fmt", "rtcp.rtpfb.tmmbr.fci.ssrc", "rtcp.rtpfb.tmmbr.fci.exp", "rtcp.rtpfb.tmmbr.fci.mantissa",
         "rtcp.rtpfb.tmmbr.fci.measuredoverhead", "_ws.malformed"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    ASSERT_EQ(result.lines.size(), 1u);
    const std::string& line = result.lines.front();
    const auto fields = protocol::test::SplitFields(line);
    ASSERT_EQ(fields.size(), 6u) << line;
    EXPECT_EQ(fields[0], "4");
    EXPECT_EQ(std::stoul(fields[1], nullptr, 16), outputSsrc);
    // 300,000 bit/s is mantissa 75,000 at exponent 2: the 17-bit mantissa keeps it exactly.
    EXPECT_EQ(std::stoull(fields[3]) << std::stoul(fields[2]), 300000u) << line;
    EXPECT_EQ(fields[4], std::to_string(answer.Overhead));
    EXPECT_EQ(fields[5], "") << "not malformed";
}

}  // namespace
}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
