/*
 * Records the drop detail for a buffer shorter than the common header; TryRead calls it just
 * before it returns false.
 */
#include "Rtcp/Parsing/RtcpHeaderReader.h"

#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

void RtcpHeaderReader::WarnTooShort(size_t size) {
    TAVRIN_DROP_DETAIL() << "Size of input buffer [" << size << "] needs to be greater than header length ["
                         << RtcpHeader::kLength << "].";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
