#pragma once

#include "Protocol/Rtp/Parsing/RtpHeaderExtension.h"

#include <boost/optional.hpp>

#include <cstdint>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {

// The "ori-seq" number a forwarded payload leaves with, and its header extension as read, every
// element kept, for the rewrite.
struct OriginSequenceNumberInfo {
    uint64_t originSequenceNumber = 0;
    protocol::rtp::parsing::RtpHeaderExtension headerExtension;
};

// The numbers of one forwarded payload: its output sequence number and, when it carries one, its
// output "ori-seq" number.
struct GeneratedSequenceNumbers {
    uint64_t sequenceNumber = 0;
    boost::optional<OriginSequenceNumberInfo> originSequenceNumberInfo;
};

}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
