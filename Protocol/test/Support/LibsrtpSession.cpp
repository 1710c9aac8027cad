/*
 * Wraps a libsrtp session so that tests can protect and unprotect packets held in vectors. The
 * constructor initialises the library, fills a policy for one SSRC and creates the session, which
 * the destructor frees. Protecting works on an enlarged copy and throws on failure, while
 * unprotecting changes the caller's vector and returns the status, so a test can check for an
 * expected refusal.
 */
#include "ProtocolTest/LibsrtpSession.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace tavrin {
namespace protocol {
namespace test {
namespace {

void EnsureLibraryInitialized() {
    // Initialised once per process. A failed status is kept, so later constructions throw as well.
    static const srtp_err_status_t status = srtp_init();
    if (status != srtp_err_status_ok) {
        throw std::runtime_error("srtp_init failed [" + std::to_string(status) + "]");
    }
}

}  // namespace

LibsrtpSession::LibsrtpSession(bool shortTag, const std::vector<uint8_t>& keyAndSalt, Direction direction,
                               uint32_t ssrc, uint32_t rolloverCount)
    : ssrc_(ssrc) {
    EnsureLibraryInitialized();
    srtp_policy_t policy;
    std::memset(&policy, 0, sizeof(policy));
    if (shortTag) {
        srtp_crypto_policy_set_aes_cm_128_hmac_sha1_32(&policy.rtp);
    } else {
        srtp_crypto_policy_set_aes_cm_128_hmac_sha1_80(&policy.rtp);
    }
    // RTCP keeps the 80-bit tag even when RTP uses the 32-bit one, as the DTLS-SRTP profiles
    // require.
    srtp_crypto_policy_set_aes_cm_128_hmac_sha1_80(&policy.rtcp);
    policy.ssrc.type = ssrc_specific;
    policy.ssrc.value = ssrc;
    // The policy takes a non-const pointer without a length, so this copy must hold all 30 bytes
    // and outlive srtp_create.
    std::vector<uint8_t> key = keyAndSalt;
    policy.key = key.data();
    // For RTP, once packet 1000 is accepted, an unseen 873 still passes but 872 is refused as too
    // old.
    policy.window_size = 128;
    // Lets an outbound session protect the same sequence number twice, which libsrtp otherwise
    // refuses as a replay.
    policy.allow_repeat_tx = direction == Direction::Outbound ? 1 : 0;
    const srtp_err_status_t created = srtp_create(&session_, &policy);
    if (created != srtp_err_status_ok) {
        throw std::runtime_error("srtp_create failed [" + std::to_string(created) + "]");
    }
    // A new stream already starts at 0. With count 1, sequence number 5 has packet index 65541.
    if (rolloverCount != 0 && srtp_set_stream_roc(session_, ssrc, rolloverCount) != srtp_err_status_ok) {
        throw std::runtime_error("srtp_set_stream_roc failed");
    }
}

LibsrtpSession::~LibsrtpSession() {
    srtp_dealloc(session_);
}

std::vector<uint8_t> LibsrtpSession::Protect(const std::vector<uint8_t>& rtp) {
    std::vector<uint8_t> packet(rtp);
    // libsrtp appends the tag in place, so it needs spare room; the final resize trims it. A
    // 100-byte packet becomes 110 bytes, or 104 with the short tag.
    packet.resize(rtp.size() + SRTP_MAX_TRAILER_LEN);
    int length = static_cast<int>(rtp.size());
    const srtp_err_status_t status = srtp_protect(session_, packet.data(), &length);
    if (status != srtp_err_status_ok) {
        throw std::runtime_error("srtp_protect failed [" + std::to_string(status) + "]");
    }
    packet.resize(static_cast<size_t>(length));
    return packet;
}

srtp_err_status_t LibsrtpSession::Unprotect(std::vector<uint8_t>* packet) {
    int length = static_cast<int>(packet->size());
    const srtp_err_status_t status = srtp_unprotect(session_, packet->data(), &length);
    // The vector shrinks only on success; after a refusal it keeps its size.
    if (status == srtp_err_status_ok) {
        packet->resize(static_cast<size_t>(length));
    }
    return status;
}

std::vector<uint8_t> LibsrtpSession::ProtectRtcp(const std::vector<uint8_t>& rtcp) {
    std::vector<uint8_t> packet(rtcp);
    // The extra 4 bytes hold the E flag and SRTCP index: 80 bytes become 94 with the 10-byte tag.
    packet.resize(rtcp.size() + SRTP_MAX_TRAILER_LEN + 4);
    int length = static_cast<int>(rtcp.size());
    const srtp_err_status_t status = srtp_protect_rtcp(session_, packet.data(), &length);
    if (status != srtp_err_status_ok) {
        throw std::runtime_error("srtp_protect_rtcp failed [" + std::to_string(status) + "]");
    }
    packet.resize(static_cast<size_t>(length));
    return packet;
}

srtp_err_status_t LibsrtpSession::UnprotectRtcp(std::vector<uint8_t>* packet) {
    int length = static_cast<int>(packet->size());
    const srtp_err_status_t status = srtp_unprotect_rtcp(session_, packet->data(), &length);
    if (status == srtp_err_status_ok) {
        packet->resize(static_cast<size_t>(length));
    }
    return status;
}

uint32_t LibsrtpSession::GetRolloverCount() const {
    uint32_t rolloverCount = 0;
    srtp_get_stream_roc(session_, ssrc_, &rolloverCount);
    return rolloverCount;
}

}  // namespace test
}  // namespace protocol
}  // namespace tavrin
