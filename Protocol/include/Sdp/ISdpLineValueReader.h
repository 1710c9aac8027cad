#pragma once

#include "Protocol/Sdp/ISdpLineValue.h"
#include "Protocol/Sdp/SdpLineValueType.h"

#include <memory>
#include <string_view>

namespace tavrin {
namespace protocol {
namespace sdp {

// Reads the text of a line after its letter and "=", without the line end. Never throws on bad
// text: false, and *result left as it was.
class ISdpLineValueReader {
public:
    virtual ~ISdpLineValueReader() = default;

    virtual bool TryRead(SdpLineValueType type, std::string_view value,
                         std::shared_ptr<ISdpLineValue>* result) const = 0;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
