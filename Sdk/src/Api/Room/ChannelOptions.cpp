/*
 * Holds the printing of channel options and their conversion to general room options, through
 * which a channel becomes a room.
 */
#include "Api/Room/ChannelOptions.h"

#include <boost/none.hpp>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {
namespace {

// Absent text shows as "N/A", while present but empty text shows as nothing.
void PrintChannelOptionsField(std::ostream& stream, const boost::optional<std::string>& value) {
    stream << (value ? *value : std::string("N/A"));
}

}  // namespace

// The stream is dereferenced unchecked and must not be null.
void ChannelOptions::Print(std::ostream* stream) const {
    *stream << "ChannelOptions[Name=";
    PrintChannelOptionsField(*stream, name_);
    *stream << ", Alias=";
    PrintChannelOptionsField(*stream, alias_);
    *stream << ", Description=";
    PrintChannelOptionsField(*stream, description_);
    *stream << "]";
}

// Each call makes a new object; the const fields keep the results equal.
std::shared_ptr<RoomOptions> ChannelOptions::ConvertToRoomOptions() const {
    return std::make_shared<RoomOptions>(name_, alias_, description_, tavrin::room::RoomType::Channel, boost::none);
}

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
