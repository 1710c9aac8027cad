#include "Rtcp/Parsing/RtcpTavrinBoolReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinBool.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

bool RtcpTavrinBoolReader::TryRead(uint8_t, const memory::Buffer2View<const uint8_t*>& bytes,
                                   std::shared_ptr<IRtcpTavrinValue>* value) const {
    if (bytes.GetSize() < 1) {
        TAVRIN_DROP_DETAIL() << "A key-type-value block's value of type [" << RtcpTavrinValueType::Bool << "] needs ["
                             << 1 << "] bytes, but [" << bytes.GetSize() << "] remain";
        return false;
    }
    uint8_t byte = 0;
    memory::Buffer2ViewAccessor::ReadBytes(bytes, &byte, 0, 1);
    if (byte > 1) {
        TAVRIN_DROP_DETAIL() << "A key-type-value block carrying a bool type, must contain a value of 0 (false) or 1 "
                                "(true).  This key-type-value block contains ["
                             << unsigned{byte} << "].";
        return false;
    }
    *value = std::make_shared<RtcpTavrinBool>(byte == 1);
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
