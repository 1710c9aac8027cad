#pragma once

#include "Media/MpegTs/Parsing/Psi/Pmt/ElementaryStreamDescriptor.h"

#include "Common/Memory/IBuffer.h"

#include <cstddef>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {
namespace pmt {

class ElementaryStreamDescriptorReader final {
public:
    // One entry at byte 0; on success *bytesRead becomes 5 (its stream-level descriptors are the
    // caller's to skip).
    static boost::optional<ElementaryStreamDescriptor> TryParse(const std::shared_ptr<const memory::IBuffer>& buffer,
                                                                size_t* bytesRead);
    // The same at byte offset of a buffer whose bytes end at end, without a slice.
    static boost::optional<ElementaryStreamDescriptor> TryParseAt(const memory::IBuffer& buffer, size_t offset,
                                                                  size_t end, size_t* bytesRead);
};

}  // namespace pmt
}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
