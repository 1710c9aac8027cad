/*
 * Logs a sender SSRC read that finds fewer than 4 bytes; the inline TryRead calls it just before
 * it returns false and leaves its output unset.
 */
#include "Rtcp/Parsing/RtcpSenderSsrcReader.h"

#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

void RtcpSenderSsrcReader::WarnTooShort(size_t size) {
    TAVRIN_DROP_DETAIL() << "Unable to read RtcpSenderSsrc because its size [" << 4
                         << "] is bigger than the size of the buffer [" << size << "]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
