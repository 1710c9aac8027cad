#include "Media/Video/H264AnnexBParsingIteratorFactory.h"

#include "Media/Video/H264AnnexBParsingIterator.h"

#include "Common/Memory/PooledBlockSize.h"
#include "Common/Memory/ProcessPoolAllocator.h"

namespace tavrin {
namespace media {
namespace video {
namespace {

// The iterator and its reference counts, with room to spare: one is made per access unit.
constexpr size_t kIteratorBlockSize = memory::kPooledSharedBlockSize<H264AnnexBParsingIterator>;

}  // namespace

std::shared_ptr<H264AnnexBParsingIterator> H264AnnexBParsingIteratorFactory::CreateIterator(
    const memory::Buffer2View<const uint8_t*>& view) const {
    return std::allocate_shared<H264AnnexBParsingIterator>(
        memory::ProcessPoolAllocator<H264AnnexBParsingIterator, kIteratorBlockSize>(), bufferFactory_, view);
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
