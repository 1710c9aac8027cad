#include "Rtcp/Parsing/RtcpTavrinKeyTypeValueDataWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"

#include <sstream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

size_t RtcpTavrinKeyTypeValueDataWriter::AddToBuffer(const RtcpTavrinKeyTypeValueData& data,
                                                     const memory::Buffer2View<uint8_t*>& view, size_t offset) const {
    if (!data.VerifyValid(nullptr)) {
        std::ostringstream errors;
        data.VerifyValid(&errors);
        TAVRIN_DEBUG_ASSERT(false, "RtcpTavrinKeyTypeValueDataWriter::AddToBuffer with error ["
                                       << errors.str() << "] when writing application-dependent data [" << data << "]");
        return 0;
    }
    size_t position = offset;
    for (const auto& block : data.GetBlocks()) {
        const std::string& key = block.GetKey();
        const uint8_t head[2] = {static_cast<uint8_t>(block.GetValueType()), static_cast<uint8_t>(key.size())};
        memory::Buffer2ViewAccessor::WriteBytes(view, position, head, sizeof(head));
        memory::Buffer2ViewAccessor::WriteBytes(view, position + 2, reinterpret_cast<const uint8_t*>(key.data()),
                                                key.size());
        const uint8_t valueLength = block.GetValueLengthField();
        memory::Buffer2ViewAccessor::WriteBytes(view, position + 2 + key.size(), &valueLength, 1);
        const size_t written =
            valueWriterFactory_->CreateRtcpTavrinValueWriter(static_cast<unsigned char>(block.GetValueType()))
                ->AddToBuffer(*block.GetValue(), view, position + 3 + key.size());
        position += 3 + key.size() + written;
    }
    return position - offset;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
