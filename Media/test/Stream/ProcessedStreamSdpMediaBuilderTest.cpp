/*
 * Checks the SDP media section that ProcessedStreamSdpMediaBuilder produces by comparing it, line
 * by line, with literal text. A test takes a fresh builder from the fixture, gives it the
 * section's index in the parent SDP, adds formats, origin and SSRC through chained calls, and then
 * builds the media object. The fixture turns that object into text with the codec's writer, and
 * can wrap the text in a small description to read it back. The builders share one random string
 * generator, which supplies the cnames, so cnames are matched by pattern. Refused input is checked
 * through the text of the thrown exception.
 */
#include "Media/Stream/ProcessedStreamSdpMediaBuilder.h"

#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Common/System/TavrinException.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpDefaultBuilderUtilities.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaBuilderFactory.h"
#include "Protocol/Sdp/SdpMediaValueType.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "ProtocolTest/SdpCodecTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace {

using pipeline::MediaProtocol;
using protocol::sdp::XSdpOriginationValueType;
using ShouldAddFec = ProcessedStreamSdpMediaBuilder::ShouldAddFecPayloadTypes;

// Lies above 2147483647, so it fits an unsigned 32-bit value but not a signed one. The same number
// is spelled out in the cname pattern and in the expected label and error texts, which must change
// with it.
constexpr protocol::sdp::SdpMediaSsrc kSsrc = 3000000001u;
// The cname is random, so only its shape can be fixed: 16 letters or digits. It is used with
// regex_match, which must match the whole line, so a 17th character fails as well.
const std::regex kCnameLine("a=ssrc:3000000001 cname:[0-9A-Za-z]{16}");

class ProcessedStreamSdpMediaBuilderTest : public ::testing::Test {
protected:
    // Each call gives a builder with no index and no lines, while the generator and the codec's
    // factories are shared between builders. Tests rely on both: a fresh section per case, and one
    // generator under load in the thread test.
    ProcessedStreamSdpMediaBuilder MakeBuilder() const {
        return ProcessedStreamSdpMediaBuilder(generator_, codec_.objects.attributeValueFactory,
                                              codec_.objects.utilities, codec_.objects.mediaBuilderFactory);
    }

    // Every line of the section as the description writer writes it, the m= line first.
    std::vector<std::string> Lines(const protocol::sdp::SdpMedia& media) const {
        // The order of GetLineValues is kept, because the tests compare positions as well as
        // contents.
        std::vector<std::string> lines;
        for (const auto& line : media.GetLineValues()) {
            lines.push_back(Written(*line));
        }
        return lines;
    }

    // Drops one trailing carriage return so that expected lines can be plain text. EXPECT_TRUE
    // does not stop the test, so a line that can't be written is reported and comes back as an
    // empty string, and the later comparison still runs.
    std::string Written(const protocol::sdp::ISdpLineValue& line) const {
        auto text = codec_.WriteLine(line);
        EXPECT_TRUE(text.has_value());
        if (text && !text->empty() && text->back() == '\r') {
            text->pop_back();
        }
        return text.value_or("");
    }

    // The section inside a whole description, read back by the description reader.
    std::shared_ptr<protocol::sdp::Sdp> ReadBack(const std::vector<std::string>& lines) const {
        // The v=, o=, s= and t= lines are the session part that must precede the media section.
        // Each section line gets its CRLF back here because Written took the carriage return off.
        std::string text = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n";
        for (const auto& line : lines) {
            text += line + "\r\n";
        }
        return codec_.Read(text);
    }

    // Serves both sides of the tests: its factories feed the builder, and its writer and reader
    // turn the result into text and back.
    protocol::sdp::test::SdpCodecTestSupport codec_;
    std::shared_ptr<random::AlphaNumericRandomStringGenerator> generator_ =
        std::make_shared<random::AlphaNumericRandomStringGenerator>();
};

// One call chain and the text it must give. The lines with the random cname are left out of the
// expected list and checked separately.
struct SectionCase {
    const char* name;
    std::vector<MediaProtocol> protocols;
    ShouldAddFec fec;
    // The port in the m= line is this index plus one: index 0 gives "m=video 1" and index 2 gives
    // "m=audio 3".
    size_t index;
    XSdpOriginationValueType origination;
    // With boost::none the SSRC section is a single cname line; with a label, a second line for
    // the same SSRC follows it.
    boost::optional<std::string> label;
    // The lines before the SSRC lines.
    std::vector<std::string> lines;
};

TEST_F(ProcessedStreamSdpMediaBuilderTest, WritesTheSectionOfTheOutputFormatsOriginAndSsrc) {
    // FEC adds red (116) and ulpfec (117) after the listed formats, in both the m= line and the
    // rtpmap lines. With kNo only the listed formats appear, in the order given, as the VP8 and
    // H.264 case shows with 100 before 101.
    const std::vector<SectionCase> cases = {
        {"H.264 with FEC, depackaged",
         {MediaProtocol::kH264},
         ShouldAddFec::kYes,
         0,
         XSdpOriginationValueType::kDepackaging,
         boost::none,
         {"m=video 1 RTP/AVPF 101 116 117", "a=mid:video", "a=rtpmap:101 H264/90000", "a=rtpmap:116 red/90000",
          "a=rtpmap:117 ulpfec/90000", "a=sendonly", "a=x-origin", "a=x-sdp-origination:depackaging"}},
        {"Opus, pre-decoded, third section",
         {MediaProtocol::kOpus},
         ShouldAddFec::kNo,
         2,
         XSdpOriginationValueType::kPreDecoding,
         boost::none,
         {"m=audio 3 RTP/AVPF 111", "a=mid:audio", "a=rtpmap:111 opus/48000/2", "a=sendonly", "a=x-origin",
          "a=x-sdp-origination:pre-decoding"}},
        {"PCM",
         {MediaProtocol::kPcm},
         ShouldAddFec::kNo,
         0,
         XSdpOriginationValueType::kTranscoding,
         boost::none,
         {"m=audio 1 RTP/AVPF 0", "a=mid:audio", "a=rtpmap:0 PCM/8000", "a=sendonly", "a=x-origin",
          "a=x-sdp-origination:transcoding"}},
        {"VP8 and H.264 in list order, labelled",
         {MediaProtocol::kVp8, MediaProtocol::kH264},
         ShouldAddFec::kNo,
         0,
         XSdpOriginationValueType::kTranscoding,
         std::string("layer-1"),
         {"m=video 1 RTP/AVPF 100 101", "a=mid:video", "a=rtpmap:100 VP8/90000", "a=rtpmap:101 H264/90000",
          "a=sendonly", "a=x-origin", "a=x-sdp-origination:transcoding"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto builder = MakeBuilder();
        const auto media = builder.WithIndexInParentSdp(testCase.index)
                               .AddMediaSection(testCase.protocols, testCase.fec)
                               .AddOriginAttributes(testCase.origination)
                               .AddOutputSsrcSection(kSsrc, testCase.label)
                               .BuildSdpMedia();
        // Has to be fatal, since the next line dereferences the result.
        ASSERT_TRUE(media);
        EXPECT_EQ(media->GetIndexInParentSdp(), testCase.index);
        auto lines = Lines(*media);
        const size_t ssrcLines = testCase.label ? 2 : 1;
        // Also fatal, because the iterator range and the index below would run past the end of a
        // shorter list. The labelled case has 7 fixed lines plus 2 for the SSRC, so 9 in all: the
        // cname is at position 7 and the label at position 8.
        ASSERT_EQ(lines.size(), testCase.lines.size() + ssrcLines);
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + testCase.lines.size()), testCase.lines);
        EXPECT_TRUE(std::regex_match(lines[testCase.lines.size()], kCnameLine)) << lines[testCase.lines.size()];
        if (testCase.label) {
            EXPECT_EQ(lines.back(), "a=ssrc:3000000001 label:" + *testCase.label);
        }

        // A section of a real description: the reader takes it back with its SSRC.
        if (testCase.index == 0) {
            // ReadBack puts the section first in its description, so only a section built for
            // index 0 is in its proper place there.
            const auto sdp = ReadBack(lines);
            ASSERT_TRUE(sdp);
            ASSERT_EQ(sdp->GetSdpMedias().size(), 1u);
            EXPECT_THAT(protocol::sdp::SdpAccessHelper::GetSsrcs(sdp->GetSdpMedias().front()),
                        ::testing::ElementsAre(kSsrc));
            // Writing the parsed section again must give the same text, cname included, so nothing
            // is lost or reordered on the round trip.
            EXPECT_EQ(Lines(*sdp->GetSdpMedias().front()), lines);
        }
    }
}

TEST_F(ProcessedStreamSdpMediaBuilderTest, FormatWithoutDefaultPayloadTypeIsSkipped) {
    // MPEG-TS counts as video but has no default payload type of its own here.
    tavrin::test::ExpectedDebugAssertions expected;
    auto builder = MakeBuilder();
    const auto media =
        builder.WithIndexInParentSdp(0).AddMediaSection({MediaProtocol::kMp2t}, ShouldAddFec::kNo).BuildSdpMedia();
    // The media kind comes from the protocol and not from a payload type, so the m= line is still
    // video although its format list stays empty.
    EXPECT_EQ(media->GetMediaLineValue()->GetMediaType(), protocol::sdp::SdpMediaValueType::kVideo);
    EXPECT_TRUE(media->GetMediaLineValue()->GetFormats().GetList().empty());
    // Only the start of the m= line is fixed, which leaves open how the writer ends a line without
    // formats. No rtpmap line may follow the mid.
    EXPECT_THAT(Lines(*media), ::testing::ElementsAre(::testing::StartsWith("m=video 1 RTP/AVPF"), "a=mid:video"));
    EXPECT_EQ(expected.CountContaining("Couldn't get payload type struct for media protocol [MP2T]. Skipping media "
                                       "protocol."),
              1u);
}

TEST_F(ProcessedStreamSdpMediaBuilderTest, RefusesFormatsOfOtherThanOneMediaKindAndAddsNothing) {
    struct FailureCase {
        std::vector<MediaProtocol> protocols;
        std::string message;
    };
    // The protocols are echoed in call order, but the media types are not: H264 and opus are
    // reported as [audio, video]. Red alone, an empty list and the range markers yield no media
    // type at all, which is refused just like two.
    const std::vector<FailureCase> cases = {
        {{MediaProtocol::kH264, MediaProtocol::kOpus},
         "Must have exactly one media type across the output protocols. Received output protocols [H264, opus] with "
         "media types [audio, video]"},
        {{MediaProtocol::kRed},
         "Must have exactly one media type across the output protocols. Received output protocols [red] with media "
         "types []"},
        {{},
         "Must have exactly one media type across the output protocols. Received output protocols [] with media "
         "types []"},
        {{MediaProtocol::kCompressedVideoStart, MediaProtocol::kUncompressedAudioEnd},
         "Must have exactly one media type across the output protocols. Received output protocols "
         "[compressed-video-start, uncompressed-audio-end] with media types []"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.message);
        auto builder = MakeBuilder();
        // The index is set first so that the exception can only concern the formats and not the
        // missing index.
        builder.WithIndexInParentSdp(0);
        try {
            builder.AddMediaSection(testCase.protocols, ShouldAddFec::kYes);
            ADD_FAILURE() << "no exception";
        } catch (const system::TavrinException& error) {
            // Only the end of the text is compared, so whatever the exception puts in front of the
            // message does not matter.
            EXPECT_THAT(error.what(), ::testing::EndsWith(testCase.message));
        }
        // Nothing of the refused call is in the section.
        const auto media = builder.AddMediaSection({MediaProtocol::kVp8}, ShouldAddFec::kNo).BuildSdpMedia();
        // The refused call asked for FEC, so a leftover would show as a red or ulpfec line, or as
        // a second mid that makes the build throw. Exactly three VP8 lines prove that the check
        // comes before anything is added.
        EXPECT_THAT(Lines(*media),
                    ::testing::ElementsAre("m=video 1 RTP/AVPF 100", "a=mid:video", "a=rtpmap:100 VP8/90000"));
    }
}

TEST_F(ProcessedStreamSdpMediaBuilderTest, MediaSectionNeedsTheIndexFirst) {
    auto builder = MakeBuilder();
    try {
        // No index was given, and the m= line needs it for its port, so the call is refused at
        // this point and not later in BuildSdpMedia.
        builder.AddMediaSection({MediaProtocol::kH264}, ShouldAddFec::kYes);
        ADD_FAILURE() << "no exception";
    } catch (const system::TavrinException& error) {
        EXPECT_THAT(error.what(), ::testing::HasSubstr("indexInParentSdp_ needs to be initialized"));
    }
    // The same builder is used again: the refusal must leave it able to take the index and produce
    // a normal section.
    const auto media =
        builder.WithIndexInParentSdp(0).AddMediaSection({MediaProtocol::kH264}, ShouldAddFec::kNo).BuildSdpMedia();
    EXPECT_THAT(Lines(*media),
                ::testing::ElementsAre("m=video 1 RTP/AVPF 101", "a=mid:video", "a=rtpmap:101 H264/90000"));
}

// A section holds one line per key (one mid, one rtpmap per payload type, one cname per SSRC): a
// builder asked for a second one refuses to build rather than write a section peers reject.
TEST_F(ProcessedStreamSdpMediaBuilderTest, RefusesToBuildASectionWithTwoLinesOfOneKey) {
    struct DuplicateCase {
        const char* name;
        // Runs on a builder whose index is already set, and makes calls that are accepted one by
        // one but conflict as a whole.
        std::function<void(ProcessedStreamSdpMediaBuilder&)> fill;
        const char* refusedLine;
    };
    const std::vector<DuplicateCase> cases = {
        {"second media section",
         [](ProcessedStreamSdpMediaBuilder& builder) {
             // The mid is the clashing key here. The error names the later line, audio, since
             // video was already taken in.
             builder.AddMediaSection({MediaProtocol::kH264}, ShouldAddFec::kNo)
                 .AddMediaSection({MediaProtocol::kOpus}, ShouldAddFec::kNo);
         },
         "SdpMidAttributeValue[Mid=audio]"},
        {"ulpfec among the formats and asked for",
         [](ProcessedStreamSdpMediaBuilder& builder) {
             // The listed format brings payload type 117 by itself, and the FEC request brings 117
             // a second time.
             builder.AddMediaSection({MediaProtocol::kH264, MediaProtocol::kUlpfec}, ShouldAddFec::kYes);
         },
         "PayloadType[117], EncodingName[ulpfec]"},
        {"second cname of one SSRC",
         [](ProcessedStreamSdpMediaBuilder& builder) {
             // The two cnames are drawn separately, yet they still clash: the key is the SSRC with
             // the attribute name, not the value.
             builder.AddMediaSection({MediaProtocol::kH264}, ShouldAddFec::kNo)
                 .AddOutputSsrcSection(kSsrc, boost::none)
                 .AddOutputSsrcSection(kSsrc, boost::none);
         },
         "Ssrc[3000000001], Attribute[cname]"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto builder = MakeBuilder();
        builder.WithIndexInParentSdp(0);
        // Stays outside the try block on purpose: adding lines must not throw, since duplicates
        // are refused only when the section is built.
        testCase.fill(builder);
        try {
            builder.BuildSdpMedia();
            ADD_FAILURE() << "built";
        } catch (const system::TavrinException& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr("Unable to add sdp line"));
            EXPECT_THAT(error.what(), ::testing::HasSubstr(testCase.refusedLine));
        }
    }
}

TEST_F(ProcessedStreamSdpMediaBuilderTest, EachSsrcSectionDrawsItsOwnCname) {
    auto builder = MakeBuilder();
    const auto media = builder.WithIndexInParentSdp(0)
                           .AddMediaSection({MediaProtocol::kH264}, ShouldAddFec::kNo)
                           .AddOutputSsrcSection(kSsrc, boost::none)
                           .AddOutputSsrcSection(kSsrc + 1, boost::none)
                           .BuildSdpMedia();
    const auto lines = Lines(*media);
    // Three lines for the format (m=, mid, rtpmap) and one cname line per SSRC. The fatal check
    // protects the fixed positions 3 and 4 below.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(std::regex_match(lines[3], kCnameLine)) << lines[3];
    EXPECT_TRUE(std::regex_match(lines[4], std::regex("a=ssrc:3000000002 cname:[0-9A-Za-z]{16}"))) << lines[4];
    // Whole lines would differ by their SSRC anyway, so only the last 16 characters, the cname
    // itself, are compared.
    EXPECT_NE(lines[3].substr(lines[3].size() - 16), lines[4].substr(lines[4].size() - 16));
}

// Conversions set up sections on several threads at once with builders of one factory.
TEST_F(ProcessedStreamSdpMediaBuilderTest, BuildersOfOneFactoryWorkOnSeveralThreadsAtOnce) {
    constexpr int kThreads = 4;
    constexpr int kSectionsPerThread = 50;
    // Sized before the threads start. Each thread appends only to its own inner vector, so no lock
    // is needed; growing the outer vector during the run would break that.
    std::vector<std::vector<std::string>> cnames(kThreads);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        // The thread index is captured by value because the loop variable changes and goes away
        // while the threads run.
        threads.emplace_back([this, thread, &cnames] {
            for (int section = 0; section < kSectionsPerThread; ++section) {
                auto builder = MakeBuilder();
                const auto media = builder.WithIndexInParentSdp(0)
                                       .AddMediaSection({MediaProtocol::kOpus}, ShouldAddFec::kNo)
                                       .AddOutputSsrcSection(kSsrc, boost::none)
                                       .BuildSdpMedia();
                // Without a label the cname line is the last one of the section.
                cnames[thread].push_back(Written(*media->GetLineValues().back()));
            }
        });
    }
    for (auto& thread : threads) {
        // The results may only be read after every join, which also makes the other threads'
        // writes visible here.
        thread.join();
    }
    std::set<std::string> distinct;
    for (const auto& perThread : cnames) {
        for (const auto& line : perThread) {
            EXPECT_TRUE(std::regex_match(line, kCnameLine)) << line;
            distinct.insert(line);
        }
    }
    // All 200 lines (4 threads times 50 sections) carry the same SSRC, so they can differ only in
    // the cname. With 62 to the power of 16 possible values a chance repeat is negligible, so a
    // smaller set points to threads disturbing each other in the generator.
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads * kSectionsPerThread));
}

TEST(ProcessedStreamVocabularyTest, NamesOfFormatsAndMediaKinds) {
    // Numbers are written out so that a renumbered enumerator is noticed. 600 and 0 have no name
    // and give "Unknown", while 65535 has a name of its own, "undefined".
    const std::vector<std::pair<uint16_t, std::string>> names = {
        {512, "compressed-video-start"},
        {515, "H264"},
        {600, "Unknown"},
        {767, "compressed-video-end"},
        {1027, "MP4A-LATM"},
        {1282, "H264AnnexB"},
        {2311, "PCMFloat-D"},
        {4098, "ulpfec"},
        {8192, "tavrin-data"},
        {65278, "Tavrin"},
        {65535, "undefined"},
        {0, "Unknown"},
    };
    for (const auto& name : names) {
        EXPECT_STREQ(ToCString(static_cast<MediaProtocol>(name.first)), name.second.c_str()) << name.first;
    }
    std::ostringstream printed;
    // A value without a name prints its type and number in brackets and not an empty string, so 7
    // can still be recognised in a log.
    printed << protocol::sdp::SdpMediaValueType::kMessage << ' ' << static_cast<protocol::sdp::SdpMediaValueType>(7);
    EXPECT_EQ(printed.str(), "message [Unknown tavrin::protocol::sdp::SdpMediaValueType=7]");
}

}  // namespace
}  // namespace stream
}  // namespace media
}  // namespace tavrin
