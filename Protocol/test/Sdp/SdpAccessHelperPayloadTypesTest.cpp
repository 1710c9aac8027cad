/*
 * Exercises the SdpAccessHelper queries that join the payload types of a media line with its
 * rtpmap and fmtp lines. The fixture tests pass payload numbers and attribute lines to Section,
 * which builds a description around one media section and hands that section back for the queries.
 * Queries answer a gap in different ways: with an empty result, with a warning, or with a failure
 * whose text FailureOf captures, and the tests pin down which one applies. The last test needs no
 * description and feeds SdpMediaFormatParameters directly.
 */
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpMediaFormatParameters.h"
#include "ProtocolTest/SdpFixtureBuilder.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"

#include "CommonTest/FailureOf.h"

#include <gtest/gtest.h>

#include <functional>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

using pipeline::MediaProtocol;
using tavrin::protocol::sdp::test::SdpFixtureBuilder;
using tavrin::protocol::sdp::test::SdpTestLines;
using Lines = std::vector<std::shared_ptr<ISdpLineValue>>;

using tavrin::test::FailureOf;

class SdpAccessHelperPayloadTypesTest : public ::testing::Test {
protected:
    // A second call in the same test replaces sdp_, so the fixture then stops keeping the earlier
    // description alive. Query the first section before building the next one, as the failure test
    // below does.
    std::shared_ptr<SdpMedia> Section(const std::string& kind, const std::vector<SdpRtpPayloadType>& formats,
                                      const Lines& lines) {
        SdpFixtureBuilder builder(objects_);
        builder.Section(SdpTestLines::Media(kind, 9, "RTP/AVPF", formats)).Lines(lines);
        sdp_ = builder.Build();
        return sdp_->GetSdpMedias()[0];
    }

    tavrin::protocol::sdp::test::SdpTestObjects objects_;
    // Owns the description for the length of a test, because a section refers to its parent
    // through a weak pointer.
    std::shared_ptr<Sdp> sdp_;
    tavrin::test::CapturedWarnings warnings_;
};

TEST_F(SdpAccessHelperPayloadTypesTest, ProtocolsAndClockRatesOfTwoFormats) {
    const auto media =
        Section("video", {96, 97}, {SdpTestLines::RtpMap(96, "VP8", 90000), SdpTestLines::RtpMap(97, "H264", 90000)});
    EXPECT_EQ(SdpAccessHelper::GetProtocol(media, 96), MediaProtocol::kVp8);
    EXPECT_EQ(SdpAccessHelper::GetClockRate(media, 97), 90000u);
    EXPECT_EQ(SdpAccessHelper::GetClockRates(media).size(), 2u);
    // The vector comparison also fixes the order: VP8 comes before H264, as in both the format
    // list and the rtpmap lines.
    EXPECT_EQ(SdpAccessHelper::GetMediaProtocols(media),
              (std::vector<MediaProtocol>{MediaProtocol::kVp8, MediaProtocol::kH264}));
    EXPECT_EQ(SdpAccessHelper::GetFirstClockRate(media), 90000u);
    // A protocol without a payload type gives an empty result and no failure, so dereference the
    // result without a check only where the protocol is known to be present.
    EXPECT_EQ(*SdpAccessHelper::TryGetPayloadType(media, MediaProtocol::kH264), 97u);
    EXPECT_FALSE(SdpAccessHelper::TryGetPayloadType(media, MediaProtocol::kRed));
}

TEST_F(SdpAccessHelperPayloadTypesTest, EncodingNamesMatchWithoutRegardToCaseAndUnknownNamesStayUndefined) {
    const auto media = Section("video", {111, 98},
                               {SdpTestLines::RtpMap(111, "OPUS", 48000, 2u), SdpTestLines::RtpMap(98, "rtx", 90000)});
    EXPECT_EQ(SdpAccessHelper::GetProtocol(media, 111), MediaProtocol::kOpus);
    EXPECT_EQ(SdpAccessHelper::GetProtocol(media, 98), MediaProtocol::kUndefined);
    // An encoding name that is not recognised drops out of the payload type map and the protocol
    // list. The clock rate map and TryGetPayloadType below still report it under kUndefined, so
    // the two groups of queries can differ in size for the same section.
    EXPECT_EQ(SdpAccessHelper::GetPayloadTypeToMediaProtocol(media).count(98), 0u);
    EXPECT_EQ(SdpAccessHelper::GetMediaProtocols(media), std::vector<MediaProtocol>{MediaProtocol::kOpus});
    EXPECT_EQ(SdpAccessHelper::GetClockRates(media).at(MediaProtocol::kUndefined), 90000u);
    EXPECT_EQ(*SdpAccessHelper::TryGetPayloadType(media, MediaProtocol::kUndefined), 98u);
}

TEST_F(SdpAccessHelperPayloadTypesTest, FirstLineOfAProtocolOrPayloadTypeWins) {
    const auto shared =
        Section("video", {96, 98}, {SdpTestLines::RtpMap(96, "VP8", 90000), SdpTestLines::RtpMap(98, "VP8", 90000)});
    // A map keyed by protocol has room for one payload type per protocol; 96 is kept because its
    // line comes before that of 98.
    EXPECT_EQ(SdpAccessHelper::GetMediaProtocolToPayloadType(shared).at(MediaProtocol::kVp8), 96u);
    // The list has one entry per payload type and so repeats VP8, while the clock rate map below
    // folds both into one key.
    EXPECT_EQ(SdpAccessHelper::GetMediaProtocols(shared),
              (std::vector<MediaProtocol>{MediaProtocol::kVp8, MediaProtocol::kVp8}));
    EXPECT_EQ(SdpAccessHelper::GetClockRates(shared).size(), 1u);

    // Two rtpmap lines for one payload type share a key; the second can stand only as another class.
    auto builder = objects_.mediaBuilderFactory->CreateSdpMediaBuilder();
    builder->WithIndexInParentSdp(0).WithMediaLineValue(SdpTestLines::Media("video", 9, "RTP/AVPF", {96}));
    auto lines = builder->GetSdpHasLineValueBuilder();
    lines->AddLineValue(SdpTestLines::RtpMap(96, "VP8", 90000));
    // The key leaves the encoding name out: VP9 differs from VP8, yet the line is refused because
    // 96 is taken. Add reports this through its return value.
    EXPECT_FALSE(lines->Add(SdpTestLines::RtpMap(96, "VP9", 90000)));
}

TEST_F(SdpAccessHelperPayloadTypesTest, PayloadTypeToMediaTypeWithoutRtpMapLines) {
    // Payload type 0 is listed twice and has no rtpmap line, which covers duplicates and missing
    // lines in one section.
    const auto media = Section("audio", {0, 0}, {});
    tavrin::test::ExpectedDebugAssertions expected;
    const auto mediaTypes = SdpAccessHelper::GetPayloadTypeToMediaType(media);
    // Both entries of payload type 0 collapse into one key. The media type comes from the media
    // line, so it is known even here, but the rtpmap half of the pair is null and callers have to
    // check it.
    ASSERT_EQ(mediaTypes.size(), 1u);
    EXPECT_EQ(mediaTypes.at(0).first, SdpMediaValueType::kAudio);
    EXPECT_EQ(mediaTypes.at(0).second, nullptr);
    EXPECT_TRUE(warnings_.Contains("Unable to get any RtpMap values from SdpMedia [SdpMedia[SdpMediaLineValue["));
    // Clock rates cannot do without the rtpmap line: the same section that gave a warning above
    // now gives a failure. No default rate is filled in for 0, although RFC 3551 assigns that
    // number statically.
    EXPECT_NE(FailureOf([&media] {
                  SdpAccessHelper::GetClockRates(media);
              }).find("No matching rtpmap line found for SDP media and payload type [0]"),
              std::string::npos);
}

TEST_F(SdpAccessHelperPayloadTypesTest, FailuresOfTheClockRateQueries) {
    const auto noFormats = Section("video", {}, {});
    EXPECT_NE(FailureOf([&noFormats] {
                  SdpAccessHelper::GetClockRates(noFormats);
              }).find("Must have at least one payload type"),
              std::string::npos);
    // The guard starts here and not at the top, so the GetClockRates failure above runs outside it
    // and the remaining calls run inside it.
    tavrin::test::ExpectedDebugAssertions expected;
    EXPECT_NE(FailureOf([&noFormats] {
                  SdpAccessHelper::GetFirstClockRate(noFormats);
              }).find("Must have at least one payload type"),
              std::string::npos);

    // An fmtp line for 96 is not enough, since the lookup also needs the rtpmap line that names
    // the protocol.
    const auto withFmtpOnly = Section("video", {96}, {SdpTestLines::Fmtp(96, "x-google-min-bitrate=300")});
    EXPECT_NE(FailureOf([&withFmtpOnly] {
                  SdpAccessHelper::GetMediaFormatParameters(withFmtpOnly, 96);
              }).find("No matching rtpmap line found for SDP media and payload type [96]"),
              std::string::npos);
}

TEST_F(SdpAccessHelperPayloadTypesTest, FormatParametersAreReadForTheGatedProtocolsOnly) {
    // Mixes an unrecognised name, a blank after a semicolon, blanks around the equals sign and
    // empty entries at the end. Of all this, two trimmed parameters remain in the map below.
    const std::string text = "profile-level-id=42e01f;x-google-start-bitrate=1000; x-google-max-bitrate = 2500;;";
    const auto media = Section(
        "video", {102, 116, 96, 97},
        {SdpTestLines::RtpMap(102, "H264", 90000), SdpTestLines::RtpMap(116, "red", 90000),
         SdpTestLines::RtpMap(96, "VP8", 90000), SdpTestLines::RtpMap(97, "VP9", 90000), SdpTestLines::Fmtp(102, text),
         SdpTestLines::Fmtp(116, text), SdpTestLines::Fmtp(96, "profile-level-id=1"), SdpTestLines::Fmtp(97, "apt")});
    const auto parameters = SdpAccessHelper::TryGetMediaFormatParameters<SdpMediaFormatParameters>(media, 102);
    ASSERT_TRUE(parameters);
    using P = SdpMediaFormatParameterType;
    EXPECT_EQ((*parameters)->GetParameters(), (SdpMediaFormatParameters::ParameterMap{
                                                  {P::kXGoogleStartBitrate, "1000"}, {P::kXGoogleMaxBitrate, "2500"}}));
    system::BitsPerSecond rate;
    EXPECT_TRUE((*parameters)->TryReadFromKiloBitsPerSecondParameter(P::kXGoogleMaxBitrate, &rate));
    // The text is in kilobits per second, so 2500 becomes 2500 * 1000 = 2500000.
    EXPECT_EQ(rate.GetValue(), 2500000u);
    EXPECT_TRUE(SdpAccessHelper::GetMediaFormatParameters(media, 116).empty()) << "red is outside the gate";
    EXPECT_TRUE(SdpAccessHelper::GetMediaFormatParameters(media, 96).empty()) << "no recognised parameter";
    // The fmtp text of 97 is a bare name without an equals sign; it yields an empty result and no
    // failure.
    EXPECT_TRUE(SdpAccessHelper::GetMediaFormatParameters(media, 97).empty());
}

TEST(SdpMediaFormatParametersTest, KilobitParametersRefuseWhatWouldWrap) {
    using P = SdpMediaFormatParameterType;
    // The last two rows sit on either side of the 64-bit limit of 18446744073709551615. Multiplied
    // by 1000, 18446744073709551 still fits, while 18446744073709552 would exceed it and is
    // refused. A leading plus is accepted; empty text, a minus sign and trailing letters are not.
    struct Case {
        const char* text;
        bool read;
        uint64_t bitsPerSecond;
    } cases[] = {
        {"300", true, 300000},
        {"+7", true, 7000},
        {"", false, 0},
        {"-1", false, 0},
        {"12k", false, 0},
        {"18446744073709552", false, 0},
        {"18446744073709551", true, 18446744073709551000u},
    };
    for (const auto& c : cases) {
        // The same name stands twice, differing only in case, and the first entry counts: had the
        // second won, each row would read 1000. A first entry that cannot be read does not fall
        // back to the second either.
        const SdpMediaFormatParameters parameters({{"X-GOOGLE-MIN-BITRATE", c.text}, {"x-google-min-bitrate", "1"}});
        // Starts at 42 to show that a refused read leaves the output as it was.
        system::BitsPerSecond rate(42);
        EXPECT_EQ(parameters.TryReadFromKiloBitsPerSecondParameter(P::kXGoogleMinBitrate, &rate), c.read) << c.text;
        EXPECT_EQ(rate.GetValue(), c.read ? c.bitsPerSecond : 42u) << c.text;
    }
}

}  // namespace
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
