#pragma once

#include "Common/System/IPrintable.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace media {
namespace video {

// Splits a composition's frames into the one drawn under all others and those drawn over it.
class IGetForegroundBackgroundFramesStrategy : public system::IPrintable {
public:
    ~IGetForegroundBackgroundFramesStrategy() override = default;

    virtual std::shared_ptr<pipeline::Payload> GetBackgroundFrame(
        const std::vector<std::shared_ptr<pipeline::Payload>>& frames) const = 0;
    // Only called after GetBackgroundFrame succeeded for the same frames.
    virtual std::vector<std::shared_ptr<pipeline::Payload>> GetForegroundFrames(
        const std::vector<std::shared_ptr<pipeline::Payload>>& frames) const = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
