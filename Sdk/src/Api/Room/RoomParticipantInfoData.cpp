#include "Api/Room/RoomParticipantInfoData.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

unsigned long RoomParticipantInfoData::GetEstimatedSize() const {
    unsigned long size = 0;
    for (const auto& entry : ParticipantCounts) {
        if (entry.first != tavrin::room::MemberRole::Presenter) {
            size += entry.second;
        }
    }
    return size;
}

std::ostream& operator<<(std::ostream& stream, const RoomParticipantInfoData& data) {
    stream << "RoomParticipantInfoData[ParticipantCounts=";
    for (const auto& entry : data.ParticipantCounts) {
        stream << "{Role=" << entry.first << ", Count=" << entry.second << "}";
    }
    return stream << "]";
}

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
