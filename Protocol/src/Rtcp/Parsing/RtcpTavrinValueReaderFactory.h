#pragma once

#include "Rtcp/Parsing/IRtcpTavrinValueReader.h"

#include <array>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// One reader per value type, made once; types 12 to 255 share the unknown-value reader.
class RtcpTavrinValueReaderFactory {
public:
    RtcpTavrinValueReaderFactory();

    // Never empty; the same object for the same type. A type this system does not know is a
    // throttled warning.
    const std::shared_ptr<const IRtcpTavrinValueReader>& CreateRtcpTavrinValueReader(unsigned char type) const;

private:
    // Index 12 is the unknown-value reader.
    std::array<std::shared_ptr<const IRtcpTavrinValueReader>, 13> readers_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
