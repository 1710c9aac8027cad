#pragma once

#include "Media/CompositeSourceDeviceEnumerator.h"

#include <memory>

namespace tavrin {
namespace media {

// Collects at most one enumerator per source type for a composite enumerator. Used by one thread.
class CompositeSourceDeviceEnumeratorBuilder final {
public:
    explicit CompositeSourceDeviceEnumeratorBuilder(
        const std::shared_ptr<const IDeviceIdCompositionStrategy>& deviceIdCompositionStrategy)
        : deviceIdCompositionStrategy_(deviceIdCompositionStrategy) {}

    // Throws when the source type already has one; the first stays.
    CompositeSourceDeviceEnumeratorBuilder& WithEnumeratorForType(
        const MediaSourceType& sourceType, const std::shared_ptr<const ISourceDeviceEnumerator>& enumerator);

    // Hands the enumerators over: the builder is left empty.
    std::shared_ptr<CompositeSourceDeviceEnumerator> BuildEnumerator();

private:
    const std::shared_ptr<const IDeviceIdCompositionStrategy> deviceIdCompositionStrategy_;
    CompositeSourceDeviceEnumerator::Enumerators enumerators_;
};

}  // namespace media
}  // namespace tavrin
