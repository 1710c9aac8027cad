#include "Media/Video/H264AnnexBParsingIterator.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"

#include <cstring>

namespace tavrin {
namespace media {
namespace video {
namespace {

// A start code is looked for only where at least this many bytes remain.
constexpr size_t kMinimumRemaining = 5;

}  // namespace

H264AnnexBParsingIterator::H264AnnexBParsingIterator(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                                     const memory::Buffer2View<const uint8_t*>& view)
    : bufferFactory_(bufferFactory), bytes_(view) {
    FindAllNalUnits();
}

boost::optional<memory::Buffer2View<uint8_t*>> H264AnnexBParsingIterator::GetNext() {
    if (cursor_ >= nalUnits_.size()) {
        return boost::none;
    }
    return nalUnits_[cursor_++];
}

void H264AnnexBParsingIterator::FindAllNalUnits() {
    // Offsets found in the contiguous run are offsets into bytes_, which has the same length.
    memory::Buffer2ViewAccessor::VisitContiguous(
        bufferFactory_, memory::Buffer2View<const uint8_t*>(bytes_),
        [this](const uint8_t* bytes, size_t size) { FindNalUnits(bytes, size); });
}

void H264AnnexBParsingIterator::FindNalUnits(const uint8_t* b, size_t n) {
    if (b == nullptr || n < kMinimumRemaining) {
        return;
    }
    // The last place a start code may begin; its 1 is at most three bytes further.
    const size_t last = n - kMinimumRemaining;
    bool first = true;
    size_t start = 0;
    size_t p = 0;
    for (;;) {
        // The first start code at p or after: the 1 that ends it is found with memchr, then the zeros
        // before it are checked, a four-byte code winning over the three-byte code inside it.
        size_t code = 0;
        size_t codeLength = 0;
        for (size_t q = p + 2; q <= last + 3;) {
            const auto* one = static_cast<const uint8_t*>(std::memchr(b + q, 1, last + 4 - q));
            if (one == nullptr) {
                break;
            }
            q = static_cast<size_t>(one - b);
            if (b[q - 1] == 0 && b[q - 2] == 0) {
                if (q >= p + 3 && b[q - 3] == 0) {
                    code = q - 3;
                    codeLength = 4;
                    break;
                }
                if (q - 2 <= last) {
                    code = q - 2;
                    codeLength = 3;
                    break;
                }
            }
            ++q;
        }
        if (codeLength == 0) {
            break;
        }
        if (!first && !TryRecord(start, code - start)) {
            return;
        }
        start = code + codeLength;
        first = false;
        if (start + kMinimumRemaining > n) {
            break;
        }
        p = start;
    }
    if (!first) {
        TryRecord(start, n - start);
    }
}

bool H264AnnexBParsingIterator::TryRecord(size_t offset, size_t length) {
    const size_t end = offset + length;
    if (end > bytes_.GetTotalSize()) {
        TAVRIN_DEBUG_ASSERT(false, "The total length of a sliced buffer ["
                                       << end << "] cannot be greater than the buffer size [" << bytes_.GetTotalSize()
                                       << "]");
        return false;
    }
    nalUnits_.emplace_back(bytes_, offset, length);
    return true;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
