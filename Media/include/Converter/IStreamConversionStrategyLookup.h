#pragma once

#include "Pipeline/MediaProtocol.h"

#include <memory>

namespace tavrin {
namespace media {
namespace converter {

class IStreamConversionStrategy;

// Finds the strategy that converts a stream from one media protocol to another.
class IStreamConversionStrategyLookup {
public:
    virtual ~IStreamConversionStrategyLookup() = default;

    // False, with *strategy untouched, when no strategy converts input to output.
    virtual bool TryResolve(const pipeline::MediaProtocol& input, const pipeline::MediaProtocol& output,
                            std::shared_ptr<IStreamConversionStrategy>* strategy) const = 0;
};

}  // namespace converter
}  // namespace media
}  // namespace tavrin
