#include "Api/Room/ChannelOptionsBuilder.h"

#include "Api/Room/ChannelOptions.h"
#include "Api/Room/RoomOptionsBuilder.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {
namespace {

boost::optional<std::string> TakeChannelOptionsField(boost::optional<std::string>& field) {
    if (!field) {
        return boost::none;
    }
    boost::optional<std::string> taken(std::move(*field));
    field->clear();
    return taken;
}

}  // namespace

tavrin::room::ChannelOptionsBuilder& ChannelOptionsBuilder::WithName(const std::string& name) {
    name_ = name;
    return *this;
}

tavrin::room::ChannelOptionsBuilder& ChannelOptionsBuilder::WithAlias(const std::string& alias) {
    alias_ = RoomOptionsBuilder::Trim(alias);
    return *this;
}

tavrin::room::ChannelOptionsBuilder& ChannelOptionsBuilder::WithDescription(const std::string& description) {
    description_ = description;
    return *this;
}

std::shared_ptr<tavrin::room::ChannelOptions> ChannelOptionsBuilder::BuildChannelOptions() {
    const auto name = TakeChannelOptionsField(name_);
    const auto alias = TakeChannelOptionsField(alias_);
    const auto description = TakeChannelOptionsField(description_);
    return std::make_shared<ChannelOptions>(name, alias, description);
}

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
