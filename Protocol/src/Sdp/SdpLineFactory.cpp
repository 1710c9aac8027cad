#include "Protocol/Sdp/SdpLineFactory.h"

#include "Protocol/Sdp/SdpUnknownLineValue.h"

namespace tavrin {
namespace protocol {
namespace sdp {

std::shared_ptr<SdpAttributeLineValue> SdpLineFactory::CreateSdpAttributeLineValue(
    const SdpAttributeLineValueContent& content) const {
    return std::make_shared<SdpAttributeLineValue>(content);
}

std::shared_ptr<ISdpLineValue> SdpLineFactory::CreateSdpUnknownLineValue(SdpLineValueType type,
                                                                         const std::string& text) const {
    return std::make_shared<SdpUnknownLineValue>(type, text);
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
