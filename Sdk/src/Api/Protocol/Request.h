#pragma once

#include "Api/Common/SystemTimePoint.h"
#include "Api/Protocol/ChatMessageData.h"
#include "Api/Protocol/CreateStreamData.h"
#include "Api/Protocol/GetRoomParticipantInfoResponseData.h"
#include "Api/Protocol/JoinGetInfoRoomReponseData.h"
#include "Api/Protocol/RequestStatus.h"
#include "Api/Protocol/RoomData.h"

#include "Common/Environment/ITimeProvider.h"

#include <boost/optional.hpp>

#include <functional>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

using StatusCallback = std::function<void(const RequestStatus&, const std::string&, const std::string&)>;
using CreateStreamCallback = std::function<void(const RequestStatus&, const std::string&, const CreateStreamData&)>;
using ListStreamsCallback =
    std::function<void(const RequestStatus&, const std::string&, const std::vector<std::string>&)>;
using JoinGetInfoRoomCallback =
    std::function<void(const RequestStatus&, const std::string&, const JoinGetInfoRoomReponseData&)>;
using CreateRoomCallback =
    std::function<void(const RequestStatus&, const std::string&, const boost::optional<api::protocol::RoomData>&)>;
using UpdateMemberCallback =
    std::function<void(const RequestStatus&, const std::string&, const boost::optional<api::common::SystemTimePoint>&)>;
// The records are the callback's own: the protocol hands over those it decoded.
using FetchRoomConversationCallback =
    std::function<void(const RequestStatus&, const std::string&, std::vector<api::protocol::ChatMessageData>)>;
using GetRoomParticipantInfoCallback =
    std::function<void(const RequestStatus&, const std::string&, const GetRoomParticipantInfoResponseData&)>;

// A backend request waiting for its reply: the envelope's fields and one callback slot per kind of
// result. A request fills the slot of its operation and leaves the others empty.
struct Request {
    std::string requestId;
    std::string typeName;
    std::string payload;
    StatusCallback statusCallback;
    StatusCallback setRemoteDescriptionCallback;
    StatusCallback offerCallback;
    CreateStreamCallback createStreamCallback;
    ListStreamsCallback listStreamsCallback;
    JoinGetInfoRoomCallback roomInfoCallback;
    JoinGetInfoRoomCallback joinRoomCallback;
    CreateRoomCallback createRoomCallback;
    UpdateMemberCallback updateMemberCallback;
    FetchRoomConversationCallback fetchRoomConversationCallback;
    GetRoomParticipantInfoCallback participantInfoCallback;
    environment::ITimeProvider::SteadyClockTimePoint creationTime{};
};

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
