#pragma once

#include "Sdk/Room/ChannelOptionsBuilder.h"

#include <boost/optional.hpp>

#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

// Builds the SDK's channel options; building moves the strings out, so a builder builds once.
class ChannelOptionsBuilder : public tavrin::room::ChannelOptionsBuilder {
public:
    tavrin::room::ChannelOptionsBuilder& WithName(const std::string& name) override;
    tavrin::room::ChannelOptionsBuilder& WithAlias(const std::string& alias) override;
    tavrin::room::ChannelOptionsBuilder& WithDescription(const std::string& description) override;
    std::shared_ptr<tavrin::room::ChannelOptions> BuildChannelOptions() override;

private:
    boost::optional<std::string> name_;
    boost::optional<std::string> alias_;
    boost::optional<std::string> description_;
};

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
