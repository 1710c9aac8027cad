#pragma once

#include "chat.pb.h"
#include "cluster.pb.h"
#include "kovra.pb.h"
#include "mq.pb.h"
#include "roomapi.pb.h"
#include "telemetry.pb.h"

#include <google/protobuf/message_lite.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace backendmessages {

// Every message type of the backend protocol and its telemetry upload, made by its type name.
class BackendMessageCatalogue {
public:
    using Factory = std::unique_ptr<google::protobuf::MessageLite> (*)();

    struct Entry {
        std::string typeName;
        Factory create;
    };

    static const std::vector<Entry>& Entries() {
        static const std::vector<Entry> kEntries = {
            Make<mq::Request>(), Make<mq::Response>(), Make<mq::Error>(),
            // kovra
            Make<kovra::Authenticate>(), Make<kovra::AuthenticateResponse>(), Make<kovra::SessionDescription>(),
            Make<kovra::CreateStream>(), Make<kovra::CreateOfferDescription>(), Make<kovra::CreateAnswerDescription>(),
            Make<kovra::SetRemoteDescription>(), Make<kovra::CreateStreamResponse>(),
            Make<kovra::SetRemoteDescriptionResponse>(), Make<kovra::CreateOfferDescriptionResponse>(),
            Make<kovra::CreateAnswerDescriptionResponse>(), Make<kovra::RtcConfiguration>(), Make<kovra::IceServer>(),
            Make<kovra::SetupStream>(), Make<kovra::SetupStreamResponse>(), Make<kovra::DestroyStream>(),
            Make<kovra::DestroyStreamResponse>(), Make<kovra::StreamEnded>(), Make<kovra::IssueAuthenticationToken>(),
            Make<kovra::IssueAuthenticationTokenResponse>(), Make<kovra::IssueStreamToken>(),
            Make<kovra::IssueStreamTokenResponse>(), Make<kovra::ListStreams>(), Make<kovra::Stream>(),
            Make<kovra::ListStreamsResponse>(),
            // cluster
            Make<cluster::PingService>(), Make<cluster::PingServiceResponse>(),
            // roomapi
            Make<roomapi::Stream>(), Make<roomapi::Member>(),
            // chat
            Make<chat::ChatUser>(), Make<chat::ChatMessage>(), Make<chat::Room>(), Make<chat::MemberUpdate>(),
            Make<chat::ParticipantCount>(), Make<chat::CreateRoom>(), Make<chat::CreateRoomResponse>(),
            Make<chat::JoinRoom>(), Make<chat::JoinRoomResponse>(), Make<chat::UpdateRoom>(),
            Make<chat::UpdateRoomResponse>(), Make<chat::UpdateMember>(), Make<chat::UpdateMemberResponse>(),
            Make<chat::LeaveRoom>(), Make<chat::LeaveRoomResponse>(), Make<chat::DestroyRoom>(),
            Make<chat::DestroyRoomResponse>(), Make<chat::GetRoomInfo>(), Make<chat::GetRoomInfoResponse>(),
            Make<chat::GetRoomParticipantInfo>(), Make<chat::GetRoomParticipantInfoResponse>(), Make<chat::RoomEvent>(),
            Make<chat::SendMessageToRoom>(), Make<chat::SendMessageToRoomResponse>(),
            Make<chat::FetchRoomConversation>(), Make<chat::FetchRoomConversationResponse>(),
            Make<chat::RoomConversationEvent>(),
            // telemetry
            Make<telemetry::LogData>(), Make<telemetry::StoreLogRecords>(), Make<telemetry::StoreLogRecordsResponse>(),
            Make<telemetry::MetricValue>(), Make<telemetry::MetricData>(), Make<telemetry::SubmitMetricRecords>(),
            Make<telemetry::SubmitMetricRecordsResponse>()};
        return kEntries;
    }

    // An empty message of the named type; null for a name that is none of them.
    static std::unique_ptr<google::protobuf::MessageLite> Create(const std::string& typeName) {
        for (const auto& entry : Entries()) {
            if (entry.typeName == typeName) {
                return entry.create();
            }
        }
        return nullptr;
    }

private:
    template <typename Message>
    static Entry Make() {
        return Entry{Message().GetTypeName(),
                     []() -> std::unique_ptr<google::protobuf::MessageLite> { return std::make_unique<Message>(); }};
    }
};

}  // namespace backendmessages
}  // namespace sdk
}  // namespace tavrin
