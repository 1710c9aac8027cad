#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinKeyTypeValueData.h"
#include "Rtcp/Parsing/RtcpTavrinValueWriterFactory.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Writes the blocks of a TVRN payload, without the padding, at an offset the caller has made room for;
// returns the bytes written, 0 (nothing written) for a payload that fails VerifyValid.
class RtcpTavrinKeyTypeValueDataWriter {
public:
    explicit RtcpTavrinKeyTypeValueDataWriter(std::shared_ptr<const RtcpTavrinValueWriterFactory> valueWriterFactory)
        : valueWriterFactory_(std::move(valueWriterFactory)) {}

    size_t AddToBuffer(const RtcpTavrinKeyTypeValueData& data, const memory::Buffer2View<uint8_t*>& view,
                       size_t offset) const;

private:
    const std::shared_ptr<const RtcpTavrinValueWriterFactory> valueWriterFactory_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
