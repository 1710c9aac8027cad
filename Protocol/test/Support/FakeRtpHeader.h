/*
 * Gives a test an RTP header that carries only a 16-bit sequence number, set at construction and
 * returned unchanged, so numbers past 65535 must be wrapped by the caller.
 */
#pragma once

#include "Protocol/Rtp/IRtpHeader.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace test {

class FakeRtpHeader : public rtp::IRtpHeader {
public:
    explicit FakeRtpHeader(uint16_t sequenceNumber) : sequenceNumber_(sequenceNumber) {}

    uint16_t GetSequenceNumber() const override { return sequenceNumber_; }
    void Print(std::ostream* stream) const override {
        *stream << "RtpHeader[SequenceNumber=" << sequenceNumber_ << "]";
    }

private:
    uint16_t sequenceNumber_;
};

}  // namespace test
}  // namespace protocol
}  // namespace tavrin
