#pragma once

#include "Protocol/Rtp/IRtpHeader.h"
#include "Protocol/Rtp/Parsing/RtpHeader.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {

// A parsed fixed header as the SRTP keychain setter reads it.
class ParsedRtpHeader final : public IRtpHeader {
public:
    explicit ParsedRtpHeader(const parsing::RtpHeader& header) : header_(header) {}
    uint16_t GetSequenceNumber() const override { return header_.sequenceNumber; }
    void Print(std::ostream* stream) const override { *stream << header_; }

private:
    const parsing::RtpHeader header_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
