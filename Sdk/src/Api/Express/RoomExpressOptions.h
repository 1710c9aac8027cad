#pragma once

#include "Api/Express/KovraExpressOptions.h"
#include "Sdk/Express/RoomExpressOptions.h"

#include "Common/System/IPrintable.h"

#include <memory>
#include <ostream>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Immutable; never without session Express options.
class RoomExpressOptions final : public tavrin::express::RoomExpressOptions, public system::IPrintable {
public:
    // Throws TavrinException for an empty pointer.
    explicit RoomExpressOptions(std::shared_ptr<const KovraExpressOptions> kovraExpressOptions);

    void Print(std::ostream* stream) const override;

    const std::shared_ptr<const KovraExpressOptions>& GetKovraExpressOptions() const { return kovraExpressOptions_; }

private:
    const std::shared_ptr<const KovraExpressOptions> kovraExpressOptions_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
