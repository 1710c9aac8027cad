/*
 * Tests the builder that writes session descriptions: answers to a given offer, offers made from
 * options and local media, and single sections cut out of a description. A test takes a prepared
 * builder from the fixture, applies its settings, and generates the text. Lines then picks out the
 * lines that match a pattern, and comparing them as lists checks order and count as well as
 * content. Setting an offer makes the builder answer it; without one it writes an offer of its
 * own.
 */
#include "Common/System/TavrinException.h"
#include "Protocol/Sdp/SdpVerifier.h"
#include "WebrtcTest/StreamTestServices.h"

#include "WebrtcSdpBuilderFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The shape of an offer of a browser-like peer: BUNDLE, DTLS, rtx, extmap, a data channel.
const char kBrowserOffer[] =
    "v=0\r\n"
    "o=- 3912345678 3912345678 IN IP4 0.0.0.0\r\n"
    "s=-\r\n"
    "t=0 0\r\n"
    "a=group:BUNDLE 0 1 2\r\n"
    "a=msid-semantic:WMS *\r\n"
    "m=audio 9 UDP/TLS/RTP/SAVPF 111 0\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=sendrecv\r\n"
    "a=extmap:9 urn:ietf:params:rtp-hdrext:ssrc-audio-level\r\n"
    "a=extmap:14 urn:ietf:params:rtp-hdrext:sdes:mid\r\n"
    "a=mid:0\r\n"
    "a=msid:stream track-a\r\n"
    "a=rtcp:9 IN IP4 0.0.0.0\r\n"
    "a=rtcp-mux\r\n"
    "a=ssrc:1001 cname:remote-cname\r\n"
    "a=rtpmap:111 opus/48000/2\r\n"
    "a=rtpmap:0 PCMU/8000\r\n"
    "a=ice-ufrag:Abcd\r\n"
    "a=ice-pwd:abcdefghijklmnopqrstuv\r\n"
    "a=fingerprint:sha-256 "
    "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF\r\n"
    "a=setup:actpass\r\n"
    "m=video 9 UDP/TLS/RTP/SAVPF 97 98\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=recvonly\r\n"
    "a=extmap:3 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time\r\n"
    "a=mid:1\r\n"
    "a=rtcp-mux\r\n"
    "a=rtpmap:97 VP8/90000\r\n"
    "a=rtcp-fb:97 nack\r\n"
    "a=rtcp-fb:97 nack pli\r\n"
    "a=rtpmap:98 rtx/90000\r\n"
    "a=fmtp:98 apt=97\r\n"
    "a=setup:actpass\r\n"
    "m=application 9 DTLS/SCTP 5000\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=mid:2\r\n"
    "a=sctpmap:5000 webrtc-datachannel 65535\r\n"
    "a=setup:actpass\r\n";

class WebrtcSdpBuilderTest : public ::testing::Test {
protected:
    std::shared_ptr<protocol::sdp::Sdp> Read(const std::string& text) {
        auto sdp = fixture_.codec.Read(text);
        // Only records the failure, so a null pointer can still be returned to the caller.
        EXPECT_NE(sdp, nullptr);
        return sdp;
    }

    // Returns the section alone. The description it was read from is not kept here, so the result
    // suits AddLocalStreamSdpMedia but not CreateSdpFromMedia, which needs a living parent.
    std::shared_ptr<protocol::sdp::SdpMedia> Local(const std::string& section) {
        return Read(StreamTestServices::SessionLines() + section)->GetSdpMedias().front();
    }

    static std::vector<std::string> Lines(const std::string& text, const std::string& pattern) {
        std::vector<std::string> found;
        const std::regex regex(pattern);
        std::istringstream stream(text);
        std::string line;
        while (std::getline(stream, line)) {
            // Splitting at \n leaves the \r of a CRLF line end. Without this step patterns ending
            // in $ and comparisons with whole lines would fail.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            // The pattern may match anywhere in the line, so callers anchor it with ^ and, where
            // the end matters, $.
            if (std::regex_search(line, regex)) {
                found.push_back(line);
            }
        }
        return found;
    }

    WebrtcSdpBuilderFixture fixture_;
};

TEST_F(WebrtcSdpBuilderTest, AnswerMirrorsABrowserOffer) {
    auto builder = fixture_.NewBuilder();
    // We ask to receive both kinds and add no local media, so the answer can offer to receive but
    // has nothing to send.
    RtcOfferOptions options;
    options.offerToReceiveAudio = 1;
    options.offerToReceiveVideo = 1;
    builder->SetOptions(std::make_shared<RtcOfferOptions>(options));
    builder->SetOfferSdp(Read(kBrowserOffer));
    const std::string answer = fixture_.Generate(*builder);
    ASSERT_FALSE(answer.empty());

    EXPECT_EQ(Lines(answer, "^a=group:"), std::vector<std::string>{"a=group:BUNDLE 0 1 2"});
    // One fingerprint, and below one user fragment and one password, serve all three sections, as
    // they share a bundled transport.
    EXPECT_EQ(Lines(answer, "^a=fingerprint:"),
              std::vector<std::string>{"a=fingerprint:sha-256 " + std::string(kFingerprint)});
    EXPECT_EQ(Lines(answer, "^a=tool:tavrin ").size(), 1u);
    EXPECT_EQ(Lines(answer, "^a=ice-ufrag:[0-9A-Za-z]{16}$").size(), 1u) << answer;
    EXPECT_EQ(Lines(answer, "^a=ice-pwd:[0-9A-Za-z]{32}$").size(), 1u) << answer;
    // Both audio payload types are kept, but of 97 and 98 only VP8 remains, since 98 is rtx. The
    // data channel section is refused with port 0 yet keeps its place, because an answer must have
    // one section for each section offered.
    EXPECT_EQ(Lines(answer, "^m="),
              (std::vector<std::string>{"m=audio 1 UDP/TLS/RTP/SAVPF 111 0", "m=video 2 UDP/TLS/RTP/SAVPF 97",
                                        "m=application 0 DTLS/SCTP 5000"}));
    // Audio was offered sendrecv and we only receive, hence recvonly. Video was offered recvonly
    // and we have none to send, so neither side would send and it becomes inactive. The data
    // channel section has no direction line.
    EXPECT_EQ(Lines(answer, "^a=(sendrecv|recvonly|sendonly|inactive)$"),
              (std::vector<std::string>{"a=recvonly", "a=inactive"}));
    EXPECT_EQ(Lines(answer, "^a=mid:"), (std::vector<std::string>{"a=mid:0", "a=mid:1", "a=mid:2"}));
    // The offer leaves the DTLS role open with actpass, and the answer must settle it; here it
    // takes the active role, in the refused section too.
    EXPECT_EQ(Lines(answer, "^a=setup:"),
              (std::vector<std::string>{"a=setup:active", "a=setup:active", "a=setup:active"}));
    // The m= port is the section's number; the socket's port is in the candidates.
    EXPECT_EQ(Lines(answer, "^a=candidate:.* 192.0.2.10 40000 typ host").size(), 2u) << answer;
    // The refused data channel section has neither a connection line nor a candidate, which leaves
    // two of each.
    EXPECT_EQ(Lines(answer, "^c="), (std::vector<std::string>{"c=IN IP4 192.0.2.10", "c=IN IP4 192.0.2.10"}));
    // Known extensions keep the offer's ids; unknown ones are dropped.
    EXPECT_EQ(Lines(answer, "^a=extmap:"),
              (std::vector<std::string>{"a=extmap:9 urn:ietf:params:rtp-hdrext:ssrc-audio-level",
                                        "a=extmap:3 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time"}));
    // Receiving only, the answer repeats the offer's SSRC and CNAME; keys never come with DTLS.
    EXPECT_EQ(Lines(answer, "^a=ssrc:"), std::vector<std::string>{"a=ssrc:1001 cname:remote-cname"});
    EXPECT_THAT(answer, Not(HasSubstr("a=crypto:")));
    // Marks the audio and video sections only, not the refused one.
    EXPECT_EQ(Lines(answer, "^a=x-sdp-origination:create-offer-or-answer$").size(), 2u);
    // The answer must also be readable by the same codec that read the offer.
    EXPECT_NE(Read(answer), nullptr);
}

TEST_F(WebrtcSdpBuilderTest, SectionsAnsweredRefusedWithPortZero) {
    struct Case {
        const char* name;
        // Replaces the browser offer's video m line; appended to the video section.
        const char* videoLine;
        const char* videoExtra;
        // The expected m= lines of the whole answer, in the offer's order; the number of sections
        // does not change when one is refused.
        std::vector<std::string> mLines;
        std::string group;
        std::vector<std::string> directions;
        std::vector<std::string> videoRtpMaps;
        // Counts the candidate lines and also the c= lines, as a section that is taken up gets one
        // of each. Audio accounts for one, and video adds a second when it is accepted.
        size_t candidates;
    };
    // A refused section repeats the offered payload types, 97 98 or 98 alone, while an accepted
    // one lists just 97. Port 0 has two meanings: alone it refuses the stream, but with
    // a=bundle-only it offers the stream over the bundle's transport, so that case gets port 2 and
    // a candidate. In the last case only the rtx payload type is offered, and without its VP8
    // there is nothing to carry, so we refuse.
    const std::vector<Case> cases = {
        // RFC 3264: the offerer refused the stream; RFC 8843: a refused section leaves BUNDLE.
        {"refused by the offer",
         "m=video 0 UDP/TLS/RTP/SAVPF 97 98",
         "",
         {"m=audio 1 UDP/TLS/RTP/SAVPF 111 0", "m=video 0 UDP/TLS/RTP/SAVPF 97 98", "m=application 0 DTLS/SCTP 5000"},
         "a=group:BUNDLE 0 2",
         {"a=recvonly", "a=inactive"},
         {"a=rtpmap:97 VP8/90000", "a=rtpmap:98 rtx/90000"},
         1},
        {"port 0 offered bundle-only is taken up",
         "m=video 0 UDP/TLS/RTP/SAVPF 97 98",
         "a=bundle-only\r\n",
         {"m=audio 1 UDP/TLS/RTP/SAVPF 111 0", "m=video 2 UDP/TLS/RTP/SAVPF 97", "m=application 0 DTLS/SCTP 5000"},
         "a=group:BUNDLE 0 1 2",
         {"a=recvonly", "a=inactive"},
         {"a=rtpmap:97 VP8/90000"},
         2},
        {"nothing we can carry",
         "m=video 9 UDP/TLS/RTP/SAVPF 98",
         "",
         {"m=audio 1 UDP/TLS/RTP/SAVPF 111 0", "m=video 0 UDP/TLS/RTP/SAVPF 98", "m=application 0 DTLS/SCTP 5000"},
         "a=group:BUNDLE 0 1 2",
         {"a=recvonly", "a=inactive"},
         {"a=rtpmap:97 VP8/90000", "a=rtpmap:98 rtx/90000"},
         1},
    };
    const protocol::sdp::SdpVerifier verifier(fixture_.logger);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string offer = kBrowserOffer;
        // The text looked for must match kBrowserOffer exactly. If it were not found, find would
        // give npos and replace would throw.
        offer.replace(offer.find("m=video 9 UDP/TLS/RTP/SAVPF 97 98"), std::strlen("m=video 9 UDP/TLS/RTP/SAVPF 97 98"),
                      c.videoLine);
        // Inserting just before the application section puts the extra lines at the end of the
        // video section. An empty string changes nothing.
        offer.insert(offer.find("m=application"), c.videoExtra);
        auto builder = fixture_.NewBuilder();
        RtcOfferOptions options;
        options.offerToReceiveAudio = 1;
        options.offerToReceiveVideo = 1;
        builder->SetOptions(std::make_shared<RtcOfferOptions>(options));
        builder->SetOfferSdp(Read(offer));
        const std::string answer = fixture_.Generate(*builder);
        ASSERT_FALSE(answer.empty());

        EXPECT_EQ(Lines(answer, "^m="), c.mLines) << answer;
        EXPECT_EQ(Lines(answer, "^a=group:"), std::vector<std::string>{c.group}) << answer;
        EXPECT_EQ(Lines(answer, "^a=(sendrecv|recvonly|sendonly|inactive)$"), c.directions) << answer;
        EXPECT_EQ(Lines(answer, "^a=mid:"), (std::vector<std::string>{"a=mid:0", "a=mid:1", "a=mid:2"}));
        // Cuts out the video section, from its own m= line up to the next one, so that the audio
        // rtpmap lines do not enter the comparison.
        const auto video = answer.substr(answer.find("m=video"), answer.find("m=application") - answer.find("m=video"));
        EXPECT_EQ(Lines(video, "^a=rtpmap:"), c.videoRtpMaps) << answer;
        EXPECT_EQ(Lines(answer, "^a=candidate:").size(), c.candidates) << answer;
        EXPECT_EQ(Lines(answer, "^c=").size(), c.candidates) << answer;
        // The audio section's SSRC line must be the same whatever happens to video.
        EXPECT_EQ(Lines(answer, "^a=ssrc:"), std::vector<std::string>{"a=ssrc:1001 cname:remote-cname"});
        const auto parsed = Read(answer);
        ASSERT_NE(parsed, nullptr);
        std::string error;
        // Refusals, too, have to give a description that passes our own verifier; its error text
        // is shown if not.
        EXPECT_TRUE(verifier.VerifySdp(parsed, &error)) << error << "\n" << answer;
    }
}

TEST_F(WebrtcSdpBuilderTest, OfferSendsLocalVideoAndAsksForAudio) {
    auto builder = fixture_.NewBuilder();
    RtcOfferOptions options;
    options.offerToReceiveAudio = 1;
    builder->SetOptions(std::make_shared<RtcOfferOptions>(options));
    // No offer is set in this test, so the encryption has to be chosen here; an answer takes it
    // from the offer instead.
    builder->SetEncryptionType(protocol::sdp::SdpEncryptionType::kSdes);
    // This video section is something to send, while the audio comes only from the option to
    // receive it.
    builder->AddLocalStreamSdpMedia(
        Local("m=video 9 RTP/SAVPF 100\na=rtpmap:100 VP8/90000\na=sendonly\na=ssrc:4242 cname:local-cname\n"));
    const std::string offer = fixture_.Generate(*builder);
    ASSERT_FALSE(offer.empty());

    // Without an offer to copy mids from, sections are named after their media. Local video comes
    // before the audio that is merely asked for.
    EXPECT_EQ(Lines(offer, "^a=group:"), std::vector<std::string>{"a=group:BUNDLE video audio"});
    const auto media = Lines(offer, "^m=");
    ASSERT_EQ(media.size(), 2u) << offer;
    // Only the start is compared, which leaves room for further payload types after the first.
    EXPECT_THAT(media[0], ::testing::StartsWith("m=video 1 RTP/SAVPF 100"));
    EXPECT_THAT(media[1], ::testing::StartsWith("m=audio 2 RTP/SAVPF 111"));
    EXPECT_EQ(Lines(offer, "^a=(sendonly|recvonly)$"), (std::vector<std::string>{"a=sendonly", "a=recvonly"}));
    const auto ssrcs = Lines(offer, "^a=ssrc:[0-9]+ cname:");
    ASSERT_EQ(ssrcs.size(), 2u) << offer;
    // The local track's own SSRC and CNAME must survive, as the media is sent under them.
    EXPECT_EQ(ssrcs[0], "a=ssrc:4242 cname:local-cname");
    // The receiving audio section has no local track to take these from, so its SSRC and CNAME are
    // generated, the name with 16 characters.
    EXPECT_TRUE(std::regex_match(ssrcs[1], std::regex("a=ssrc:[0-9]+ cname:[0-9A-Za-z]{16}"))) << ssrcs[1];

    // One key for every section, 40 characters of the alphabet.
    const auto crypto = Lines(offer, "^a=crypto:");
    ASSERT_EQ(crypto.size(), 2u) << offer;
    EXPECT_EQ(crypto[0], crypto[1]);
    EXPECT_TRUE(std::regex_match(crypto[0], std::regex("a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:[0-9A-Za-z]{40}")))
        << crypto[0];
    // The fingerprint is written with SDES too, once for the whole description, so crypto lines do
    // not replace it.
    EXPECT_EQ(Lines(offer, "^a=fingerprint:").size(), 1u);

    // A second description draws new keys and credentials.
    const std::string again = fixture_.Generate(*builder);
    EXPECT_NE(Lines(again, "^a=crypto:"), crypto);
    EXPECT_NE(Lines(again, "^a=ice-pwd:"), Lines(offer, "^a=ice-pwd:"));

    auto plain = fixture_.NewBuilder();
    // The options still ask for audio, so this offer has one section. A new copy is handed over,
    // which leaves the first builder's options as they were.
    options.isEncrypted = false;
    plain->SetOptions(std::make_shared<RtcOfferOptions>(options));
    plain->SetEncryptionType(protocol::sdp::SdpEncryptionType::kNone);
    const std::string plainOffer = fixture_.Generate(*plain);
    // Without encryption the profile is RTP/AVPF, without the S that marks the secure one.
    EXPECT_EQ(Lines(plainOffer, "^m="), std::vector<std::string>{"m=audio 1 RTP/AVPF 111 0"});
    EXPECT_THAT(plainOffer, Not(HasSubstr("a=crypto:")));
    EXPECT_THAT(plainOffer, Not(HasSubstr("a=fingerprint:")));
}

TEST_F(WebrtcSdpBuilderTest, AnswerRepeatsTheOffersEncryptionAndSessionLines) {
    struct Case {
        const char* name;
        std::string section;
        std::string expectedMediaLine;
        // Whether the answer must have a crypto line, and below a fingerprint. The SDES case
        // expects both, DTLS only the fingerprint, and plain RTP neither.
        bool crypto;
        bool fingerprint;
    };
    const std::vector<Case> cases = {
        {"dtls", "m=audio 9 UDP/TLS/RTP/SAVPF 111\na=rtpmap:111 opus/48000/2\na=sendonly\n",
         "m=audio 1 UDP/TLS/RTP/SAVPF 111", false, true},
        {"sdes",
         "m=audio 9 RTP/SAVPF 111\na=rtpmap:111 opus/48000/2\na=sendonly\n"
         "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:WVNfX19zZW1jdGwgKCkgewkyMjA7fQp9CnVubGVz\n",
         "m=audio 1 RTP/SAVPF 111", true, true},
        {"plain", "m=audio 9 RTP/AVPF 111\na=rtpmap:111 opus/48000/2\na=sendonly\n", "m=audio 1 RTP/AVPF 111", false,
         false},
    };
    for (const auto& c : cases) {
        // Passing true forces reliable transport, while the offer below merely prefers it.
        auto builder = fixture_.NewBuilder(true);
        RtcOfferOptions options;
        options.offerToReceiveAudio = 1;
        builder->SetOptions(std::make_shared<RtcOfferOptions>(options));
        // The ICE lines come before the m= line and so belong to the session; the section itself
        // has none. No encryption type is set on the builder, so the profile must come from the
        // offer's section.
        builder->SetOfferSdp(Read(StreamTestServices::SessionLines() + "a=x-reliable-transport:prefer\n" +
                                  "a=ice-ufrag:sess\na=ice-pwd:abcdefghijklmnopqrstuv\n" + c.section));
        const std::string answer = fixture_.Generate(*builder);
        // An empty answer fails here as well, since its list of m= lines would be empty.
        EXPECT_EQ(Lines(answer, "^m="), std::vector<std::string>{c.expectedMediaLine}) << c.name;
        EXPECT_EQ(Lines(answer, "^a=crypto:").size(), c.crypto ? 1u : 0u) << c.name;
        EXPECT_EQ(Lines(answer, "^a=fingerprint:").size(), c.fingerprint ? 1u : 0u) << c.name;
        // A session-level ICE user fragment is enough for credentials; forced reliable transport wins.
        EXPECT_EQ(Lines(answer, "^a=ice-ufrag:").size(), 1u) << c.name;
        EXPECT_EQ(Lines(answer, "^a=x-reliable-transport:"), std::vector<std::string>{"a=x-reliable-transport:force"})
            << c.name;
    }
}

TEST_F(WebrtcSdpBuilderTest, OfferLinesComeInTheirFixedOrder) {
    auto builder = fixture_.NewBuilder();
    RtcOfferOptions options;
    options.offerToReceiveAudio = 1;
    options.offerToReceiveVideo = 1;
    builder->SetOptions(std::make_shared<RtcOfferOptions>(options));
    builder->SetEncryptionType(protocol::sdp::SdpEncryptionType::kSdes);
    const std::string offer = fixture_.Generate(*builder);
    std::vector<std::string> shape;
    // The pattern also picks up x-origin-tool, which is missing from the expected list, so an
    // offer with such a line would fail.
    for (const auto& line : Lines(offer,
                                  "^(v|o|s|t|m)=|^a=(fingerprint|group|ice-options|msid-semantic|tool|ice-ufrag|"
                                  "ice-pwd|x-origin-tool|x-sdp-origination|crypto|mid|recvonly)")) {
        // Cuts each line at its first colon or space, so that changing values such as keys drop
        // out: "m=audio 1 RTP/SAVPF" becomes m=audio and "t=0 0" becomes t=0. A line with neither,
        // such as a=recvonly, is kept whole.
        shape.push_back(line.substr(0, std::min(line.find_first_of(": "), line.size())));
    }
    // Lines before m=audio belong to the session, so fingerprint and ICE credentials appear once.
    // The four lines after each m= line repeat for every section in the same order.
    EXPECT_EQ(shape, (std::vector<std::string>{"v=0",
                                               "o=-",
                                               "s=-",
                                               "t=0",
                                               "a=fingerprint",
                                               "a=group",
                                               "a=ice-options",
                                               "a=msid-semantic",
                                               "a=tool",
                                               "a=ice-ufrag",
                                               "a=ice-pwd",
                                               "m=audio",
                                               "a=x-sdp-origination",
                                               "a=crypto",
                                               "a=mid",
                                               "a=recvonly",
                                               "m=video",
                                               "a=x-sdp-origination",
                                               "a=crypto",
                                               "a=mid",
                                               "a=recvonly"}))
        << offer;
    EXPECT_EQ(Lines(offer, "^o="), std::vector<std::string>{"o=- 1 2 IN IP4 0.0.0.0"});
    EXPECT_EQ(Lines(offer, "^a=ice-options:"), std::vector<std::string>{"a=ice-options:trickle"});
    EXPECT_EQ(Lines(offer, "^a=mid:"), (std::vector<std::string>{"a=mid:audio", "a=mid:video"}));
}

TEST_F(WebrtcSdpBuilderTest, MissingSettingsAndEmptyOffers) {
    const auto sectionless = Read(StreamTestServices::SessionLines());
    auto copy = fixture_.NewBuilder();
    copy->SetOfferSdp(sectionless);
    // An offer without sections is answered with its own text. The fallbacks differ on purpose: a
    // failed generation gives an empty string and a failed write a question mark, so two failures
    // cannot pass as equal.
    EXPECT_EQ(fixture_.Generate(*copy), fixture_.codec.Write(*sectionless).value_or("?"));

    // With no offer, no local media and default options there is nothing to describe. That is
    // reported by false, with the output pointer left alone, and not by an exception.
    auto nothing = fixture_.NewBuilder();
    std::shared_ptr<protocol::sdp::SdpBuilder> untouched;
    EXPECT_FALSE(nothing->TryGenerateSdp(&untouched));
    EXPECT_EQ(untouched, nullptr);

    // Works on a copy of a fully prepared builder, so the options are the one setting it lacks.
    // Null options are an error, unlike the default ones above.
    auto unset = std::make_shared<WebrtcSdpBuilder>(*fixture_.NewBuilder());
    unset->SetOptions(nullptr);
    try {
        unset->TryGenerateSdp(&untouched);
        ADD_FAILURE() << "generated without options";
    } catch (const system::TavrinException& exception) {
        EXPECT_THAT(exception.what(), HasSubstr("Need to set options"));
    }
    auto noManagers = fixture_.NewBuilder();
    RtcOfferOptions options;
    // Audio is asked for so that there is a section to describe; otherwise the call would return
    // false, as above, and never ask for credentials.
    options.offerToReceiveAudio = 1;
    noManagers->SetOptions(std::make_shared<RtcOfferOptions>(options));
    noManagers->SetStunPasswordManagersBySocketId(nullptr);
    try {
        noManagers->TryGenerateSdp(&untouched);
        ADD_FAILURE() << "generated credentials without password managers";
    } catch (const system::TavrinException& exception) {
        EXPECT_THAT(exception.what(), HasSubstr("stunPasswordManagersBySocketId_ needs to be set"));
    }
    // Neither of the failed calls may have written to the output pointer.
    EXPECT_EQ(untouched, nullptr);
}

TEST_F(WebrtcSdpBuilderTest, CreateSdpFromMediaCutsOutOneSection) {
    const auto offer = Read(kBrowserOffer);
    const auto builder = fixture_.NewBuilder();
    const std::string offerText = fixture_.codec.Write(*offer).value_or("?");
    // Each section's text, from its m= line to the next one.
    std::vector<std::string> parts;
    // Searching for the line break together with m= finds only line starts, and starting at + 1
    // moves past the current match.
    for (std::size_t at = offerText.find("\nm="); at != std::string::npos;) {
        const std::size_t next = offerText.find("\nm=", at + 1);
        // The length next - at includes the line break that ends the section. With at 10 and next
        // 50 it takes 40 characters, positions 11 to 50. The last section runs to the end of the
        // text.
        parts.push_back(offerText.substr(at + 1, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    // Must hold before the loop below, which uses one index for both lists.
    ASSERT_EQ(parts.size(), offer->GetSdpMedias().size());
    // The + 1 keeps the line break after the last session line, so that a section can be appended
    // directly.
    const std::string sessionLines = offerText.substr(0, offerText.find("\nm=") + 1);
    for (std::size_t index = 0; index < parts.size(); ++index) {
        const auto single = builder->CreateSdpFromMedia(offer->GetSdpMedias()[index])->BuildSdp();
        ASSERT_EQ(single->GetSdpMedias().size(), 1u);
        // The section counts from 0 in its new description, even when it was second or third in
        // the offer.
        EXPECT_EQ(single->GetSdpMedias().front()->GetIndexInParentSdp(), 0u);
        // The session lines are copied unchanged, so the group line still names all three mids
        // although one section remains.
        EXPECT_EQ(fixture_.codec.Write(*single).value_or(""), sessionLines + parts[index]) << index;
    }
    // The source description is left as it was.
    EXPECT_EQ(fixture_.codec.Write(*offer).value_or(""), offerText);

    // A section whose description is gone has no session lines to copy.
    auto orphan = Read(kBrowserOffer)->GetSdpMedias().front();
    // Only the section is still held here; the description it came from was a temporary and ended
    // with the statement above.
    try {
        builder->CreateSdpFromMedia(orphan);
        ADD_FAILURE() << "cut a section out of a destroyed description";
    } catch (const system::TavrinException& exception) {
        EXPECT_THAT(exception.what(), HasSubstr("no longer exists"));
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
