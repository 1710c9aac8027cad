/*
 * Makes session descriptions as plain text for streams that have no media behind them: no socket
 * is opened and no packet is handled. CreateOffer draws ICE credentials, writes one audio and one
 * video section and records the stream id in legs_. ApplyAnswer accepts an answer only for a
 * recorded id and looks no further than its first line, and Release forgets the id. The mutex
 * guards legs_, the state these calls share.
 */
#include "OfferOnlyLegs.h"

#include <openssl/rand.h>

#include <cstdint>
#include <functional>
#include <stdexcept>

namespace tavrin {
namespace testbackend {

namespace {

// Letters and digits only, so the text is a valid ICE character string.
std::string RandomText(size_t length) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string bytes(length, '\0');
    // A failed draw throws out of CreateOffer before the stream id is recorded, so no leg is left
    // behind.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&bytes[0]), static_cast<int>(length)) != 1) {
        throw std::runtime_error("Cannot draw ICE credentials");
    }
    for (auto& byte : bytes) {
        // The divisor is 62, leaving out the terminating null: byte 65 gives index 3, "D". The
        // unsigned cast keeps bytes above 127 from becoming negative indexes.
        byte = kAlphabet[static_cast<unsigned char>(byte) % (sizeof(kAlphabet) - 1)];
    }
    return bytes;
}

std::string Section(const std::string& kind, const std::string& mid, const std::string& formats,
                    const std::string& attributes, const std::string& transport, bool upload,
                    const std::string& streamId, uint32_t ssrc) {
    std::string text = "m=" + kind + " 9 UDP/TLS/RTP/SAVPF " + formats +
                       "\r\n"
                       "c=IN IP4 0.0.0.0\r\n"
                       "a=rtcp:9 IN IP4 0.0.0.0\r\n" +
                       transport + "a=mid:" + mid + "\r\n" + (upload ? "a=recvonly\r\n" : "a=sendonly\r\n") +
                       "a=rtcp-mux\r\n" + attributes;
    // Only a sending section names a track and its SSRC. For the stream "s1" the audio track is
    // "audio-s1".
    if (!upload) {
        const std::string track = kind + "-" + streamId;
        text += "a=msid:" + streamId + " " + track + "\r\n";
        text += "a=ssrc:" + std::to_string(ssrc) + " cname:tavrin-test-backend\r\n";
        text += "a=ssrc:" + std::to_string(ssrc) + " msid:" + streamId + " " + track + "\r\n";
    }
    return text;
}

}  // namespace

OfferOnlyLegs::OfferOnlyLegs(std::string fingerprint) : fingerprint_(std::move(fingerprint)) {}

std::string OfferOnlyLegs::CreateOffer(const std::string& streamId, bool upload,
                                       const std::string& /*originStreamId*/) {
    // Drawn once and repeated in both sections, because the bundled sections share one transport
    // and so need the same credentials.
    const std::string transport = "a=ice-ufrag:" + RandomText(8) + "\r\na=ice-pwd:" + RandomText(24) +
                                  "\r\na=ice-options:trickle\r\na=fingerprint:" + fingerprint_ +
                                  "\r\na=setup:actpass\r\n";
    const std::string audio =
        "a=rtpmap:111 opus/48000/2\r\n"
        "a=rtcp-fb:111 transport-cc\r\n"
        "a=fmtp:111 minptime=10;useinbandfec=1\r\n";
    const std::string video =
        "a=rtpmap:96 VP8/90000\r\n"
        "a=rtcp-fb:96 nack\r\n"
        "a=rtcp-fb:96 nack pli\r\n"
        "a=rtcp-fb:96 ccm fir\r\n"
        "a=rtcp-fb:96 goog-remb\r\n";
    // The session id lies between 1000 and 1000999 and comes from the stream id. The mids 0 and 1
    // in the BUNDLE line must match those passed to Section below.
    std::string offer =
        "v=0\r\n"
        "o=- " +
        std::to_string(1000 + std::hash<std::string>()(streamId) % 1000000) +
        " 1 IN IP4 127.0.0.1\r\n"
        "s=-\r\n"
        "t=0 0\r\n"
        "a=group:BUNDLE 0 1\r\n"
        "a=msid-semantic: WMS" +
        (upload ? std::string() : " " + streamId) + "\r\n" +
        Section("audio", "0", "111", audio, transport, upload, streamId, 1001) +
        Section("video", "1", "96", video, transport, upload, streamId, 2002);
    std::lock_guard<std::mutex> lock(mutex_);
    legs_.insert(streamId);
    return offer;
}

bool OfferOnlyLegs::ApplyAnswer(const std::string& streamId, const std::string& answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    // "v=0" must be followed by a line break: "v=0" alone fails the size check and "v=01" fails
    // the last one.
    return legs_.count(streamId) != 0 && answer.compare(0, 3, "v=0") == 0 && answer.size() > 3 &&
           (answer[3] == '\r' || answer[3] == '\n');
}

void OfferOnlyLegs::Release(const std::string& streamId) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Erasing an unknown id does nothing, so a second release is harmless.
    legs_.erase(streamId);
}

}  // namespace testbackend
}  // namespace tavrin
