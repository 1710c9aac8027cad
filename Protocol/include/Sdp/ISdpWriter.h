#pragma once

#include "Protocol/Sdp/Sdp.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// Writes a whole description: the session's lines, then each section's, each ended by a line feed.
class ISdpWriter {
public:
    virtual ~ISdpWriter() = default;

    // Appends the text. False when a line cannot be written; *text is then as it was.
    virtual bool TryWrite(const Sdp& sdp, std::string* text) const = 0;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
