#pragma once

#include "Api/Express/RoomExpressOptions.h"
#include "Sdk/Express/ChannelExpressOptionsBuilder.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Shares the Room Express options it is given; serves one build.
class ChannelExpressOptionsBuilder final : public tavrin::express::ChannelExpressOptionsBuilder {
public:
    ChannelExpressOptionsBuilder& WithRoomExpressOptions(
        const std::shared_ptr<const tavrin::express::RoomExpressOptions>& options) override;
    std::shared_ptr<const tavrin::express::ChannelExpressOptions> BuildChannelExpressOptions() override;

private:
    boost::optional<std::shared_ptr<const RoomExpressOptions>> roomExpressOptions_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
