#pragma once

#include "Rtcp/Parsing/IRtcpTavrinValueWriter.h"

#include <array>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// One writer per value type, made once; types 12 to 255 share the unknown-value writer.
class RtcpTavrinValueWriterFactory {
public:
    RtcpTavrinValueWriterFactory();

    // Never empty; the same object for the same type. A type this system does not know is a
    // throttled warning.
    const std::shared_ptr<const IRtcpTavrinValueWriter>& CreateRtcpTavrinValueWriter(unsigned char type) const;

private:
    // Index 12 is the unknown-value writer.
    std::array<std::shared_ptr<const IRtcpTavrinValueWriter>, 13> writers_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
