#pragma once

#include "Sdk/Room/RoomType.h"

#include <boost/optional.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// One room: an immutable value. A room still to be created has no id.
class RoomData {
public:
    RoomData(boost::optional<std::string> roomId, boost::optional<std::string> alias, std::string name,
             std::string description, tavrin::room::RoomType type, std::vector<std::string>&& options,
             boost::optional<std::string> bridgeId, boost::optional<std::string> pin);

    const boost::optional<std::string>& GetRoomId() const { return roomId_; }
    const boost::optional<std::string>& GetAlias() const { return alias_; }
    const std::string& GetName() const { return name_; }
    const std::string& GetDescription() const { return description_; }
    tavrin::room::RoomType GetType() const { return type_; }
    const std::vector<std::string>& GetOptions() const { return options_; }
    const boost::optional<std::string>& GetBridgeId() const { return bridgeId_; }
    const boost::optional<std::string>& GetPin() const { return pin_; }

private:
    boost::optional<std::string> roomId_;
    boost::optional<std::string> alias_;
    std::string name_;
    std::string description_;
    tavrin::room::RoomType type_;
    std::vector<std::string> options_;
    boost::optional<std::string> bridgeId_;
    boost::optional<std::string> pin_;
};

// The PIN is shown as "***", never in clear.
std::ostream& operator<<(std::ostream& stream, const RoomData& room);

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
