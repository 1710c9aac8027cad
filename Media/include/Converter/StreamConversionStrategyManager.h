#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Media/Converter/IStreamConversionStrategyLookup.h"
#include "Media/Converter/StreamConversionStrategyLookupKey.h"

#include <memory>

namespace tavrin {
namespace media {
namespace converter {

// A thread-safe table from a pair of input and output protocol to the strategy that converts between them.
// Each pair maps to one strategy, never replaced or removed.
class StreamConversionStrategyManager final : public IStreamConversionStrategyLookup {
public:
    StreamConversionStrategyManager();

    // Throws when the pair already has a strategy; the first one stays.
    void AddStrategy(const pipeline::MediaProtocol& input, const pipeline::MediaProtocol& output,
                     const std::shared_ptr<IStreamConversionStrategy>& strategy);

    bool TryResolve(const pipeline::MediaProtocol& input, const pipeline::MediaProtocol& output,
                    std::shared_ptr<IStreamConversionStrategy>* strategy) const override;

private:
    container::ThreadsafeLookupTable<StreamConversionStrategyLookupKey, std::shared_ptr<IStreamConversionStrategy>,
                                     StreamConversionStrategyLookupKeyHash>
        strategies_;
};

}  // namespace converter
}  // namespace media
}  // namespace tavrin
