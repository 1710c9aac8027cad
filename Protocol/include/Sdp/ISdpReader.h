#pragma once

#include "Protocol/Sdp/Sdp.h"

#include <memory>
#include <string_view>

namespace tavrin {
namespace protocol {
namespace sdp {

// Reads a whole description; lines end in a line feed or a carriage return and a line feed.
class ISdpReader {
public:
    virtual ~ISdpReader() = default;

    // False, and *sdp untouched, when a line cannot be read or the description cannot be built.
    virtual bool TryRead(std::string_view text, std::shared_ptr<Sdp>* sdp) const = 0;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
