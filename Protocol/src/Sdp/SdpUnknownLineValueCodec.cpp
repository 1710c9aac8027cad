/*
 * Passes the text of a line through without looking into it, so reading does not reject any
 * content.
 */
#include "Sdp/SdpUnknownLineValueCodec.h"

#include "Protocol/Sdp/SdpUnknownLineValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

namespace tavrin {
namespace protocol {
namespace sdp {

bool SdpUnknownLineValueCodec::TryRead(SdpLineValueType type, std::string_view value,
                                       std::shared_ptr<ISdpLineValue>* result) const {
    *result = MakeSdpValue<SdpUnknownLineValue>(type, SdpParseUtilities::ToText(value));
    return true;
}

// Fails only for a value of another class, and then before text is touched; otherwise the stored
// text is appended to what text already holds.
bool SdpUnknownLineValueCodec::TryWrite(const ISdpLineValue& value, std::string* text) const {
    const auto* unknown = dynamic_cast<const SdpUnknownLineValue*>(&value);
    if (unknown == nullptr) {
        return false;
    }
    text->append(unknown->GetValue());
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
