#include "Sdp/SdpXMasterSlaveAttributeValueCodec.h"

#include "Protocol/Sdp/SdpXMasterSlaveAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

namespace tavrin {
namespace protocol {
namespace sdp {

bool SdpXMasterSlaveAttributeValueCodec::TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                                                 std::shared_ptr<ISdpAttributeValue>* result) const {
    std::string_view rest = value;
    const std::string_view fields[] = {SdpParseUtilities::NextField(&rest, ' '),
                                       SdpParseUtilities::NextField(&rest, ' '), rest};
    const char* names[] = {"peerConnectionId", "publishingSsrc", "subscribingSsrc"};
    uint64_t numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (!SdpParseUtilities::TryParseUnsigned(fields[i], &numbers[i])) {
            TAVRIN_SDP_PARSE_REPORT() << "Unable to convert [" << names[i] << "] field string [" << fields[i]
                                      << "] to [std::size_t]";
            return false;
        }
    }
    *result = MakeSdpValue<SdpXMasterSlaveAttributeValue>(numbers[0], numbers[1], numbers[2]);
    return true;
}

bool SdpXMasterSlaveAttributeValueCodec::TryWrite(const ISdpAttributeValue& value, std::string* text) const {
    const auto* masterSlave = dynamic_cast<const SdpXMasterSlaveAttributeValue*>(&value);
    if (masterSlave == nullptr) {
        return false;
    }
    SdpParseUtilities::AppendUnsigned(masterSlave->GetPeerConnectionId(), text);
    text->push_back(' ');
    SdpParseUtilities::AppendUnsigned(masterSlave->GetPublishingSsrc(), text);
    text->push_back(' ');
    SdpParseUtilities::AppendUnsigned(masterSlave->GetSubscribingSsrc(), text);
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
