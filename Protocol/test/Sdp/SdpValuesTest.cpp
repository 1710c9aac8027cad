/*
 * Checks the small value types that make up SDP lines: how they are read and printed, how their
 * sets are ordered, and which parts of a line form its key. Many tests run a table of inputs
 * through one loop. The set tests take std::set as the reference, and the token tests take the
 * token made from a string. For the tokens, one template derives texts from an enum's name table
 * and passes them to another, which compares both ways of making a token. The last test looks for
 * secrets in printed output.
 */
#include "Pipeline/MediaProtocol.h"
#include "Protocol/Sdp/IceCredentials.h"
#include "Protocol/Sdp/Interval.h"
#include "Protocol/Sdp/SdpBool.h"
#include "Protocol/Sdp/SdpCandidateAttributeCandidateType.h"
#include "Protocol/Sdp/SdpGroupAttributeValue.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Protocol/Sdp/SdpMediaPayloadFormats.h"
#include "Protocol/Sdp/SdpMessageDigestType.h"
#include "Protocol/Sdp/SdpRtcpFeedbackType.h"
#include "Protocol/Sdp/SdpSsrcGroupSsrcIds.h"
#include "Protocol/Sdp/SdpStringEnum.h"
#include "Protocol/Sdp/XSdpOriginationValueType.h"
#include "ProtocolTest/SdpFixtureBuilder.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <cctype>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

using tavrin::protocol::sdp::test::SdpTestLines;

template <typename T>
std::string Printed(const T& value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// The formats of an m= line: the list as written, repeats kept; the set distinct and ascending, also
// past the payload types that it holds in place.
TEST(SdpMediaPayloadFormatsTest, TheListKeepsTheLineAndTheSetHoldsEachPayloadTypeOnceInOrder) {
    std::vector<SdpRtpPayloadType> many;
    // Counts down from 127 to 90, which gives 38 distinct payload types in the reverse of the
    // order the set must return.
    for (SdpRtpPayloadType payloadType = 127; payloadType >= 90; --payloadType) {
        many.push_back(payloadType);
    }
    const struct {
        const char* name;
        std::vector<SdpRtpPayloadType> list;
    } cases[] = {
        {"none", {}},
        {"one", {96}},
        {"unordered with repeats", {111, 0, 8, 111, 0, 9}},
        {"more than the set holds in place, descending", many},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SdpMediaPayloadFormats formats(c.list);
        EXPECT_EQ(formats.GetList(), c.list);
        // std::set removes repeats and sorts in the same way, so it states the expected result for
        // each row: 111, 0, 8, 111, 0, 9 keeps six entries in the list but gives the set 0, 8, 9,
        // 111.
        const std::set<SdpRtpPayloadType> expected(c.list.begin(), c.list.end());
        EXPECT_EQ(std::vector<SdpRtpPayloadType>(formats.GetSet().begin(), formats.GetSet().end()),
                  std::vector<SdpRtpPayloadType>(expected.begin(), expected.end()));
        EXPECT_EQ(formats.GetSet().size(), expected.size());
        // Asks for each number from 0 to 129, because walking the set shows its members but not
        // how a lookup answers for a payload type that is absent.
        for (SdpRtpPayloadType payloadType = 0; payloadType < 130; ++payloadType) {
            ASSERT_EQ(formats.GetSet().count(payloadType), expected.count(payloadType)) << payloadType;
        }
    }
}

// The distinct tags of a group and SSRCs of an ssrc-group, ascending, also past what is held in
// place; the lists as written.
TEST(SdpGroupSetsTest, TheSetsHoldEachMemberOnceInOrderAndTheListsKeepTheLine) {
    const std::vector<std::vector<std::string>> tagLists = {
        {},
        {"0"},
        {"1", "0", "1"},
        {"video", "audio", "data", "screen", "extra-1", "extra-2", "audio"},
        {"a-tag-longer-than-a-short-string-holds", "b", "a-tag-longer-than-a-short-string-holds"},
    };
    for (const auto& tags : tagLists) {
        // Hands over a copy of the vector, since tags is still needed for the expected set and for
        // the comparison with the stored list.
        const SdpGroupAttributeValue group(std::string("BUNDLE"), std::vector<std::string>(tags));
        // Tags sort as plain strings. The fourth row has seven tags, six of them distinct, and
        // must come out as audio, data, extra-1, extra-2, screen, video.
        const std::set<std::string> expected(tags.begin(), tags.end());
        EXPECT_EQ(std::vector<std::string>(group.GetContent().TagSet.begin(), group.GetContent().TagSet.end()),
                  std::vector<std::string>(expected.begin(), expected.end()));
        EXPECT_EQ(group.GetContent().Tags, tags);
    }
    const std::vector<std::vector<SdpMediaSsrc>> ssrcLists = {
        {1},
        {3, 1, 3},
        {9, 8, 7, 6, 5, 4, 3, 2, 1, 9, 4294967295u, 0},
    };
    for (const auto& ssrcs : ssrcLists) {
        const SdpSsrcGroupSsrcIds ids{std::vector<SdpMediaSsrc>(ssrcs)};
        // The last row has 12 numbers, 11 of them distinct. Its 4294967295 is the largest unsigned
        // 32-bit number and must come last, after 9; a signed comparison would put it first, as
        // -1.
        const std::set<SdpMediaSsrc> expected(ssrcs.begin(), ssrcs.end());
        EXPECT_EQ(std::vector<SdpMediaSsrc>(ids.GetSet().begin(), ids.GetSet().end()),
                  std::vector<SdpMediaSsrc>(expected.begin(), expected.end()));
        EXPECT_EQ(ids.GetList(), ssrcs);
    }
}

TEST(IntervalTest, ReadingTheParameterForm) {
    // In the rows that read, single spaces separate the parts and leading spaces are skipped. A
    // tab, a unit or a word after the number fails the whole read, as does a negative number.
    // Values above the signed 64-bit maximum fail as well: 18446744073709551617 is 2^64 + 1 and
    // would turn into 1 if it wrapped.
    struct Case {
        const char* text;
        bool read;
        // This and the two fields below are compared only in rows that read successfully.
        int64_t interval;
        boost::optional<double> multiple;
        boost::optional<int64_t> maximum;
    } cases[] = {
        {"200", true, 200, boost::none, boost::none},
        {"200 1.5", true, 200, 1.5, boost::none},
        {"200 1.5 800", true, 200, 1.5, 800},
        {"  200", true, 200, boost::none, boost::none},
        {"200 x", false, 0, boost::none, boost::none},
        {"200ms", false, 0, boost::none, boost::none},
        {"200\t2", false, 0, boost::none, boost::none},
        {"abc", false, 0, boost::none, boost::none},
        {"200 1.5 x", false, 0, boost::none, boost::none},
        {"-5", false, 0, boost::none, boost::none},
        {"9223372036854775807", true, 9223372036854775807, boost::none, boost::none},
        {"9223372036854775808", false, 0, boost::none, boost::none},
        {"18446744073709551617", false, 0, boost::none, boost::none},
        {"200 1.5 -800", false, 0, boost::none, boost::none},
    };
    for (const auto& c : cases) {
        Interval interval;
        // The old content shows two things: a failed read must leave the interval at 7, and a
        // successful read of 200 alone must clear the multiple 9.0 and the maximum 9 instead of
        // keeping them.
        interval.interval = std::chrono::milliseconds(7);
        interval.stdDevMultiple = 9.0;
        interval.maxInterval = std::chrono::milliseconds(9);
        std::istringstream stream(c.text);
        stream >> interval;
        EXPECT_EQ(!stream.fail(), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(interval.interval.count(), c.interval) << c.text;
            EXPECT_EQ(interval.stdDevMultiple, c.multiple) << c.text;
            // Turns the optional duration into an optional count, so an unset maximum compares
            // equal to none and is not dereferenced.
            EXPECT_EQ(interval.maxInterval ? boost::make_optional(interval.maxInterval->count()) : boost::none,
                      c.maximum)
                << c.text;
        } else {
            EXPECT_EQ(interval.interval.count(), 7) << "left unchanged: " << c.text;
        }
    }
}

TEST(IntervalTest, Printing) {
    Interval interval;
    interval.interval = std::chrono::milliseconds(200);
    EXPECT_EQ(Printed(interval), "200ms");
    // In the form that is read, second place belongs to the multiple, so a maximum on its own
    // would be taken for one.
    interval.maxInterval = std::chrono::milliseconds(800);
    EXPECT_EQ(Printed(interval), "200ms") << "a maximum without a multiple is not written";
    interval.stdDevMultiple = 2.0;
    // Printed text carries units and is not meant to be read back: the reading test above expects
    // 200ms to fail.
    EXPECT_EQ(Printed(interval), "200ms 2 800ms");
}

TEST(SdpStringEnumTest, KnownTokensCompareByValueUnknownOnesByText) {
    // The text stays as it was given, yet both tokens are equal because they map to kVideo. Where
    // there is no known value only the text is left to compare, so webm and WEBM differ.
    const SdpStringEnum<SdpMediaValueType> upper("VIDEO");
    const SdpStringEnum<SdpMediaValueType> lower("video");
    EXPECT_EQ(upper.GetValue(), SdpMediaValueType::kVideo);
    EXPECT_EQ(upper.GetText(), "VIDEO");
    EXPECT_EQ(upper, lower);
    // Tokens that are equal need equal hashes, so the hash of a known token cannot depend on the
    // spelling that was kept.
    EXPECT_EQ(upper.Hash(), lower.Hash());
    const SdpStringEnum<SdpMediaValueType> webm("webm");
    EXPECT_EQ(webm.GetValue(), SdpMediaValueType::kUnknown);
    EXPECT_EQ(webm, SdpStringEnum<SdpMediaValueType>("webm"));
    EXPECT_NE(webm, SdpStringEnum<SdpMediaValueType>("WEBM"));
    EXPECT_EQ(SdpStringEnum<SdpCandidateAttributeCandidateType>("RELAY").GetValue(),
              SdpCandidateAttributeCandidateType::kRelay);
    EXPECT_EQ(SdpStringEnum<SdpCandidateAttributeCandidateType>("turn").GetValue(),
              SdpCandidateAttributeCandidateType::kUnknown);
}

// A token read from the text of a line is the token made from that text as a string: same text,
// value, equality and hash, whether the text spells a table name exactly, in another case, not at
// all, or holds a NUL (which ends the name for the table's comparison).
template <typename E>
void ExpectReadTokensAsMadeFromStrings(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const auto read = SdpStringEnum<E>::FromText(text);
        const SdpStringEnum<E> made(text);
        EXPECT_EQ(read.GetText(), text);
        EXPECT_EQ(read.GetValue(), made.GetValue());
        EXPECT_EQ(read.IsUnknown(), made.IsUnknown());
        // Asked in both directions, so that equality does not depend on which way of making the
        // token stands on the left.
        EXPECT_TRUE(read == made && made == read);
        EXPECT_EQ(read.Hash(), made.Hash());
        // Compares each text with the whole list, itself included, so the two ways of making a
        // token must agree on which texts are equal and also on which are not.
        for (const std::string& other : texts) {
            EXPECT_EQ(read == SdpStringEnum<E>::FromText(other), made == SdpStringEnum<E>(other)) << other;
        }
        // A copy outlives the token it was made from with the text intact.
        auto copy = std::make_unique<SdpStringEnum<E>>(SdpStringEnum<E>::FromText(text));
        const SdpStringEnum<E> kept = *copy;
        // Destroying the source before the check means that a copy still pointing into its text
        // would read freed memory.
        copy.reset();
        EXPECT_EQ(kept.GetText(), text);
    }
}

TEST(SdpStringEnumTest, ATokenReadFromTextIsTheTokenMadeFromItsString) {
    using namespace std::string_literals;
    // The s suffix makes a std::string with its full length, so a NUL stays part of the text
    // instead of ending the literal. The last literal is split after its hex escape because the A
    // of AVP is a hex digit and would be read as part of it; the t of tls is not, so that one
    // needs no split.
    ExpectReadTokensAsMadeFromStrings<SdpMediaLineProtocolType>(
        {"UDP/TLS/RTP/SAVPF", "udp/tls/rtp/savpf", "RTP/AVP", "rtp/avpf", "udp", "UDP", "DTLS/SCTP", "RTP/AVPX",
         "RTP/AV", "", "RTP/AVP\0x"s, "\0"s, "udp\x0Ftls/rtp/savpf",
         "RTP\x0F"
         "AVP"});
    // The unknown value has a name of its own here. Bytes other than letters that are 0x20 apart
    // ("/" and 0x0F, "-" and a carriage return) differ whatever the case.
    ExpectReadTokensAsMadeFromStrings<SdpMessageDigestType>(
        {"sha-256", "SHA-256", "unknown", "UNKNOWN", "sha-3", "md5", "md5\0"s, "sha\r256", "SHA\r256"});
    ExpectReadTokensAsMadeFromStrings<XSdpOriginationValueType>({"masterSlave", "masterslave", "default", "none"});
}

// Every name of the table as written, in upper case, cut by its last byte and with one byte more:
// each finds the entry the string constructor finds, the last entries of a table as well as the first.
template <typename E>
void ExpectEveryNameReadAsMadeFromStrings() {
    std::vector<std::string> texts;
    for (const auto& entry : SdpEnumTraits<E>::kNames) {
        const std::string name = entry.name;
        std::string upper = name;
        for (char& c : upper) {
            // std::toupper is undefined for negative arguments other than EOF, and char may be
            // signed, hence the cast to unsigned char first.
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        // A name such as relay gives relay, RELAY, rela and relayx. A shortened or extended name
        // may happen to be another entry of the table, so no fixed value is expected for those;
        // they only have to agree with the string constructor.
        texts.insert(texts.end(), {name, upper, name.substr(0, name.size() - 1), name + "x"});
        // Holds only while no name stands in a table twice with different values.
        EXPECT_EQ(SdpStringEnum<E>::FromText(name).GetValue(), entry.value) << name;
    }
    ExpectReadTokensAsMadeFromStrings<E>(texts);
}

TEST(SdpStringEnumTest, EveryNameOfATableIsReadAsItsEntry) {
    ExpectEveryNameReadAsMadeFromStrings<SdpCandidateAttributeCandidateType>();
    ExpectEveryNameReadAsMadeFromStrings<SdpRtcpFeedbackType>();
    ExpectEveryNameReadAsMadeFromStrings<SdpMediaValueType>();
    ExpectEveryNameReadAsMadeFromStrings<SdpMediaLineProtocolType>();
    ExpectEveryNameReadAsMadeFromStrings<SdpMessageDigestType>();
}

TEST(SdpStringEnumTest, TextsOfValues) {
    // Two similar texts must be kept apart: kUnknown has the lower-case name unknown in the enums
    // tested here with it, while a number without a name, such as 0 or 7 below, gives Unknown with
    // a capital.
    EXPECT_EQ(SdpStringEnum<SdpMediaLineProtocolType>(SdpMediaLineProtocolType::kRtpSavp).GetText(), "RTP/SAVP");
    EXPECT_EQ(SdpStringEnum<SdpMediaLineProtocolType>(static_cast<SdpMediaLineProtocolType>(0)).GetText(), "Unknown");
    EXPECT_EQ(SdpStringEnum<XSdpOriginationValueType>(XSdpOriginationValueType::kUnknown).GetText(), "unknown");
    EXPECT_EQ(SdpStringEnum<XSdpOriginationValueType>(static_cast<XSdpOriginationValueType>(0)).GetText(), "Unknown");
    EXPECT_EQ(SdpStringEnum<XSdpOriginationValueType>(XSdpOriginationValueType::kSourceApi).GetText(), "source-api");
    EXPECT_EQ(SdpStringEnum<SdpMediaValueType>(SdpMediaValueType::kUnknown).GetText(), "unknown");
    EXPECT_EQ(SdpStringEnum<SdpMediaValueType>(static_cast<SdpMediaValueType>(7)).GetText(), "Unknown");
}

TEST(SdpStringEnumTest, MediaProtocolNames) {
    using pipeline::MediaProtocol;
    MediaProtocol protocol = MediaProtocol::kUndefined;
    EXPECT_TRUE(pipeline::TryFromStringCaseInsensitive("h264", &protocol));
    EXPECT_EQ(protocol, MediaProtocol::kH264);
    EXPECT_TRUE(pipeline::TryFromStringCaseInsensitive("tavrin-data", &protocol));
    EXPECT_EQ(protocol, MediaProtocol::kTavrinData);
    // A failed lookup must not touch the output, so the value from the call before is still there
    // afterwards.
    EXPECT_FALSE(pipeline::TryFromStringCaseInsensitive("h265", &protocol));
    EXPECT_EQ(protocol, MediaProtocol::kTavrinData);
    EXPECT_STREQ(pipeline::ToCString(MediaProtocol::kPcmu), "PCMU");
    EXPECT_STREQ(pipeline::ToCString(static_cast<MediaProtocol>(516)), "Unknown");
}

TEST(SdpBoolTest, ReadsTheFourWords) {
    // Letter case does not matter, but the word must match as a whole: 01 is refused although its
    // number is 1.
    struct Case {
        const char* text;
        bool read;
        bool value;
    } cases[] = {{"TRUE", true, true}, {"1", true, true},     {"False", true, false},
                 {"0", true, false},   {"yes", false, false}, {"01", false, false}};
    for (const auto& c : cases) {
        // A new value for each row keeps an earlier true from leaking into the next. Rows that
        // fail still expect false.
        SdpBool value;
        std::istringstream stream(c.text);
        stream >> value;
        EXPECT_EQ(!stream.fail(), c.read) << c.text;
        EXPECT_EQ(value.GetValue(), c.value) << c.text;
    }
    EXPECT_EQ(Printed(SdpBool(true)), "true");
}

TEST(SdpValueKeysTest, WhichLinesAreTheSameLine) {
    const auto fb = SdpTestLines::RtcpFb;
    // The key holds what identifies a line, and the rest may differ. Candidates match although
    // foundation, priority and extensions differ, but not with another port. Bandwidth lines match
    // whatever their number. A group goes by its distinct tags, so a to f with a repeated matches
    // the same tags reversed. Case is ignored for a bandwidth modifier but counts in a group's
    // semantic, and an rtcp-fb payload type is compared as text, so 96 and 096 differ.
    struct Case {
        const char* name;
        std::shared_ptr<ISdpLineValue> a;
        std::shared_ptr<ISdpLineValue> b;
        bool same;
    } cases[] = {
        {"rtcp-fb payload texts differ", fb("96", "nack"), fb("096", "nack"), false},
        {"rtcp-fb nack and nack pli", fb("96", "nack"), fb("96", "nack pli"), false},
        {"rtcp-fb case of a known type", fb("96", "nack"), fb("96", "NACK"), true},
        {"rtcp-fb unknown types by text", fb("96", "transport-cc"), fb("96", "Transport-CC"), false},
        {"extmap by id alone", SdpTestLines::ExtMap(3, "urn:a"), SdpTestLines::ExtMap(3, "urn:b"), true},
        {"group tag order", SdpTestLines::Group("BUNDLE", {"0", "1"}), SdpTestLines::Group("BUNDLE", {"1", "0"}), true},
        {"group semantic case", SdpTestLines::Group("BUNDLE", {"0"}), SdpTestLines::Group("bundle", {"0"}), false},
        {"group of more tags than are held in place, in another order",
         SdpTestLines::Group("BUNDLE", {"a", "b", "c", "d", "e", "f", "a"}),
         SdpTestLines::Group("BUNDLE", {"f", "e", "d", "c", "b", "a", "a"}), true},
        {"group of more tags than are held in place, one differs",
         SdpTestLines::Group("BUNDLE", {"a", "b", "c", "d", "e", "f"}),
         SdpTestLines::Group("BUNDLE", {"a", "b", "c", "d", "e", "g"}), false},
        {"candidate priority", SdpTestLines::Candidate("1 1 udp 1 192.0.2.1 5 typ host"),
         SdpTestLines::Candidate("2 1 udp 2 192.0.2.1 5 typ host generation 0"), true},
        {"candidate port", SdpTestLines::Candidate("1 1 udp 1 192.0.2.1 5 typ host"),
         SdpTestLines::Candidate("1 1 udp 1 192.0.2.1 6 typ host"), false},
        {"bandwidth modifier case", SdpTestLines::Bandwidth("AS", 1), SdpTestLines::Bandwidth("as", 2), true},
        {"bandwidth AS and TIAS", SdpTestLines::Bandwidth("AS", 1), SdpTestLines::Bandwidth("TIAS", 1), false},
        {"msid app data", SdpTestLines::Msid("s", std::string("t")), SdpTestLines::Msid("s", boost::none), false},
        {"fingerprints of other digests", SdpTestLines::Fingerprint("sha-1", "AB"),
         SdpTestLines::Fingerprint("sha-256", "AB"), false},
        {"fingerprint hex case", SdpTestLines::Fingerprint("sha-256", "ab:0f"),
         SdpTestLines::Fingerprint("SHA-256", "AB:0F"), true},
        {"x-origin-tool by name", SdpTestLines::XOriginTool("a", "1"), SdpTestLines::XOriginTool("a", "2"), true},
        {"connection is one per level", SdpTestLines::Connection("192.0.2.1"), SdpTestLines::Connection("::1"), true},
        {"raw lines of a letter", SdpTestLines::Text('v', "0"), SdpTestLines::Text('v', "1"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a->KeyEquals(*c.b), c.same) << c.name;
        // The hash has to ignore whatever equality ignores, such as the case of a fingerprint's
        // hex digits; hashing the raw text would separate lines that are equal.
        if (c.same) {
            EXPECT_EQ(c.a->KeyHash(), c.b->KeyHash()) << c.name;
        }
    }
}

TEST(SdpMediaLineValueTest, KeyAndOrders) {
    const auto video9 = SdpTestLines::Media("video", 9, "RTP/AVP", {96});
    const auto video9Two = SdpTestLines::Media("video", 9, "RTP/AVP", {96, 97});
    const auto video10 = SdpTestLines::Media("video", 10, "RTP/AVP", {96});
    const auto upper = SdpTestLines::Media("VIDEO", 9, "rtp/avpf", {100});
    // The key is made of kind and port: these two differ in letter case, protocol and format and
    // still match.
    EXPECT_TRUE(upper->KeyEquals(*video9));
    EXPECT_EQ(upper->KeyHash(), video9->KeyHash());
    EXPECT_TRUE(video9->KeyLess(*video10));
    EXPECT_FALSE(video10->KeyLess(*video9));
    // IsLess looks beyond the key. With kind and port equal the formats decide: 96 alone comes
    // before 96, 97, since a prefix is smaller, and also before 97 alone.
    EXPECT_TRUE(video9->IsLess(*video9Two));
    EXPECT_FALSE(video9Two->IsLess(*video9));
    EXPECT_TRUE(video9->IsLess(*SdpTestLines::Media("video", 9, "RTP/AVP", {97})));
    const auto unknownKind = SdpTestLines::Media("webm", 9, "RTP/AVP", {96});
    // Exactly one direction must hold. If both were false a sorted container would take the two
    // kinds for the same key, and if both were true its order would break. Which kind comes first
    // is left open.
    EXPECT_TRUE(video9->KeyLess(*unknownKind) != unknownKind->KeyLess(*video9)) << "a strict order across kinds";
    EXPECT_EQ(upper->GetProtocol().GetValue(), SdpMediaLineProtocolType::kRtpAvpf);
}

TEST(SdpPrintersTest, SecretsAreMasked) {
    tavrin::protocol::sdp::test::SdpTestObjects objects;
    // Puts one secret at session level, in the k line, and two in the section, so that one printed
    // text covers all three.
    const auto media = tavrin::protocol::sdp::test::SdpFixtureBuilder(objects)
                           .Session(SdpTestLines::Text('k', "clear:session-key-secret"))
                           .Section(SdpTestLines::Media("audio", 9, "RTP/SAVPF", {0}))
                           .Line(SdpTestLines::IcePwd("ice-password-secret"))
                           .Line(SdpTestLines::Crypto(1, "AES_CM_128_HMAC_SHA1_80", "crypto-key-secret"))
                           .Build();
    const std::string printed = Printed(*media);
    for (const char* secret : {"session-key-secret", "ice-password-secret", "crypto-key-secret"}) {
        EXPECT_EQ(printed.find(secret), std::string::npos) << secret;
    }
    // A secret would also be absent if its line were not printed at all, so this checks that the
    // key line is there with its value masked.
    EXPECT_NE(printed.find("SdpUnknownLineValue[Type[kEncryptionKey], Value[***]]"), std::string::npos);
    // The credentials mask the password when printed on their own as well, while the user name
    // stays readable.
    EXPECT_EQ(Printed(IceCredentials{true, "user", "password-secret", true}),
              "IceCredentials[username=user, password=***, disabled=true]");
}

}  // namespace
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
