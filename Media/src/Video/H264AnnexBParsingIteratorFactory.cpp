#include "Media/Video/H264AnnexBParsingIteratorFactory.h"

#include "Media/Video/H264AnnexBParsingIterator.h"

#include "Common/Memory/PooledBlockSize.h"

namespace tavrin {
namespace media {
namespace video {

std::shared_ptr<H264AnnexBParsingIterator> H264AnnexBParsingIteratorFactory::CreateIterator(
    const memory::Buffer2View<const uint8_t*>& view) const {
    // Pooled: one is made per access unit.
    return std::allocate_shared<H264AnnexBParsingIterator>(memory::PooledSharedAllocator<H264AnnexBParsingIterator>(),
                                                           bufferFactory_, view);
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
