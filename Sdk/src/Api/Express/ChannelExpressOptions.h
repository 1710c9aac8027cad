#pragma once

#include "Api/Express/RoomExpressOptions.h"
#include "Sdk/Express/ChannelExpressOptions.h"

#include "Common/System/IPrintable.h"

#include <memory>
#include <ostream>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Immutable; never without Room Express options.
class ChannelExpressOptions final : public tavrin::express::ChannelExpressOptions, public system::IPrintable {
public:
    // Throws TavrinException for an empty pointer.
    explicit ChannelExpressOptions(std::shared_ptr<const RoomExpressOptions> roomExpressOptions);

    void Print(std::ostream* stream) const override;

    const std::shared_ptr<const RoomExpressOptions>& GetRoomExpressOptions() const { return roomExpressOptions_; }

private:
    const std::shared_ptr<const RoomExpressOptions> roomExpressOptions_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
