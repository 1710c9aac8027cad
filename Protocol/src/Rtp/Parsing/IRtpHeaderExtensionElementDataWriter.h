#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtp/Parsing/IRtpHeaderExtensionElementData.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Writes element data at the start of the view; returns the bytes written, 0 on failure.
class IRtpHeaderExtensionElementDataWriter {
public:
    virtual ~IRtpHeaderExtensionElementDataWriter() = default;

    virtual uint16_t AddToBuffer(const std::shared_ptr<const IRtpHeaderExtensionElementData>& data,
                                 const memory::Buffer2View<uint8_t*>& view) const = 0;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
