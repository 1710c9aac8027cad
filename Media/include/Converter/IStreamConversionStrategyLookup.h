#pragma once

namespace tavrin {
namespace media {
namespace converter {

// Finds the strategy that converts a stream from one media protocol to another.
class IStreamConversionStrategyLookup {
public:
    virtual ~IStreamConversionStrategyLookup() = default;
};

}  // namespace converter
}  // namespace media
}  // namespace tavrin
