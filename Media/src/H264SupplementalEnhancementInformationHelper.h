#pragma once

#include "Common/Memory/IBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace media {

// Cuts the RBSP of one H.264 SEI NAL unit (ITU-T H.264 7.3.2.3: sei_message() repeated while
// more_rbsp_data(), then rbsp_trailing_bits()) into its SEI messages.
class H264SupplementalEnhancementInformationHelper final {
public:
    // The SEI messages of the bytes after the NAL unit header, in order, as slices of the buffer
    // (no copy), contiguous from offset 0. A truncated message and the trailing bits are not taken.
    static std::vector<std::shared_ptr<const memory::IBuffer>> SliceRbspBufferIntoSeiMessages(
        const std::shared_ptr<const memory::IBuffer>& buffer);

    // Reads one ff-coded field (payload type or size, 7.3.2.3.1) from *offset: the sum of its bytes,
    // ending after the first byte that is not 0xFF. False when the data ends inside the field.
    static bool TryReadField(const memory::IBuffer& buffer, size_t* offset, uint64_t* value);
};

}  // namespace media
}  // namespace tavrin
