#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtp/Parsing/IRtpHeaderExtensionElementHeader.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Writes an element header at the start of the view; returns the bytes written, 0 on failure.
class IRtpHeaderExtensionElementHeaderWriter {
public:
    virtual ~IRtpHeaderExtensionElementHeaderWriter() = default;

    virtual uint16_t AddToBuffer(const std::shared_ptr<const IRtpHeaderExtensionElementHeader>& header,
                                 const memory::Buffer2View<uint8_t*>& view) const = 0;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
