#pragma once

#include "Common/System/IPrintable.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtp {

// What SRTP reads of a parsed RTP header: the sequence number, and its printed form for logs.
class IRtpHeader : public system::IPrintable {
public:
    virtual uint16_t GetSequenceNumber() const = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
