#include "Media/DVR/HLS/HlsSharedUri.h"

#include <algorithm>
#include <cstring>

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {
namespace {

// References a writer takes from its buffer's count at a time: a playlist's entries then cost a few
// atomic additions, not one each.
constexpr size_t kHlsSharedUriReferenceBatch = 1024;

}  // namespace

HlsSharedUri::Writer::Writer(size_t capacity)
    : buffer_(new Buffer{{1}, std::unique_ptr<char[]>(capacity == 0 ? nullptr : new char[capacity]), 0, capacity}) {}

void HlsSharedUri::Writer::Grow(size_t capacity) {
    // Grown by half at least; the URIs given out so far keep their offsets.
    Buffer& buffer = *buffer_;
    capacity = std::max(capacity, buffer.capacity + buffer.capacity / 2);
    std::unique_ptr<char[]> characters(new char[capacity]);
    if (buffer.size != 0) {
        std::memcpy(characters.get(), buffer.characters.get(), buffer.size);
    }
    buffer.characters = std::move(characters);
    buffer.capacity = capacity;
}

void HlsSharedUri::Writer::TakeReferences() {
    buffer_->references.fetch_add(kHlsSharedUriReferenceBatch, std::memory_order_relaxed);
    spareReferences_ = kHlsSharedUriReferenceBatch;
}

HlsSharedUri::HlsSharedUri(const system::Uri& uri) {
    Writer writer(uri.GetText().size());
    *this = writer.Append({uri.GetText()});
}

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
