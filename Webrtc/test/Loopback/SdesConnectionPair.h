/*
 * Lets loopback tests run an SDES-keyed call between two peers and see or change what each is
 * told. Negotiate writes each local description to text, keeps that text, passes it through the
 * caller's rewrite and parses the result for the other side, so the two peers can hold different
 * versions of one description. MovedTo builds such a rewrite, and the key readers take a
 * description's text. The fixture makes the media but does not add it to the connections; a test
 * does that before it calls Negotiate.
 */
#pragma once

#include "LoopbackConnectionFixture.h"

#include "Common/Crypto/Base64Codec.h"
#include "CommonTest/ExternalProcess.h"
#include "ProtocolTest/DtlsTestIdentities.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {

inline bool IsRtpOrRtcp(const std::vector<uint8_t>& datagram) {
    // The size check comes first so that the reads of bytes 0 and 1, here and in IsRtcp, stay in
    // bounds. Version 2 sits in the top two bits, so first bytes 0x80 to 0xBF pass, while a DTLS
    // record's 0x16 gives 0.
    return datagram.size() >= 12 && (datagram[0] >> 6) == 2;
}
// RFC 5761 section 4: RTCP packet types 192 to 223 take the place of RTP's marker and payload type.
inline bool IsRtcp(const std::vector<uint8_t>& datagram) {
    // An RTP packet with the marker set and payload type 111 has 0x80 + 111 = 239 here and stays
    // RTP.
    return IsRtpOrRtcp(datagram) && datagram[1] >= 192 && datagram[1] <= 223;
}
// Reads four bytes in network order: 00 00 04 57 gives 1111. The caller must make sure that at + 3
// is inside the vector, as nothing here checks it.
inline uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
           static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

// The description with its host candidate's port replaced.
inline std::function<std::string(std::string)> MovedTo(uint16_t from, uint16_t to) {
    return [from, to](std::string text) {
        // The text on both sides of the port makes it match whole: 5000 is not found inside 50001.
        const std::string was = "127.0.0.1 " + std::to_string(from) + " typ host";
        const std::string now = "127.0.0.1 " + std::to_string(to) + " typ host";
        // Several sections may name the same candidate, so every match is replaced. The search
        // resumes behind the new text, so it ends even when both ports are equal.
        for (size_t at = text.find(was); at != std::string::npos; at = text.find(was, at + now.size())) {
            text.replace(at, was.size(), now);
        }
        return text;
    };
}

// The inline key (base64 master key and salt) of the description's first section that names one.
inline std::string FirstSectionInlineKey(const std::string& text) {
    std::smatch match;
    // The group stops at the first character outside the base64 alphabet, so parameters after a
    // "|" are left out.
    const std::regex crypto("a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:([A-Za-z0-9+/=]+)");
    if (!std::regex_search(text, match, crypto)) {
        ADD_FAILURE() << "no key in\n" << text;
        return "";
    }
    return match[1].str();
}

// The master key and salt of the description's first section that names one.
inline std::vector<uint8_t> FirstSectionKey(const std::string& text) {
    const std::string inlineKey = FirstSectionInlineKey(text);
    if (inlineKey.empty()) {
        return {};
    }
    memory::Buffer2 decoded;
    tavrin::crypto::Base64Codec codec(std::make_shared<memory::BufferFactory>());
    if (codec.Base64Decode(inlineKey, &decoded) != 0) {
        ADD_FAILURE() << "key does not decode: " << inlineKey;
        return {};
    }
    std::vector<uint8_t> key;
    // The decoder's output may lie in several fragments, which are joined in order.
    for (size_t index = 0; index < decoded.GetNumberOfFragments(); ++index) {
        const auto& fragment = decoded.GetFragment(index);
        key.insert(key.end(), fragment.GetBytes(), fragment.GetBytes() + fragment.size);
    }
    // 16 bytes of AES-128 key and 14 of salt, which is 40 base64 characters without padding.
    EXPECT_EQ(key.size(), 30u);
    return key;
}

// Two of our connections, each with a local stream of one audio and one video track, that negotiate
// SRTP keys in their descriptions (a=crypto) and may see each other's description rewritten.
class SdesConnectionPair : public ::testing::Test {
protected:
    using Rewrite = std::function<std::string(std::string)>;

    static constexpr uint32_t kOffererAudio = 1111;
    static constexpr uint32_t kOffererVideo = 2222;
    static constexpr uint32_t kAnswererAudio = 3333;
    static constexpr uint32_t kAnswererVideo = 4444;

    // Offer from the offerer, answer from the answerer; each description as the other side reads it.
    void Negotiate(const Rewrite& offerSeen = Same, const Rewrite& answerSeen = Same) {
        std::string error;
        const auto offer = offerer->CreateOffer(&error);
        ASSERT_NE(offer, nullptr) << error;
        ASSERT_TRUE(offerer->SetLocalDescription(offer, &error)) << error;
        // Saved before the rewrite, so offerText holds what the offerer itself set, not what the
        // answerer read.
        offerText = f.sdp.Write(*offer->sdp).value_or("");
        ASSERT_TRUE(answerer->SetRemoteDescription(Reread(offerSeen(offerText), RtcSdpType::kOffer), &error)) << error;
        const auto answer = answerer->CreateAnswer(&error);
        ASSERT_NE(answer, nullptr) << error;
        ASSERT_TRUE(answerer->SetLocalDescription(answer, &error)) << error;
        answerText = f.sdp.Write(*answer->sdp).value_or("");
        ASSERT_TRUE(offerer->SetRemoteDescription(Reread(answerSeen(answerText), RtcSdpType::kAnswer), &error))
            << error;
        // Both directions are awaited on both sides, because media that reaches the SRTP stage
        // before its keys is refused.
        ASSERT_TRUE(offerer->WaitForReadyToReceiveRtp() && answerer->WaitForReadyToReceiveRtp());
        ASSERT_TRUE(offerer->WaitForReadyToSendRtp() && answerer->WaitForReadyToSendRtp());
    }

    std::shared_ptr<RtcSessionDescription> Reread(const std::string& text, RtcSdpType type) const {
        const auto description = std::make_shared<RtcSessionDescription>();
        description->type = type;
        description->sdp = f.sdp.Read(text);
        // A fatal assertion cannot be used in a function that returns a value, so after a failed
        // parse the description still goes back, with a null sdp.
        EXPECT_NE(description->sdp, nullptr) << text;
        return description;
    }

    static std::string Same(std::string text) { return text; }

    // Debian's ffmpeg sends 0.6 s of opus as the offerer's audio, as SRTP under the given inline key.
    static tavrin::test::ExternalProcess::Result SendOpusWithFfmpeg(const std::string& inlineKey, uint16_t port) {
        // The key has to be the one from the offerer's own description, since each side sends
        // under the key it names itself. FirstSectionInlineKey returns it in the base64 form that
        // ffmpeg takes.
        return tavrin::test::ExternalProcess::Run({"ffmpeg",
                                                   "-hide_banner",
                                                   "-loglevel",
                                                   "error",
                                                   "-f",
                                                   "lavfi",
                                                   "-i",
                                                   "sine=frequency=440:duration=0.6",
                                                   "-ar",
                                                   "48000",
                                                   "-ac",
                                                   "2",
                                                   "-c:a",
                                                   "libopus",
                                                   "-payload_type",
                                                   "111",
                                                   "-ssrc",
                                                   std::to_string(kOffererAudio),
                                                   "-f",
                                                   "rtp",
                                                   "-srtp_out_suite",
                                                   "AES_CM_128_HMAC_SHA1_80",
                                                   "-srtp_out_params",
                                                   inlineKey,
                                                   "srtp://127.0.0.1:" + std::to_string(port)});
    }

    // Must stay the first member: the initializers below call it in declaration order, and it is
    // destroyed after the peers and media it made.
    LoopbackConnectionFixture f;
    std::unique_ptr<LoopbackPeer> offerer = f.CreatePeer("offerer", protocol::dtls::test::DtlsTestIdentities::First());
    std::unique_ptr<LoopbackPeer> answerer =
        f.CreatePeer("answerer", protocol::dtls::test::DtlsTestIdentities::Second());
    LoopbackConnectionFixture::LocalMedia offererMedia = f.LocalStream(kOffererAudio, kOffererVideo);
    LoopbackConnectionFixture::LocalMedia answererMedia = f.LocalStream(kAnswererAudio, kAnswererVideo);
    std::string offerText;
    std::string answerText;
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
