#include "Api/Room/RoomOptions.h"

#include "Common/Logging/StreamableCollection.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace room {
namespace {

template <typename T>
void PrintRoomOptionsField(std::ostream& stream, const boost::optional<T>& value) {
    if (value) {
        stream << *value;
    } else {
        stream << "N/A";
    }
}

}  // namespace

void RoomOptions::Print(std::ostream* stream) const {
    *stream << "RoomOptions[Name=";
    PrintRoomOptionsField(*stream, name_);
    *stream << ", Alias=";
    PrintRoomOptionsField(*stream, alias_);
    *stream << ", Description=";
    PrintRoomOptionsField(*stream, description_);
    *stream << ", RoomType=";
    PrintRoomOptionsField(*stream, type_);
    *stream << ", Options=";
    if (options_) {
        *stream << logging::MakeStreamableCollection(*options_);
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
