#pragma once

#include "Protocol/Sdp/ISdpLineValue.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// Appends the text of a line after its letter and "=". False when the value cannot be written.
class ISdpLineValueWriter {
public:
    virtual ~ISdpLineValueWriter() = default;

    virtual bool TryWrite(const ISdpLineValue& value, std::string* text) const = 0;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
