#pragma once

#include "Common/System/IPrintable.h"
#include "Media/Video/InsertionInfo.h"
#include "Pipeline/Video/Dimensions.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace video {

// Decides where and how large each foreground frame of a composition is drawn.
class IInsertionInfoStrategy : public system::IPrintable {
public:
    ~IInsertionInfoStrategy() override = default;

    // One entry per frame, in drawing order; geometry in pixels of the background's luma plane.
    virtual std::vector<InsertionInfo> GetInsertionsInfo(
        const pipeline::video::Dimensions& background,
        const std::vector<std::shared_ptr<pipeline::Payload>>& frames) const = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
