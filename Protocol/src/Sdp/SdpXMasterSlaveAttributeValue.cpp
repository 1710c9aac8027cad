#include "Protocol/Sdp/SdpXMasterSlaveAttributeValue.h"

#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

void SdpXMasterSlaveAttributeValue::Print(std::ostream* stream) const {
    *stream << "SdpXMasterSlaveAttributeValue[PeerConnectionId=" << peerConnectionId_
            << ", PublishingSsrc=" << publishingSsrc_ << ", SubscribingSsrc=" << subscribingSsrc_ << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
