#pragma once

#include "Media/MpegTs/Parsing/Psi/Pat/TableElement.h"

#include "Common/Memory/IBuffer.h"

#include <cstddef>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {
namespace pat {

class TableElementReader final {
public:
    static constexpr size_t kSize = 4;

    // One entry at byte 0; on success *bytesRead becomes 4.
    static boost::optional<TableElement> TryParse(const std::shared_ptr<const memory::IBuffer>& buffer,
                                                  size_t* bytesRead);
    // The same at byte offset of a buffer whose bytes end at end, without a slice.
    static boost::optional<TableElement> TryParseAt(const memory::IBuffer& buffer, size_t offset, size_t end,
                                                    size_t* bytesRead);
};

}  // namespace pat
}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
