/*
 * Fixes the exact text that payloads, their info parts and the enumerations print. Payloads have a
 * verbose form that spells out their fields and a short form whose ending depends on the media
 * type. Each test builds its own values and compares whole texts or a telling part, so a change in
 * spelling, order or separators shows up here.
 */
#include "PipelineTest/TestPayloads.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace pipeline {
namespace {

using tavrin::pipeline::test::Short;
using tavrin::pipeline::test::Verbose;
using test::Printed;

// Unset numbers print as the largest value of their range: 18446744073709551615 is 2^64-1,
// 9223372036854775807 is 2^63-1 and 4294967295 is 2^32-1. RtpSN is the low 16 bits of SN, hence
// 65535. The control type 0 has no name and takes the unknown form.
TEST(PayloadPrinterTest, FreshBuilderPrintsEveryDefaultInVerboseForm) {
    PayloadFactory factory;
    const auto payload = factory.CreatePayloadBuilder()->BuildPayload();
    EXPECT_EQ(Verbose(*payload),
              "Payload[Type=undefined, Protocol=undefined, DataSize(IBuffer)=0, "
              "SN=18446744073709551615 (ffffffffffffffff), RtpSN=65535 (ffff), "
              "LocalTS=9223372036854775807, SegmentStartTS=9223372036854775807, TS=9223372036854775807, "
              "TSRep=arbitrary, Dur=9223372036854775807, RtpTS=4294967295, Marker=None, ExtMarker=None, "
              "Id=18446744073709551615, "
              "Info=ControlPayloadInfo[Type=[Unknown tavrin::pipeline::control::ControlPayloadType=0]], "
              "FragMarker=0]");
}

// 70000 is 11170 in hex; its low 16 bits are 70000 - 65536 = 4464, hex 1170.
TEST(PayloadPrinterTest, SequenceNumberPrintsInDecimalAndHexAndStreamReturnsToDecimal) {
    const auto payload = PayloadBuilder().WithSequenceNumber(70000).WithRtpTimeStamp(255).BuildPayload();
    const std::string text = Verbose(*payload);
    EXPECT_NE(text.find("SN=70000 (11170), RtpSN=4464 (1170), "), std::string::npos) << text;
    // This field follows the hex ones, so a stream left in hex would print ff here.
    EXPECT_NE(text.find("RtpTS=255,"), std::string::npos) << text;
}

// The searched texts run up to "SN=", so they also prove that no other size field stands in
// between.
TEST(PayloadPrinterTest, VerboseFormShowsBuffer2SizeOnlyWhenHeld) {
    auto bufferFactory = std::make_shared<memory::BufferFactory>();
    // The printed size is the first argument, 12, and not the 16 given after it.
    const auto withBuffer2 = PayloadBuilder().WithMediaData(bufferFactory->CreateBuffer2(12, 16)).BuildPayload();
    EXPECT_NE(Verbose(*withBuffer2).find("DataSize(IBuffer)=0, DataSize(Buffer2)=12, SN="), std::string::npos);
    const auto withIBuffer = PayloadBuilder().WithMediaData(bufferFactory->CreateBuffer(5, 8)).BuildPayload();
    EXPECT_NE(Verbose(*withIBuffer).find("DataSize(IBuffer)=5, SN="), std::string::npos);
}

// RTCP kinds end with the info's type number, control payloads with the whole info, and video with
// neither.
TEST(PayloadPrinterTest, ShortFormsByType) {
    rtcp::RtcpPayloadInfo rtcpInfo;
    rtcpInfo.type = 201;
    const auto rtcp = PayloadBuilder()
                          .WithMediaType(MediaType::kSrtcp)
                          .WithMediaProtocol(MediaProtocol::kTavrin)
                          .WithSequenceNumber(3)
                          .WithPayloadIdentifier(PayloadIdentifier(99))
                          .WithPayloadInfo(PayloadInfo(rtcpInfo, MediaType::kSrtcp))
                          .BuildPayload();
    EXPECT_EQ(Short(*rtcp), "[SRTCP/Tavrin, SN=3, ID=99, InfoType=201]");
    EXPECT_EQ(Short(*tavrin::pipeline::test::MakeVideo(4)), "[video/VP8, SN=4, ID=7]");
    // The ID here is the same 2^64-1 that a fresh builder prints for an identifier nobody set.
    EXPECT_EQ(Short(*tavrin::pipeline::test::MakeControl(5, control::ControlPayloadType::kEndOfStream)),
              "[control/Tavrin, SN=5, ID=18446744073709551615, Info=ControlPayloadInfo[Type=EndOfStream]]");
}

// The media type tag given with an info picks the form that is printed; RTP and SRTP share one.
TEST(PayloadPrinterTest, PayloadInfoFormsByTag) {
    // Lives until the test ends, so it covers both building and printing the case whose kText tag
    // does not fit its RTCP info.
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    video::VideoPayloadInfo video;
    video.marker = video::VideoMediaMarker::kKeyFrame;
    video.displayDimensions = {640, 480};
    // Differs from the display size in height alone, so printing one in place of the other would
    // fail.
    video.storageDimensions = {640, 496};
    video.sourceDeviceFacingMode = SourceDeviceFacingMode::kUserFacing;
    video.frameNumber = -3;
    video.interlacingMode = video::InterlacingMode::kInterlacedTopFieldFirst;
    audio::AudioPayloadInfo audio{audio::AudioChannels::kStereo, 48000, 960};
    rtp::RtpPayloadInfo rtpNone;
    rtpNone.type = 96;
    // Copied after the type was set, so both RTP cases print Type=96.
    rtp::RtpPayloadInfo rtpTwo = rtpNone;
    rtpTwo.padding = true;
    // The count decides how many slots are printed: two give [11, 4294967295], and none gives
    // empty brackets.
    rtpTwo.contributingSrcCount = 2;
    rtpTwo.contributingSrcs[0] = 11;
    // The largest 32-bit value, which would come out as -1 if printed as signed.
    rtpTwo.contributingSrcs[1] = 4294967295u;
    rtpTwo.headerSize = 20;
    rtpTwo.extensionHeaderSize = 8;
    rtpTwo.footerSize = 10;

    struct Case {
        const char* name;
        PayloadInfo info;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"video", PayloadInfo(video),
         "VideoPayloadInfo[Marker=KeyFrame,DisplayDimensions=Dimensions[width=640, height=480],"
         "StorageDimensions=Dimensions[width=640, height=496],SourceDeviceFacingMode=user-facing,FrameNumber=-3,"
         "InterlacingMode=Interlaced - top field first]"},
        {"audio", PayloadInfo(audio), "AudioPayloadInfo[Channels=kStereo, Sample Rate=48000, Samples=960]"},
        {"rtp without sources", PayloadInfo(rtpNone, MediaType::kRtp),
         "RtpPayloadInfo[Type=96, Padding=0, ContributingSrcCount=0, ContributingSrcs=[], HeaderSize=0, "
         "ExtensionHeaderSize=0, FooterSize=0]"},
        {"srtp with two sources", PayloadInfo(rtpTwo, MediaType::kSrtp),
         "RtpPayloadInfo[Type=96, Padding=1, ContributingSrcCount=2, ContributingSrcs=[11, 4294967295], "
         "HeaderSize=20, ExtensionHeaderSize=8, FooterSize=10]"},
        {"rtcp", PayloadInfo(rtcp::RtcpPayloadInfo{200, 8, 4}, MediaType::kRtcp),
         "RtcpPayloadInfo[Type=200, HeaderSizeInBytes=8, FooterSizeInBytes=4]"},
        {"undefined", PayloadInfo::Undefined(), "[Not available]"},
        {"invalid tag", PayloadInfo(rtcp::RtcpPayloadInfo{}, MediaType::kText), "invalid type [text]"},
    };
    // The case name is added to a failure, since the loop's line number is the same for all cases.
    for (const auto& c : cases) {
        EXPECT_EQ(Printed(c.info), c.expected) << c.name;
    }
}

// The count is printed as it stands, 200, but the list stops at the fifteen slots there are. A
// loop that trusted the count would read past the end of the array.
TEST(PayloadPrinterTest, RtpInfoWithCountBeyondSlotsPrintsOnlyTheSlots) {
    rtp::RtpPayloadInfo info;
    info.contributingSrcCount = 200;
    const std::string text = Printed(info);
    EXPECT_NE(text.find("ContributingSrcCount=200, ContributingSrcs=[0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]"),
              std::string::npos)
        << text;
}

// A value without a name prints its full type name and its number, so odd input stays readable in
// logs.
TEST(PayloadPrinterTest, EnumerationsPrintTextsAndUnknownValues) {
    EXPECT_EQ(Printed(static_cast<ExtendedMediaMarker>(3)), "[Unknown tavrin::pipeline::ExtendedMediaMarker=3]");
    EXPECT_EQ(Printed(MediaProtocol::kRed), "red");
    // The bare number 4097 must give the same text as kRed, which ties the text to the number as
    // well as to the name.
    EXPECT_EQ(Printed(static_cast<MediaProtocol>(4097)), "red");
    EXPECT_EQ(Printed(MediaProtocol::kCompressedVideoEnd), "compressed-video-end");
    EXPECT_EQ(Printed(static_cast<MediaProtocol>(516)), "[Unknown tavrin::pipeline::MediaProtocol=516]");
    EXPECT_EQ(Printed(static_cast<MediaType>(5)), "[Unknown tavrin::pipeline::MediaType=5]");
    EXPECT_EQ(Printed(MediaType::kAdMarker), "adMarker");
    // The text ends in a capital EX, unlike the enumerator, and the audio texts keep their leading
    // k. Texts are therefore not simply the names with the k cut off.
    EXPECT_EQ(Printed(audio::AudioChannels::kDolbyDigitalEx), "kDolbyDigitalEX");
    EXPECT_EQ(Printed(static_cast<audio::AudioChannels>(10)), "[Unknown tavrin::pipeline::audio::AudioChannels=10]");
    EXPECT_EQ(Printed(static_cast<SourceDeviceFacingMode>(3)), "[Unknown tavrin::pipeline::SourceDeviceFacingMode=3]");
    EXPECT_EQ(Printed(TimeStampRepresentation::kPrefill), "prefill");
    EXPECT_EQ(Printed(video::VideoMediaMarker::kFirstPayloadInAccessUnit), "FirstPayloadInAccessUnit");
}

}  // namespace
}  // namespace pipeline
}  // namespace tavrin
