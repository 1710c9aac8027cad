#include "Rtcp/Parsing/RtcpTavrinStringReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinString.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

bool RtcpTavrinStringReader::TryRead(uint8_t valueLength, const memory::Buffer2View<const uint8_t*>& bytes,
                                     std::shared_ptr<IRtcpTavrinValue>* value) const {
    if (bytes.GetSize() < valueLength) {
        TAVRIN_DROP_DETAIL() << "A key-type-value block's value of type [" << RtcpTavrinValueType::String << "] needs ["
                             << unsigned{valueLength} << "] bytes, but [" << bytes.GetSize() << "] remain";
        return false;
    }
    std::string text(valueLength, '\0');
    memory::Buffer2ViewAccessor::ReadBytes(bytes, reinterpret_cast<uint8_t*>(text.data()), 0, valueLength);
    *value = std::make_shared<RtcpTavrinString>(std::move(text));
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
