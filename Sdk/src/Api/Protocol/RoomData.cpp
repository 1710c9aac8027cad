/*
 * Builds the immutable room value and prints it on one line. The constructor moves its arguments
 * into the fields and checks none of them, so an absent id or alias stays absent until the printer
 * replaces it with "N/A".
 */
#include "Api/Protocol/RoomData.h"

#include "Common/Logging/StreamableCollection.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

RoomData::RoomData(boost::optional<std::string> roomId, boost::optional<std::string> alias, std::string name,
                   std::string description, tavrin::room::RoomType type, std::vector<std::string>&& options,
                   boost::optional<std::string> bridgeId, boost::optional<std::string> pin)
    : roomId_(std::move(roomId)),
      alias_(std::move(alias)),
      name_(std::move(name)),
      description_(std::move(description)),
      type_(type),
      options_(std::move(options)),
      bridgeId_(std::move(bridgeId)),
      pin_(std::move(pin)) {}

namespace {

// Returns a reference, so the fallback has to be a static that outlives the call. Text that is
// present but empty prints as empty, not as "N/A".
const std::string& OrNotAvailable(const boost::optional<std::string>& text) {
    static const std::string kNotAvailable = "N/A";
    return text ? *text : kNotAvailable;
}

}  // namespace

// The PIN is only tested for presence, which still tells a room with a PIN from one without.
std::ostream& operator<<(std::ostream& stream, const RoomData& room) {
    return stream << "RoomData[RoomId=" << OrNotAvailable(room.GetRoomId())
                  << ", Alias=" << OrNotAvailable(room.GetAlias()) << ", Name=" << room.GetName()
                  << ", Description=" << room.GetDescription() << ", Type=" << room.GetType()
                  << ", Options=" << logging::MakeStreamableCollection(room.GetOptions())
                  << ", BridgeId=" << OrNotAvailable(room.GetBridgeId()) << ", PIN=" << (room.GetPin() ? "***" : "N/A")
                  << "]";
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
