#pragma once

#include "Sdk/Room/ChannelOptionsBuilder.h"
#include "Sdk/Room/RoomOptionsBuilder.h"

#include <boost/optional.hpp>

#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

// Builds the SDK's room options; building moves the strings out, so a builder builds once.
class RoomOptionsBuilder : public tavrin::room::RoomOptionsBuilder {
public:
    tavrin::room::RoomOptionsBuilder& WithName(const std::string& name) override;
    tavrin::room::RoomOptionsBuilder& WithAlias(const std::string& alias) override;
    tavrin::room::RoomOptionsBuilder& WithDescription(const std::string& description) override;
    tavrin::room::RoomOptionsBuilder& WithType(const tavrin::room::RoomType& type) override;
    tavrin::room::RoomOptionsBuilder& WithOptions(const std::vector<std::string>& options) override;
    std::shared_ptr<tavrin::room::RoomOptions> BuildRoomOptions() override;

    // The text without the white space the global locale finds at either end.
    static std::string Trim(const std::string& text);

private:
    boost::optional<std::string> name_;
    boost::optional<std::string> alias_;
    boost::optional<std::string> description_;
    boost::optional<tavrin::room::RoomType> type_;
    boost::optional<std::vector<std::string>> options_;
};

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
