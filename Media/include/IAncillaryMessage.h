#pragma once

#include "Common/System/IPrintable.h"

#include <memory>
#include <string>

namespace tavrin {
namespace memory {
class Base64FormatBuffer;
}  // namespace memory
namespace media {

// One immutable piece of ancillary data (an SEI message, an ID3 tag, an SCTE-35 marker) and the text
// block in which the ancillary-data pipe writes it. Readable from any thread.
class IAncillaryMessage : public system::IPrintable {
public:
    ~IAncillaryMessage() override = default;

    virtual std::string GetIdLine() const = 0;
    // The id line, the Base64 length and the Base64 text, each on a line of its own, then an empty
    // line. Encodes into the caller's buffer, which must not be used concurrently.
    virtual std::string GetFormattedAncillaryPipeMessage(
        const std::shared_ptr<memory::Base64FormatBuffer>* formatBuffer) const = 0;
};

}  // namespace media
}  // namespace tavrin
