#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndication.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

const std::shared_ptr<const RtcpPictureLossIndication>& RtcpPictureLossIndication::Get() {
    static const auto instance = std::make_shared<const RtcpPictureLossIndication>();
    return instance;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
