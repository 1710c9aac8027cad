#pragma once

#include "Api/Express/KovraExpressOptions.h"
#include "Sdk/Express/RoomExpressOptionsBuilder.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Shares the session Express options it is given; serves one build.
class RoomExpressOptionsBuilder final : public tavrin::express::RoomExpressOptionsBuilder {
public:
    RoomExpressOptionsBuilder& WithKovraExpressOptions(
        const std::shared_ptr<const tavrin::express::KovraExpressOptions>& options) override;
    std::shared_ptr<const tavrin::express::RoomExpressOptions> BuildRoomExpressOptions() override;

private:
    boost::optional<std::shared_ptr<const KovraExpressOptions>> kovraExpressOptions_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
