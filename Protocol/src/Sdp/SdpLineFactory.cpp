#include "Protocol/Sdp/SdpLineFactory.h"

#include "Protocol/Sdp/SdpUnknownLineValue.h"
#include "Sdp/SdpValueArena.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace sdp {

std::shared_ptr<SdpAttributeLineValue> SdpLineFactory::CreateSdpAttributeLineValue(
    const SdpAttributeLineValueContent& content) const {
    return MakeSdpValue<SdpAttributeLineValue>(content);
}

std::shared_ptr<SdpAttributeLineValue> SdpLineFactory::CreateSdpAttributeLineValue(
    SdpAttributeLineValueContent&& content) const {
    return MakeSdpValue<SdpAttributeLineValue>(std::move(content));
}

std::shared_ptr<ISdpLineValue> SdpLineFactory::CreateSdpUnknownLineValue(SdpLineValueType type,
                                                                         const std::string& text) const {
    return MakeSdpValue<SdpUnknownLineValue>(type, text);
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
