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

// Turns the latest frames of a composition's sources, in composition order, into one frame. Calls on
// one strategy must not overlap: strategies keep scratch memory between calls.
class IFrameCompositionStrategy : public system::IPrintable {
public:
    ~IFrameCompositionStrategy() override = default;

    virtual std::shared_ptr<pipeline::Payload> GetFrameComposition(
        const std::vector<std::shared_ptr<pipeline::Payload>>& frames) = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
