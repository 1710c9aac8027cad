#pragma once

#include "Api/Room/RoomOptions.h"

#include "Sdk/Room/ChannelOptions.h"

#include "Common/System/IPrintable.h"

#include <boost/optional.hpp>

#include <memory>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

// What a channel is to be created with; a channel is a room of type Channel.
class ChannelOptions : public tavrin::room::ChannelOptions, public system::IPrintable {
public:
    ChannelOptions(const boost::optional<std::string>& name, const boost::optional<std::string>& alias,
                   const boost::optional<std::string>& description)
        : name_(name), alias_(alias), description_(description) {}

    void Print(std::ostream* stream) const override;
    // The same name, alias and description, type Channel, no option list.
    std::shared_ptr<RoomOptions> ConvertToRoomOptions() const;

private:
    const boost::optional<std::string> name_;
    const boost::optional<std::string> alias_;
    const boost::optional<std::string> description_;
};

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
