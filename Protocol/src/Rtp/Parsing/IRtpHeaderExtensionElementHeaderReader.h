#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtp/Parsing/IRtpHeaderExtensionElementHeader.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Reads an element header from the start of the view; consumes nothing itself.
class IRtpHeaderExtensionElementHeaderReader {
public:
    virtual ~IRtpHeaderExtensionElementHeaderReader() = default;

    virtual bool TryRead(const memory::Buffer2View<const uint8_t*>& view,
                         std::shared_ptr<const IRtpHeaderExtensionElementHeader>* header) const = 0;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
