#pragma once

#include "Protocol/Rtp/Parsing/IRtpHeaderExtensionElementData.h"
#include "Protocol/Rtp/Parsing/IRtpHeaderExtensionElementHeader.h"

#include <memory>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// One element as header and data objects, for the element readers and writers; copies share both.
// The block reader keeps its elements as allocation-free records (RtpHeaderExtensionElement).
struct TypedRtpHeaderExtensionElement {
    std::shared_ptr<const IRtpHeaderExtensionElementHeader> header;
    std::shared_ptr<const IRtpHeaderExtensionElementData> data;
};

inline std::ostream& operator<<(std::ostream& stream, const TypedRtpHeaderExtensionElement& element) {
    stream << "RtpHeaderExtensionElement[";
    if (element.header != nullptr) {
        stream << *element.header;
    }
    stream << ", ";
    if (element.data != nullptr) {
        stream << *element.data;
    }
    return stream << "]";
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
