#pragma once

#include <cstdint>
#include <vector>

#include <srtp2/srtp.h>

namespace tavrin {
namespace protocol {
namespace test {

// One libsrtp2 stream (AES-128 counter mode with HMAC-SHA1, 80- or 32-bit RTP tags) for one SSRC:
// the independent peer of the SRTP tests.
class LibsrtpSession {
public:
    enum class Direction { Outbound, Inbound };

    // keyAndSalt: 16 bytes of master key, 14 of master salt. The ROC, when not 0, is set on the stream.
    LibsrtpSession(bool shortTag, const std::vector<uint8_t>& keyAndSalt, Direction direction, uint32_t ssrc,
                   uint32_t rolloverCount = 0);
    ~LibsrtpSession();
    LibsrtpSession(const LibsrtpSession&) = delete;
    LibsrtpSession& operator=(const LibsrtpSession&) = delete;

    // RTP to SRTP in place; throws when libsrtp refuses.
    std::vector<uint8_t> Protect(const std::vector<uint8_t>& rtp);
    // SRTP to RTP in place; libsrtp's status (srtp_err_status_ok when taken).
    srtp_err_status_t Unprotect(std::vector<uint8_t>* packet);

    // RTCP to SRTCP (E = 1, the session's next index, 80-bit tag); throws when libsrtp refuses.
    std::vector<uint8_t> ProtectRtcp(const std::vector<uint8_t>& rtcp);
    // SRTCP to RTCP in place; libsrtp's status.
    srtp_err_status_t UnprotectRtcp(std::vector<uint8_t>* packet);
    uint32_t GetRolloverCount() const;

private:
    srtp_t session_ = nullptr;
    uint32_t ssrc_;
};

}  // namespace test
}  // namespace protocol
}  // namespace tavrin
