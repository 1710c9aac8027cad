#pragma once

#include "Media/MpegTs/Parsing/Pes/PresentationTimestamp.h"

#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace pes {

// Reads a 5-byte PTS at byte 0; *position becomes 5. The prefix is kept as read and not tested.
class PresentationTimestampReader final {
public:
    static boost::optional<PresentationTimestamp> TryParse(const std::shared_ptr<const memory::IBuffer>& buffer,
                                                           size_t* position);
    // The same from byte offset of buffer, for readers that hold the PES header's buffer and take no slice.
    static boost::optional<PresentationTimestamp> TryParseAt(const memory::IBuffer& buffer, size_t offset,
                                                             size_t* position);
    // The same from the size bytes at bytes.
    static boost::optional<PresentationTimestamp> TryParseFrom(const uint8_t* bytes, size_t size, size_t* position);

    // Whether the part's marker bit is 1; logs when it is not.
    template <typename Part>
    static bool IsValidDelimiterBit(const Part& part) {
        const int bit = part.GetDelimiterBit();
        if (bit != 1) {
            LogWrongDelimiterBit(bit);
        }
        return bit == 1;
    }

private:
    static void LogWrongDelimiterBit(int bit);
};

}  // namespace pes
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
