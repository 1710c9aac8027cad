#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtp/Parsing/IRtpHeaderExtensionElementData.h"
#include "Protocol/Sdp/HeaderExtensionElementDataType.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Reads the data of an element of one id from the start of the view; consumes nothing itself.
class IRtpHeaderExtensionElementDataReader {
public:
    virtual ~IRtpHeaderExtensionElementDataReader() = default;

    // length: the data length its header declares.
    virtual bool TryRead(size_t length, const memory::Buffer2View<const uint8_t*>& view,
                         std::shared_ptr<const IRtpHeaderExtensionElementData>* data) const = 0;
    virtual sdp::HeaderExtensionElementId GetHeaderExtensionElementId() const = 0;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
