/*
 * Checks that SDP text is read into a description of session lines and media sections, and that a
 * description is written back as text. The tests go through one support object that reads text,
 * writes descriptions and prints models, so two separately built descriptions can be compared by
 * their printed form. A refused read shows as a null result and a refused write as an empty
 * optional or a false return. Expected written text has plain line feeds and no blank lines,
 * whatever line ends were read. The later tests look at warnings, at typed field values and at how
 * long the parts of a description live.
 */
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpCandidateAttributeValue.h"
#include "Protocol/Sdp/SdpCryptoAttributeValue.h"
#include "Protocol/Sdp/SdpFingerprintAttributeValue.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Protocol/Sdp/SdpMidAttributeValue.h"
#include "Protocol/Sdp/SdpMsidSemanticAttributeValue.h"
#include "Protocol/Sdp/SdpRtpMapAttributeValue.h"
#include "Protocol/Sdp/SdpSsrcAttributeValue.h"
#include "Protocol/Sdp/SdpUnknownLineValue.h"
#include "Protocol/Sdp/SdpXFecRedundancyRatioAttributeValue.h"
#include "Protocol/Sdp/SdpXLeakyBucketAttributeValue.h"

#include "CommonTest/CapturedWarnings.h"
#include "ProtocolTest/SdpCodecTestSupport.h"
#include "ProtocolTest/SdpFixtureBuilder.h"
#include "ProtocolTest/SdpFixtures.h"
#include "ProtocolTest/SdpTestLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace test {
namespace {

// Puts a carriage return before each line feed, so "v=0\n" becomes "v=0\r\n". The text must have
// bare line feeds: one that already had "\r\n" would come out with "\r\r\n", which the reader
// refuses.
std::string WithCrLf(const std::string& text) {
    std::string result;
    for (const char c : text) {
        if (c == '\n') {
            result += '\r';
        }
        result += c;
    }
    return result;
}

class SdpReaderWriterTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so no test sees the support object of
    // another. It is const, so the tests can use just its const operations.
    const SdpCodecTestSupport support_;
};

TEST_F(SdpReaderWriterTest, BrowserFixturesReadAsTheirModelsAndWriteBackByteForByte) {
    for (const SdpFixture* fixture : SdpFixtures::All()) {
        SCOPED_TRACE(fixture->name);
        const auto expected = fixture->build(support_.objects);
        // Both forms must give the same model and the same output. The writer ends lines with a
        // bare line feed, so the result is compared with the original text even when the carriage
        // return form was read.
        for (const auto& text : {fixture->text, WithCrLf(fixture->text)}) {
            const auto sdp = support_.Read(text);
            ASSERT_NE(sdp, nullptr);
            EXPECT_EQ(SdpCodecTestSupport::Printed(*sdp), SdpCodecTestSupport::Printed(*expected));
            EXPECT_EQ(support_.Write(*sdp), fixture->text);
        }
        // Writing the model built by hand, without a read before it, catches a mistake that reader
        // and writer share and that would cancel out in a round trip.
        EXPECT_EQ(support_.Write(*expected), fixture->text);
    }
}

TEST_F(SdpReaderWriterTest, LinesGoToTheSessionUntilTheFirstMediaLineAndThenToItsSection) {
    const auto sdp = support_.Read(
        "v=0\no=- 1 2 IN IP4 127.0.0.1\ns=-\nt=0 0\na=group:BUNDLE 0 1\n"
        "m=audio 9 UDP/TLS/RTP/SAVPF 111\na=mid:0\na=rtpmap:111 opus/48000/2\n"
        "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\na=mid:1\na=sctp-port:5000\n");
    ASSERT_NE(sdp, nullptr);
    // The five lines are v, o, s, t and the group attribute; lines inside a section are not
    // counted in the session.
    EXPECT_EQ(sdp->GetLineValues().size(), 5u);
    ASSERT_EQ(sdp->GetSdpMedias().size(), 2u);
    EXPECT_EQ(sdp->GetSdpMedias()[0]->GetIndexInParentSdp(), 0u);
    // The m= line is itself a line value of its section, so audio has three: m=, mid and rtpmap.
    EXPECT_EQ(sdp->GetSdpMedias()[0]->GetLineValues().size(), 3u);
    const auto& dataChannel = sdp->GetSdpMedias()[1];
    EXPECT_EQ(dataChannel->GetIndexInParentSdp(), 1u);
    EXPECT_EQ(dataChannel->GetMediaLineValue()->GetMediaType(), SdpMediaValueType::kApplication);
    // "webrtc-datachannel" is no payload type number, so the list of formats stays empty and the
    // word is found in the format text instead.
    EXPECT_TRUE(dataChannel->GetMediaLineValue()->GetFormats().GetList().empty());
    EXPECT_EQ(dataChannel->GetMediaLineValue()->GetFormatText(), std::string("webrtc-datachannel"));
}

TEST_F(SdpReaderWriterTest, EmptyLinesAreSkippedAndADescriptionNeedsALine) {
    // The last line has no line end and still counts; the writer adds the missing line feed.
    const auto sdp = support_.Read("v=0\n\n\r\ns=-");
    ASSERT_NE(sdp, nullptr);
    EXPECT_EQ(support_.Write(*sdp), std::string("v=0\ns=-\n"));
    EXPECT_EQ(support_.Read(""), nullptr);
    EXPECT_EQ(support_.Read("\n\r\n"), nullptr);
    // A builder given no lines still builds a description, but the writer has no text for it, just
    // as the reader gives no description for text without lines.
    SdpTestObjects objects;
    const auto empty = SdpFixtureBuilder(objects).Build();
    EXPECT_FALSE(support_.Write(*empty).has_value());
}

// A description of a few hundred lines or of many more reads as one of a hundred does: every line
// at its level, written back as it came, and one refused line at the end, or one that shares its
// key with the first line of its level, fails the read.
TEST_F(SdpReaderWriterTest, DescriptionsOfManyLinesReadLineByLine) {
    // The session holds two lines more than this number and the section one more. So 62 gives
    // levels of 64 and 63 lines, 63 gives 65 and 64, and 126 to 128 do the same around 128.
    for (const std::size_t linesPerLevel : {1u, 62u, 63u, 126u, 127u, 128u, 150u, 500u}) {
        SCOPED_TRACE(linesPerLevel);
        std::string text = "v=0\ns=-\n";
        for (std::size_t index = 0; index < linesPerLevel; ++index) {
            // The ids must be nonzero and differ, as a repeated id fails the read. Index 254 gives
            // 255, index 255 jumps to 4096, and the last index of the largest run, 499, gives
            // 4340.
            const std::size_t id = index < 255 ? index + 1 : 4096 + index - 255;
            text += "a=extmap:" + std::to_string(id) + " urn:x\n";
        }
        text += "m=video 9 RTP/AVP 96\n";
        for (std::size_t index = 0; index < linesPerLevel; ++index) {
            text += "a=ssrc:" + std::to_string(index) + " cname:c\n";
        }
        const auto sdp = support_.Read(text);
        ASSERT_NE(sdp, nullptr);
        // The two extra lines are v= and s=; in the section below, the one extra is the m= line.
        EXPECT_EQ(sdp->GetLineValues().size(), 2 + linesPerLevel);
        ASSERT_EQ(sdp->GetSdpMedias().size(), 1u);
        EXPECT_EQ(sdp->GetSdpMedias()[0]->GetLineValues().size(), 1 + linesPerLevel);
        EXPECT_EQ(support_.Write(*sdp), text);
        // Each line end becomes two, so a blank line follows every line. Since blank lines are
        // skipped, the written text must still equal the original.
        std::string crlf;
        for (const char c : text) {
            crlf += c == '\n' ? "\r\n\r\n" : std::string(1, c);
        }
        const auto withCrLfAndBlankLines = support_.Read(crlf);
        ASSERT_NE(withCrLfAndBlankLines, nullptr);
        EXPECT_EQ(support_.Write(*withCrLfAndBlankLines), text);
        EXPECT_EQ(support_.Read(text + "a=ssrc:x cname:c\n"), nullptr);
        // The source number 999999 is not used by the generated lines, so the doubled carriage
        // return is the one thing left to refuse.
        EXPECT_EQ(support_.Read(crlf + "a=ssrc:999999 cname:c\r\r\n"), nullptr);
        // A line of either level that shares its key with the first line of that level.
        EXPECT_EQ(support_.Read(text + "a=ssrc:0 cname:d\n"), nullptr);
        // A line appended to the text would land in the video section. To repeat an extmap in the
        // session it has to go in before the m= line. The new line has another URI, so it is the
        // id alone that clashes.
        const std::size_t media = text.find("m=video");
        EXPECT_EQ(support_.Read(text.substr(0, media) + "a=extmap:1 urn:y\n" + text.substr(media)), nullptr);
    }
}

// A line ends in a line feed, a carriage return and line feed, or the end of the text; any other
// carriage return, and any NUL, fails the read wherever it stands.
TEST_F(SdpReaderWriterTest, LinesEndInLineFeedsWithOrWithoutCarriageReturns) {
    using namespace std::string_literals;
    // The second text ends in a single carriage return with no line feed after it and still reads.
    // The first of the refused texts below ends in two and does not.
    const std::string read[] = {"v=0\ns=-", "v=0\r\ns=-\r", "v=0\r\n\r\ns=-\r\n", "v=0\ns=-\r\n\n", "\r\nv=0\r\n"};
    for (const auto& text : read) {
        SCOPED_TRACE(text);
        const auto sdp = support_.Read(text);
        ASSERT_NE(sdp, nullptr);
        // The last text has no s= line, so the expected output is picked by whether the input
        // holds an "s".
        EXPECT_EQ(support_.Write(*sdp), std::string(text.find('s') == std::string::npos ? "v=0\n" : "v=0\ns=-\n"));
    }
    // The s suffix keeps the bytes after a NUL. Without it the string would be built from a C
    // string and stop at the NUL, so the texts would lose the very byte under test.
    const std::string refused[] = {"v=0\r\ns=-\r\r",    "v=0\r\ns=\r-\r\n", "v=0\r\r\ns=-\r\n", "v=0\r\ns=-\0\r\n"s,
                                   "v=0\r\ns=-\r\n\0"s, "\0v=0\ns=-\n"s,    "v=0\ns=-\n\r\r\n"};
    for (const auto& text : refused) {
        SCOPED_TRACE(text);
        EXPECT_EQ(support_.Read(text), nullptr);
    }
}

// The line ends of a text of many lines are found many bytes at a time: each line end, stray
// carriage return and NUL counts wherever it falls among them.
TEST_F(SdpReaderWriterTest, LineEndsAndStrayBytesCountAtEveryPlaceOfALongText) {
    std::string text = "v=0\r\ns=-\r\nm=audio 9 RTP/AVP 0\r\n";
    for (int index = 0; index < 8; ++index) {
        text += "a=ssrc:" + std::to_string(index) + " cname:c" + std::to_string(index) + "\r\n";
    }
    // The text has no blank lines, so dropping the carriage returns gives exactly what the writer
    // should produce.
    const std::string written = [&] {
        std::string lines;
        for (const char c : text) {
            if (c != '\r') {
                lines += c;
            }
        }
        return lines;
    }();
    // Blank lines in front are skipped but move everything after them, so each line end is met at
    // 70 successive offsets. The zero to two blank lines behind vary the end of the text as well.
    for (std::size_t blanks = 0; blanks < 70; ++blanks) {
        SCOPED_TRACE(blanks);
        const auto sdp = support_.Read(std::string(blanks, '\n') + text + std::string(blanks % 3, '\n'));
        ASSERT_NE(sdp, nullptr);
        EXPECT_EQ(support_.Write(*sdp), written);
    }
    for (std::size_t place = 0; place < text.size(); ++place) {
        SCOPED_TRACE(place);
        // Each line feed here follows a carriage return. Another one put between the two gives the
        // same "\r\r\n" as one put in front of the pair, which the previous place has already
        // tried.
        if (text[place] != '\n') {
            EXPECT_EQ(support_.Read(text.substr(0, place) + '\r' + text.substr(place)), nullptr);
        }
        // The NUL is added as a char. As the string literal "\0" it would add nothing, and the
        // read would succeed.
        EXPECT_EQ(support_.Read(text.substr(0, place) + '\0' + text.substr(place)), nullptr);
    }
}

TEST_F(SdpReaderWriterTest, LinesTheBuildersRefuseFailTheRead) {
    // A repeat is judged by key, not by the whole line: b=AS and b=as clash although their case
    // and values differ, two c= lines clash with different addresses, and rtpmap 8 clashes with
    // another clock rate. The single mid and rtpmap in the session, and the group in a section,
    // fail because they stand at the wrong level.
    const char* refused[] = {
        "v=0\nm=audio 9 RTP/AVP 0\nb=AS:100\nb=as:200\n",
        "v=0\nm=audio 9 RTP/AVP 0\nc=IN IP4 1.2.3.4\nc=IN IP4 1.2.3.5\n",
        "v=0\nm=audio 9 RTP/AVP 0\na=mid:0\na=mid:1\n",
        "v=0\na=mid:0\n",
        "v=0\na=rtpmap:0 PCMU/8000\n",
        "v=0\nm=audio 9 RTP/AVP 0\na=group:BUNDLE 0\n",
        "v=0\nm=audio 9 RTP/AVP 0\na=ice-ufrag:abcd\na=ice-ufrag:efgh\n",
        // one key twice among other lines of its attribute type, and among lines of other types
        "v=0\nm=audio 9 RTP/AVP 0 8 9\na=rtpmap:0 PCMU/8000\na=rtpmap:8 PCMA/8000\na=mid:0\n"
        "a=rtpmap:9 G722/8000\na=rtpmap:8 PCMA/16000\n",
        "v=0\nm=audio 9 RTP/AVP 0\na=mid:0\na=rtpmap:0 PCMU/8000\na=sendrecv\na=mid:1\na=rtcp-mux\n",
        "v=0\nm=audio 9 RTP/AVP 0\nb=AS:1\nc=IN IP4 1.2.3.4\nb=TIAS:2\nc=IN IP4 1.2.3.4\n",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_EQ(support_.Read(text), nullptr);
    }
}

// Two lines of one key at a level fail the read whatever the level and the kind of key: a standard
// attribute, an x- attribute, a line of another letter; once in each level they stand.
TEST_F(SdpReaderWriterTest, OneKeyTwiceInALevelFailsTheReadAndOnceInEachLevelStands) {
    const std::vector<std::string> keyLines = {"a=ice-ufrag:abcd", "a=x-max-packet-age:5",
                                               "a=x-playlist:http://a.example/p", "c=IN IP4 1.2.3.4", "b=AS:100"};
    // Neither the session nor the two sections hold one of the key lines, so how often a key
    // occurs in a level depends only on where the texts below insert it.
    const std::string session = "v=0\na=ice-options:trickle\na=x-disable-stun\n";
    const std::string audio = "m=audio 9 RTP/AVP 0\na=mid:0\na=rtpmap:0 PCMU/8000\n";
    const std::string video = "m=video 9 RTP/AVP 96\na=mid:1\na=rtpmap:96 VP8/90000\n";
    for (const std::string& key : keyLines) {
        SCOPED_TRACE(key);
        const std::string once = key + "\n";
        // This read succeeding shows that each key line is valid in the session and in both
        // sections, so the failures that follow come from the repetition.
        EXPECT_NE(support_.Read(session + once + audio + once + video + once), nullptr);
        EXPECT_EQ(support_.Read(session + once + once + audio + video), nullptr);
        // Here and in the next text another attribute stands between the two equal lines, so a
        // check of neighbouring lines alone would miss the repeat.
        EXPECT_EQ(support_.Read(session + once + audio + once + video + once + "a=sendrecv\n" + once), nullptr);
        EXPECT_EQ(support_.Read(session + audio + once + "a=rtpmap:8 PCMA/8000\n" + once + video), nullptr);
    }
}

// n colon-separated copies of one byte.
std::string Bytes(size_t count, const std::string& byte) {
    // The first copy is there before the loop, so a count of 0 gives one copy as well. Bytes(3,
    // "AB") gives "AB:AB:AB".
    std::string text = byte;
    for (size_t index = 1; index < count; ++index) {
        text += ":" + byte;
    }
    return text;
}

TEST_F(SdpReaderWriterTest, SeveralFingerprintsStandAndCompareWithoutRegardToHexCase) {
    // The counts are the digest sizes in bytes: 32 for SHA-256, 20 for SHA-1 and 64 for SHA-512.
    const std::string sha256 = "a=fingerprint:sha-256 " + Bytes(32, "AB");
    const auto sdp = support_.Read("v=0\n" + sha256 + "\na=fingerprint:sha-1 " + Bytes(20, "AB") +
                                   "\na=fingerprint:sha-512 " + Bytes(64, "00") + "\n");
    ASSERT_NE(sdp, nullptr);
    ASSERT_NE(sdp->FindAttributeLines(SdpAttributeValueType::kFingerprint), nullptr);
    EXPECT_EQ(sdp->FindAttributeLines(SdpAttributeValueType::kFingerprint)->size(), 3u);
    // The two lines differ only in the case of the hash name and of the hex digits, so the second
    // is a repeat of the first, while three different hashes stand together above.
    EXPECT_EQ(support_.Read("v=0\n" + sha256 + "\na=fingerprint:SHA-256 " + Bytes(32, "ab") + "\n"), nullptr);
}

TEST_F(SdpReaderWriterTest, SetupMayStandAtSessionLevel) {
    // The two setup lines are at different levels, so they do not count as a repeat even though
    // their values differ.
    const auto sdp = support_.Read("v=0\na=setup:actpass\nm=audio 9 RTP/AVP 0\na=setup:passive\n");
    ASSERT_NE(sdp, nullptr);
    EXPECT_TRUE(sdp->ContainsAttributeLines(SdpAttributeValueType::kSetup));
}

TEST_F(SdpReaderWriterTest, UnknownSsrcAttributesAreKeptAsTheyCame) {
    const std::string text =
        "v=0\nm=video 9 RTP/AVP 96\na=ssrc:1 cname:c\na=ssrc:1 x-a:1\na=ssrc:1 x-b:2\na=ssrc:1 x-a:1\n";
    EXPECT_EQ(support_.Read(text), nullptr);  // the same name twice for one source
    // Three lines share source 1 and still read, since the attribute name belongs to the key along
    // with the source.
    const std::string kept = "v=0\nm=video 9 RTP/AVP 96\na=ssrc:1 cname:c\na=ssrc:1 x-a:1\na=ssrc:1 x-b:2\n";
    const auto sdp = support_.Read(kept);
    ASSERT_NE(sdp, nullptr);
    EXPECT_EQ(support_.Write(*sdp), kept);
}

TEST_F(SdpReaderWriterTest, LongLinesAreWrittenWhole) {
    // 70000 is more than 65535, so a length held in 16 bits would not cover this line.
    const std::string parameters(70000, 'p');
    const std::string text = "v=0\nm=video 9 RTP/AVP 96\na=fmtp:96 " + parameters + "\n";
    const auto sdp = support_.Read(text);
    ASSERT_NE(sdp, nullptr);
    EXPECT_EQ(support_.Write(*sdp), text);
}

TEST_F(SdpReaderWriterTest, AValueWithoutATextFormFailsTheWholeWrite) {
    using L = SdpTestLines;
    // These values can be built as objects but have no text that would read back as the same
    // value. For example, the name "op/us" would give "op/us/48000", which splits into a name "op"
    // and a clock rate "us"; an unknown attribute called "mid" would come back as the known one;
    // and a line break inside a value would end its line early.
    const std::shared_ptr<ISdpLineValue> unwritable[] = {
        L::IceUfrag("a b"),
        L::IceUfrag("abc"),
        L::IcePwd("short"),
        L::Mid(""),
        L::Fingerprint("sha-256", ""),
        L::Text('s', "line\nbreak"),
        L::Text('s', "carriage\rreturn"),
        L::Unknown("name", std::string("a\r\nb")),
        L::Unknown("mid", std::string("x")),
        L::Unknown("na:me", std::string("x")),
        L::Group("", {"0"}),
        L::Msid("", boost::none),
        L::Media("video", 9, "", {96}),
        L::Bandwidth("", 1),
        L::RtpMap(200, "opus", 48000),
        L::RtpMap(96, "opus", 0),
        L::RtpMap(96, "op/us", 48000),
        L::ExtMap(0, "urn:x"),
        L::ExtMap(1, "urn x"),
        L::Attribute(std::make_shared<SdpCryptoAttributeValue>(SdpCryptoAttributeValueContent{
            1, SdpSrtpProfileType::kF8_128HmacSha1_80, {std::make_shared<SdpCryptoKeyParam>()}, boost::none})),
        L::Attribute(std::make_shared<SdpCryptoAttributeValue>(
            SdpCryptoAttributeValueContent{1, SdpSrtpProfileType::kAesCm128HmacSha1_80, {}, boost::none})),
        L::Attribute(std::make_shared<SdpSsrcAttributeValue>(1, std::string("na:me"), std::string("v"))),
        L::Attribute(std::make_shared<SdpSsrcAttributeValue>(1, std::string("cname"), std::string("v"))),
        L::Attribute(std::make_shared<SdpXLeakyBucketAttributeValue>(boost::none, uint64_t{5})),
        L::Attribute(std::make_shared<SdpXFecRedundancyRatioAttributeValue>(std::nan(""))),
        L::Attribute(std::make_shared<SdpXFecRedundancyRatioAttributeValue>(-HUGE_VAL)),
        support_.objects.lineFactory->CreateSdpAttributeLineValue(SdpAttributeLineValueContent{
            SdpAttributeValueType::kRtpMap, std::make_shared<SdpMidAttributeValue>(std::string("0")), boost::none}),
    };
    for (const auto& line : unwritable) {
        SCOPED_TRACE(SdpCodecTestSupport::Printed(*line));
        EXPECT_FALSE(support_.WriteLine(*line).has_value());
        SdpTestObjects objects;
        SdpFixtureBuilder builder(objects);
        // An empty description fails to write by itself, so these two lines make sure there is
        // something else to write besides the bad value.
        builder.Session(L::Text('v', "0")).Session(L::Text('s', "-"));
        // The value goes where its kind may stand: a media line opens its own section, a line
        // allowed in the session goes there, and the rest need a valid audio section around them.
        if (const auto mediaLine = std::dynamic_pointer_cast<SdpMediaLineValue>(line)) {
            builder.Section(mediaLine);
        } else if (line->CanBeSessionLevel()) {
            builder.Session(line);
        } else {
            builder.Section(L::Media("audio", 9, "RTP/AVP", {0})).Line(line);
        }
        const auto sdp = builder.Build();
        // A failed write must leave the caller's string as it was, not cleared and not holding the
        // lines that came before the bad one.
        std::string text = "kept";
        EXPECT_FALSE(support_.factory.GetWriter()->TryWrite(*sdp, &text));
        EXPECT_EQ(text, "kept");
        // Starting from an empty string, this shows that no partial text is left behind by the
        // conversion either.
        std::string converted;
        EXPECT_FALSE(support_.factory.GetStringReaderWriter()->TryToString(*sdp, &converted));
        EXPECT_EQ(converted, "");
    }
}

TEST_F(SdpReaderWriterTest, ReportsNameTheRefusedFieldAndNeverTheKey) {
    // The capture has to exist before the first line is read, as the checks below search what the
    // reads report.
    const tavrin::test::CapturedWarnings warnings;
    const char* refused[] = {
        "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:SECRETKEY|x:4",
        "a=crypto:1 F8_128_HMAC_SHA1_80 inline:SECRETKEY",
        "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:SECRETKEY\r",
        "b=AS:12k",
        "a=ssrc:12a cname:a",
    };
    for (const char* line : refused) {
        EXPECT_EQ(support_.ReadLine(line), nullptr) << line;
    }
    // The key parameters are masked as [***], while the tag, which is not secret, is named to help
    // find the line.
    EXPECT_TRUE(
        warnings.Contains("Error parsing sdp element: Unable to read the key parameters [***] of crypto tag [1]"));
    EXPECT_TRUE(warnings.Contains("Error parsing sdp element: F8 Mode is currently not supported"));
    // A line refused for its stray carriage return is reported by type and length only, so its key
    // cannot leak. The 52 counts the 51 visible characters and the carriage return.
    EXPECT_TRUE(warnings.Contains("Error parsing sdp element: Unable to read a line of type [a] and length [52]"));
    // Values that hold no key, here the bandwidth and the source number, are quoted as they came.
    EXPECT_TRUE(
        warnings.Contains("Error parsing sdp element: Unable to convert [bandwidth] field string [AS:12k] to "
                          "[uint32_t]"));
    EXPECT_TRUE(
        warnings.Contains("Error parsing sdp element: Unable to convert [ssrc] field string [12a] to [SdpMediaSsrc]"));
    EXPECT_FALSE(warnings.Contains("SECRETKEY"));
}

TEST_F(SdpReaderWriterTest, UnknownAttributesAreLoggedAtMostOncePerInterval) {
    const tavrin::test::CapturedWarnings logged;
    std::string text = "v=0\n";
    for (int i = 0; i < 50; ++i) {
        text += "a=x-unknown-" + std::to_string(i) + ":1\n";
    }
    ASSERT_NE(support_.Read(text), nullptr);
    // None is accepted as well as one, so the result does not depend on whether an interval was
    // already running when the test began.
    EXPECT_LE(logged.Count("Unknown attribute ["), 1u);
}

TEST_F(SdpReaderWriterTest, ReadValuesCarryTheirFields) {
    const auto sdp = support_.Read(
        "v=0\na=msid-semantic: WMS s1\nm=audio 9 UDP/TLS/RTP/SAVPF 111\n"
        "a=rtpmap:111 OPUS/48000/2\n"
        "a=candidate:1 1 udp 2122260223 0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0.local 54321 typ host\n"
        "a=fingerprint:SHA-256 F2:68:A5:17:E7:85:D6:4E:23:F1:5D:02:39:9E:0F:B5:EA:C0:BD:FC:F5:27:3E:38:9B:BA:4E:AF:8B:"
        "35:AF:89\n");
    ASSERT_NE(sdp, nullptr);
    const auto* semantic = sdp->FindAttributeLines(SdpAttributeValueType::kMsidSemantic);
    ASSERT_NE(semantic, nullptr);
    const auto msidSemantic =
        std::dynamic_pointer_cast<SdpMsidSemanticAttributeValue>(semantic->front()->GetAttributeValue());
    ASSERT_NE(msidSemantic, nullptr);
    // The space after "msid-semantic:" in the text is not part of the value.
    EXPECT_EQ(msidSemantic->GetContent().MsidSemantic, "WMS");
    EXPECT_EQ(msidSemantic->GetContent().MsidList, SdpMsidSemanticAttributeValueContent::MsidListType{"s1"});
    const auto& media = sdp->GetSdpMedias().at(0);
    const auto& mediaLine = *media->GetMediaLineValue();
    EXPECT_EQ(mediaLine.GetMedia().GetText(), "audio");
    EXPECT_EQ(mediaLine.GetMediaType(), SdpMediaValueType::kAudio);
    EXPECT_EQ(mediaLine.GetProtocol().GetText(), "UDP/TLS/RTP/SAVPF");
    EXPECT_EQ(mediaLine.GetProtocol().GetValue(), SdpMediaLineProtocolType::kUdpTlsRtpSavpf);
    const auto rtpMap = std::dynamic_pointer_cast<SdpRtpMapAttributeValue>(
        media->FindAttributeLines(SdpAttributeValueType::kRtpMap)->front()->GetAttributeValue());
    ASSERT_NE(rtpMap, nullptr);
    EXPECT_EQ(rtpMap->GetPayloadType(), 111u);
    // The name keeps the capitals of the text, yet it is recognised as Opus without regard to
    // case. The hash name further down behaves the same way.
    EXPECT_EQ(rtpMap->GetEncodingName(), "OPUS");
    EXPECT_EQ(rtpMap->GetMediaProtocol(), pipeline::MediaProtocol::kOpus);
    EXPECT_EQ(rtpMap->GetClockRate(), 48000u);
    EXPECT_EQ(rtpMap->GetEncodingParameters(), 2u);
    const auto candidate = std::dynamic_pointer_cast<SdpCandidateAttributeValue>(
        media->FindAttributeLines(SdpAttributeValueType::kCandidate)->front()->GetAttributeValue());
    ASSERT_NE(candidate, nullptr);
    // The address is a host name, not an IP address, and it is kept as text without being
    // resolved.
    EXPECT_EQ(candidate->GetContent().ConnectionAddress, "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0.local");
    EXPECT_EQ(candidate->GetContent().Port, 54321);
    EXPECT_EQ(candidate->GetContent().CandidateType.GetValue(), SdpCandidateAttributeCandidateType::kHost);
    const auto fingerprint = std::dynamic_pointer_cast<SdpFingerprintAttributeValue>(
        media->FindAttributeLines(SdpAttributeValueType::kFingerprint)->front()->GetAttributeValue());
    ASSERT_NE(fingerprint, nullptr);
    EXPECT_EQ(fingerprint->GetContent().HashFunction.GetText(), "SHA-256");
    EXPECT_EQ(fingerprint->GetContent().HashFunction.GetValue(), SdpMessageDigestType::kSha256);
    EXPECT_EQ(fingerprint->GetContent().Fingerprint,
              "F2:68:A5:17:E7:85:D6:4E:23:F1:5D:02:39:9E:0F:B5:EA:C0:BD:FC:F5:27:3E:38:9B:BA:4E:AF:8B:35:AF:89");
}

// The values, sections and description of a read share memory: whichever is kept longest keeps it.
TEST_F(SdpReaderWriterTest, ASectionKeptAfterItsDescriptionStaysWhole) {
    const SdpFixture& fixture = *SdpFixtures::All().front();
    auto sdp = support_.Read(fixture.text);
    ASSERT_NE(sdp, nullptr);
    ASSERT_FALSE(sdp->GetSdpMedias().empty());
    // This copies the shared pointer. A reference into the list would dangle once the description
    // is released.
    auto media = sdp->GetSdpMedias().back();
    const std::string printed = SdpCodecTestSupport::Printed(*media);
    const auto line = sdp->GetLineValues().front();
    const std::string linePrinted = SdpCodecTestSupport::Printed(*line);
    // The parent pointer has expired afterwards, which shows that a section does not keep its
    // description alive and that the two form no ownership cycle.
    sdp.reset();
    EXPECT_TRUE(media->GetParentSdp().expired());
    EXPECT_EQ(SdpCodecTestSupport::Printed(*media), printed);
    // Now the session line is the last part still held by this test, and it must print as before
    // without its description or the section.
    media.reset();
    EXPECT_EQ(SdpCodecTestSupport::Printed(*line), linePrinted);
}

}  // namespace
}  // namespace test
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
