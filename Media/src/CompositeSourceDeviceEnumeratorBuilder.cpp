/*
 * Collects one enumerator per source type and hands them all to a composite enumerator.
 */
#include "Media/CompositeSourceDeviceEnumeratorBuilder.h"

#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace media {

CompositeSourceDeviceEnumeratorBuilder& CompositeSourceDeviceEnumeratorBuilder::WithEnumeratorForType(
    const MediaSourceType& sourceType, const std::shared_ptr<const ISourceDeviceEnumerator>& enumerator) {
    // emplace leaves an existing entry in place and reports false, which the check below turns
    // into a failure.
    const bool added = enumerators_.emplace(sourceType, enumerator).second;
    TAVRIN_CHECK(added, "Attempted to specify several enumerators for source type [" << sourceType << "]");
    return *this;
}

std::shared_ptr<CompositeSourceDeviceEnumerator> CompositeSourceDeviceEnumeratorBuilder::BuildEnumerator() {
    auto enumerators = std::move(enumerators_);
    // A moved-from container has an unspecified content, so clearing it gives the next build an
    // empty start.
    enumerators_.clear();
    return std::make_shared<CompositeSourceDeviceEnumerator>(deviceIdCompositionStrategy_, std::move(enumerators));
}

}  // namespace media
}  // namespace tavrin
