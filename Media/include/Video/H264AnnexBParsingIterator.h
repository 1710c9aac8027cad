#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"

#include <boost/container/small_vector.hpp>
#include <boost/optional.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace memory {
class BufferFactory;
}  // namespace memory
namespace media {
namespace video {

// The NAL units of an H.264 Annex B byte stream (ITU-T H.264 Annex B), found all at once at
// construction. The units are views over a buffer that shares the input's storage: no NAL unit byte
// is copied, and start codes are left out. A start code is found only with at least five bytes from
// its first byte to the end; bytes before the first start code are dropped.
class H264AnnexBParsingIterator final {
public:
    H264AnnexBParsingIterator(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                              const memory::Buffer2View<const uint8_t*>& view);
    H264AnnexBParsingIterator(const H264AnnexBParsingIterator&) = delete;
    H264AnnexBParsingIterator& operator=(const H264AnnexBParsingIterator&) = delete;

    // The next NAL unit, valid while this iterator lives; nothing once all were handed out.
    boost::optional<memory::Buffer2View<uint8_t*>> GetNext();

private:
    void FindAllNalUnits();
    void FindNalUnits(const uint8_t* bytes, size_t size);
    bool TryRecord(size_t offset, size_t length);

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const memory::Buffer2 bytes_;
    // Room for the units of a usual access unit (delimiter, parameter sets, SEI, slices) inside the
    // iterator, so that finding them allocates nothing.
    static constexpr size_t kInlineNalUnits = 8;
    boost::container::small_vector<memory::Buffer2View<uint8_t*>, kInlineNalUnits> nalUnits_;
    size_t cursor_ = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
