/*
 * Exercises the SdpAccessHelper queries about what a media section carries and how it is secured:
 * SSRCs, crypto lines, header extensions, direction, rejection and mid. Tests state their sections
 * as SectionSpec values, Describe turns them into one Sdp in the same order, and Section is the
 * shortcut for a description with a single section. Some queries take one section and others walk
 * the whole description, so the tests also fix which section wins when a media kind occurs twice.
 * Queries named TryGet report absence through their result and leave the output argument alone,
 * while GetCname and GetSdpMedia fail.
 */
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturedWarnings.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "ProtocolTest/SdpFixtureBuilder.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"

#include "CommonTest/FailureOf.h"

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <functional>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

using tavrin::protocol::sdp::test::SdpFixtureBuilder;
using tavrin::protocol::sdp::test::SdpTestLines;
using Lines = std::vector<std::shared_ptr<ISdpLineValue>>;
using T = SdpAttributeValueType;

using tavrin::test::FailureOf;

// Filled by brace lists in the tests, so the order of the members is part of how it is used: kind,
// port, protocol, lines.
struct SectionSpec {
    std::string kind;
    uint16_t port;
    std::string protocol;
    Lines lines;
};

class SdpAccessHelperSourcesTest : public ::testing::Test {
protected:
    // The order of the specs is kept, so GetSdpMedias()[i] belongs to sections[i]; the tests below
    // rely on those indexes. Each section gets the single payload type 96, as these tests do not
    // query payload types.
    std::shared_ptr<Sdp> Describe(const std::vector<SectionSpec>& sections) {
        SdpFixtureBuilder builder(objects_);
        for (const auto& section : sections) {
            builder.Section(SdpTestLines::Media(section.kind, section.port, section.protocol, {96}))
                .Lines(section.lines);
        }
        return builder.Build();
    }
    // Uses port 9 because a port of 0 would mark the section as rejected. Each call replaces sdp_,
    // which is the fixture's hold on the previous description.
    std::shared_ptr<SdpMedia> Section(const Lines& lines, const std::string& protocol = "RTP/AVPF",
                                      const std::string& kind = "video") {
        sdp_ = Describe({{kind, 9, protocol, lines}});
        return sdp_->GetSdpMedias()[0];
    }

    tavrin::protocol::sdp::test::SdpTestObjects objects_;
    std::shared_ptr<Sdp> sdp_;
    tavrin::test::CapturedWarnings warnings_;
};

TEST_F(SdpAccessHelperSourcesTest, SsrcsAndTheirAttributes) {
    const auto media = Section(
        {SdpTestLines::Ssrc(1111, "cname", std::string("abc")), SdpTestLines::Ssrc(1111, "msid", std::string("s1 t1")),
         SdpTestLines::Ssrc(2222, "cname", std::string("abc")), SdpTestLines::Ssrc(2222, "label", boost::none)});
    // Four lines name two sources, and each source is listed once, in the order of its first line.
    EXPECT_EQ(SdpAccessHelper::GetSsrcs(media), (std::vector<SdpMediaSsrc>{1111, 2222}));
    SdpMediaSsrc ssrc = 0;
    // With several sources in the section, the first one listed is the answer.
    EXPECT_TRUE(SdpAccessHelper::TryGetSsrc(media, &ssrc));
    EXPECT_EQ(ssrc, 1111u);
    EXPECT_EQ(SdpAccessHelper::GetCname(media), "abc");
    // The preset text shows whether a failed lookup writes to its output; it has to survive the
    // call.
    std::string label = "kept";
    EXPECT_FALSE(SdpAccessHelper::TryGetSsrcAttribute(media, SdpSsrcAttributeValueType::kLabel, &label))
        << "a label line without value does not count";
    EXPECT_EQ(label, "kept");
    // A null section counts as having no sources: both lookups return false and do not fail.
    EXPECT_FALSE(SdpAccessHelper::TryGetSsrc(nullptr, &ssrc));
    EXPECT_FALSE(SdpAccessHelper::TryGetSsrcAttribute(nullptr, SdpSsrcAttributeValueType::kCname, &label));
}

TEST_F(SdpAccessHelperSourcesTest, MissingCnameFailsTheCheck) {
    // The section has a source but no cname, which separates the two checks: finding the SSRC
    // succeeds, while GetCname treats the missing attribute as a failure.
    const auto media = Section({SdpTestLines::Ssrc(1111, "msid", std::string("s t"))});
    SdpMediaSsrc ssrc = 0;
    EXPECT_TRUE(SdpAccessHelper::TryGetSsrc(media, &ssrc));
    EXPECT_NE(
        FailureOf([&media] { SdpAccessHelper::GetCname(media); }).find("Sdp needs to contain a cname and it doesn't"),
        std::string::npos);
}

TEST_F(SdpAccessHelperSourcesTest, SessionWideQueries) {
    // The two video sections carry different SSRCs, so the checks below can tell which of them was
    // chosen.
    const auto sdp = Describe({{"audio", 9, "RTP/AVPF", {SdpTestLines::Ssrc(10, "cname", std::string("c"))}},
                               {"video", 9, "RTP/AVPF", {SdpTestLines::Ssrc(20, "cname", std::string("c"))}},
                               {"video", 10, "RTP/AVPF", {SdpTestLines::Ssrc(30, "cname", std::string("c"))}}});
    EXPECT_EQ(SdpAccessHelper::GetMediaTypes(sdp),
              (std::vector<SdpMediaValueType>{SdpMediaValueType::kAudio, SdpMediaValueType::kVideo,
                                              SdpMediaValueType::kVideo}));
    // The map has one entry per media kind, and the first section of a kind fills it: video maps
    // to 20 and not to 30. GetMediaTypes above has one entry per section and so lists video twice.
    EXPECT_EQ(SdpAccessHelper::GetMediaTypeToFirstSsrc(sdp),
              (std::unordered_map<SdpMediaValueType, SdpMediaSsrc>{{SdpMediaValueType::kAudio, 10},
                                                                   {SdpMediaValueType::kVideo, 20}}));
    // Compares pointers, so the result has to be the description's own first video section and not
    // an equal copy.
    EXPECT_EQ(SdpAccessHelper::GetSdpMedia(sdp, SdpMediaValueType::kVideo), sdp->GetSdpMedias()[1]);
    EXPECT_NE(FailureOf([&sdp] {
                  SdpAccessHelper::GetSdpMedia(sdp, SdpMediaValueType::kApplication);
              }).find("Trying to access sdpMedia with media type [application] that doesn't exist."),
              std::string::npos);
}

TEST_F(SdpAccessHelperSourcesTest, DtlsIsExpectedOnSecureProfilesWithoutCrypto) {
    // A secure profile without crypto lines expects DTLS; one crypto line brings the key in the
    // description itself and rules DTLS out. The row with RTP/AVPF and two crypto lines answers
    // false without failing, although two lines on a secure profile are a failure in the next
    // test. An unknown profile counts as not secure.
    struct Case {
        const char* protocol;
        int cryptoLines;
        bool dtls;
    } cases[] = {
        {"UDP/TLS/RTP/SAVPF", 0, true}, {"UDP/TLS/RTP/SAVPF", 1, false}, {"RTP/SAVP", 0, true},
        {"RTP/AVPF", 0, false},         {"RTP/AVPF", 2, false},          {"X/Y", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.protocol) + " with " + std::to_string(c.cryptoLines) + " crypto lines");
        Lines lines;
        // Tags count up from 1, so each crypto line of a section has a tag and a key of its own.
        for (int tag = 1; tag <= c.cryptoLines; ++tag) {
            lines.push_back(SdpTestLines::Crypto(tag, "AES_CM_128_HMAC_SHA1_32", "key" + std::to_string(tag)));
        }
        const auto media = Section(lines, c.protocol, "audio");
        EXPECT_EQ(SdpAccessHelper::IsDtlsHandshakeExpected(media), c.dtls);
        // This query asks only whether crypto lines exist, so two of them are as good as one.
        EXPECT_EQ(SdpAccessHelper::HasCryptoString(media), c.cryptoLines > 0);
    }
}

TEST_F(SdpAccessHelperSourcesTest, CryptoInfoOfOneLineAndFailureOfTwo) {
    const auto one =
        Section({SdpTestLines::Crypto(1, "AES_CM_128_HMAC_SHA1_32", "WVNfX19zZW1jdGwgKCkgewkyMjA7fQp9CnVubGVz")},
                "UDP/TLS/RTP/SAVPF", "audio");
    std::string key;
    // Starts at the 80-bit suite, so the check for the 32-bit one below proves that the call wrote
    // it.
    SdpSrtpProfileType suite = SdpSrtpProfileType::kAesCm128HmacSha1_80;
    ASSERT_TRUE(SdpAccessHelper::TryGetCryptoInfo(one, &key, &suite));
    EXPECT_EQ(key, "WVNfX19zZW1jdGwgKCkgewkyMjA7fQp9CnVubGVz");
    EXPECT_EQ(suite, SdpSrtpProfileType::kAesCm128HmacSha1_32);

    // Both keys end in the same words, so one search for them covers either key in the failure
    // texts and warnings below.
    const auto two = Section({SdpTestLines::Crypto(1, "AES_CM_128_HMAC_SHA1_80", "first-secret-key"),
                              SdpTestLines::Crypto(2, "AES_CM_128_HMAC_SHA1_80", "second-secret-key")},
                             "UDP/TLS/RTP/SAVPF", "audio");
    // Both queries have to refuse two crypto lines in the same way, and the message may give their
    // number but not their contents.
    for (const auto& failure : {FailureOf([&] { SdpAccessHelper::TryGetCryptoInfo(two, &key, &suite); }),
                                FailureOf([&] { SdpAccessHelper::IsDtlsHandshakeExpected(two); })}) {
        EXPECT_NE(failure.find("There should be only one crypto attribute, but we found [2]"), std::string::npos);
        EXPECT_EQ(failure.find("secret-key"), std::string::npos);
    }
    // Key material must stay out of the log as well as out of the failure text.
    EXPECT_FALSE(warnings_.Contains("secret-key"));
}

TEST_F(SdpAccessHelperSourcesTest, HeaderExtensionsAreFoundByTheirUriText) {
    // The ids 1, 4 and 9 leave gaps, so a result taken from the position of a line would show up:
    // the third line has to give 9 and not 3.
    const auto media = Section({SdpTestLines::ExtMap(1, "urn:ietf:params:rtp-hdrext:ssrc-audio-level"),
                                SdpTestLines::ExtMap(4, "urn:3gpp:video-orientation"),
                                SdpTestLines::ExtMap(9, "http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time")});
    using H = HeaderExtensionElementDataType;
    // The last two rows expect no id: one extension has no extmap line in this section, and
    // kWithoutSdpUri matches none of the three URIs.
    const struct {
        H kind;
        boost::optional<HeaderExtensionElementId> id;
    } cases[] = {
        {H::kAudioLevel, 1u},
        {H::kVideoOrientation, 4u},
        {H::kAbsoluteSendTime, 9u},
        {H::kTransmissionTimeOffset, boost::none},
        {H::kWithoutSdpUri, boost::none},
    };
    for (const auto& c : cases) {
        // Compares whole optionals, which gtest can print on a mismatch because optional_io.hpp is
        // included.
        EXPECT_EQ(SdpAccessHelper::TryGetRtpHeaderExtensionType(media, c.kind), c.id) << c.kind;
    }
}

TEST_F(SdpAccessHelperSourcesTest, ActiveSectionsLeaveOutInactiveAndRejectedOnes) {
    // By index: 0 is plain sendrecv, 1 is inactive, 2 has no direction line, 3 has port 0, 4 has
    // port 0 with an unrelated attribute, and 5 has port 0 with bundle-only. Section 2 counts as
    // active, so a missing direction line does not switch a section off.
    const auto sdp = Describe({{"audio", 9, "RTP/AVPF", {SdpTestLines::Raw(T::kSendRecv)}},
                               {"video", 9, "RTP/AVPF", {SdpTestLines::Raw(T::kInactive)}},
                               {"application", 9, "RTP/AVPF", {}},
                               {"video", 0, "RTP/AVPF", {SdpTestLines::Raw(T::kSendRecv)}},
                               {"video",
                                0,
                                "RTP/AVPF",
                                {SdpTestLines::Raw(T::kSendRecv), SdpTestLines::Unknown("rtcp-mux-only", boost::none)}},
                               {"audio",
                                0,
                                "RTP/AVPF",
                                {SdpTestLines::Raw(T::kSendRecv), SdpTestLines::Unknown("bundle-only", boost::none)}}});
    const auto& medias = sdp->GetSdpMedias();
    EXPECT_EQ(SdpAccessHelper::GetActiveMedias(sdp),
              (std::vector<std::shared_ptr<SdpMedia>>{medias[0], medias[2], medias[5]}))
        << "a port of 0 rejects the section (RFC 3264) unless it is offered bundle-only (RFC 8843)";
    std::vector<bool> rejected;
    for (const auto& media : medias) {
        rejected.push_back(SdpAccessHelper::IsRejected(media));
    }
    EXPECT_EQ(rejected, (std::vector<bool>{false, false, false, true, true, false})) << "inactive is not rejected";
    // This query goes by the attribute line alone. It returns the rejected sections 3 and 4, and
    // it leaves out 2, which is active but has no sendrecv line.
    EXPECT_EQ(SdpAccessHelper::GetMediaTracksWithAttribute(sdp, T::kSendRecv),
              (std::vector<std::shared_ptr<SdpMedia>>{medias[0], medias[3], medias[4], medias[5]}));
}

TEST_F(SdpAccessHelperSourcesTest, MidComesFromTheSectionOnly) {
    const auto media = Section({SdpTestLines::Mid("audio0")});
    std::string mid;
    EXPECT_TRUE(SdpAccessHelper::TryGetMid(media, &mid));
    EXPECT_EQ(mid, "audio0");
    std::string none = "kept";
    // Without a mid line the lookup returns false, and the preset text has to stay.
    EXPECT_FALSE(SdpAccessHelper::TryGetMid(Section({}), &none));
    EXPECT_EQ(none, "kept");
}

}  // namespace
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
