#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Media/IIntensityDetectionStrategy.h"

#include <memory>

namespace tavrin {
namespace memory {
class BufferFactory;
}  // namespace memory
namespace media {

// Hands out the factories of intensity detection strategies; each one it hands out is a new factory.
class IntensityDetectionStrategyFactory final {
public:
    using StrategyFactory = generic::IFactory<const IIntensityDetectionStrategy, meta::TypeList<>>;

    explicit IntensityDetectionStrategyFactory(const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
        : bufferFactory_(bufferFactory) {}

    // A new factory of audio intensity detection strategies over this object's buffer factory.
    std::shared_ptr<const StrategyFactory> CreateAudioIntensityDetectionStrategyFactory() const;

    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace media
}  // namespace tavrin
