/*
 * Sets out the abstract contract between the SDK and its backend client: connection, stream, room
 * and token requests, plus registration for events. Data goes out as plain arguments or records
 * and comes back through the callback given with a request or through registered listeners.
 * Listeners receive the protocol as a const reference, through which they can read its state and
 * register further listeners but cannot send requests, since the request methods are not const.
 * The interface itself holds no data.
 */
#pragma once

#include "Api/Networking/IWebSocket.h"
#include "Api/Protocol/ConnectionStatus.h"
#include "Api/Protocol/KovraInfo.h"
#include "Api/Protocol/MemberData.h"
#include "Api/Protocol/MemberUpdateData.h"
#include "Api/Protocol/Request.h"
#include "Api/Protocol/RoomConversationEventData.h"
#include "Api/Protocol/RoomConversationOption.h"
#include "Api/Protocol/RoomData.h"
#include "Api/Protocol/RoomEventData.h"
#include "Api/Protocol/StreamEndedData.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/Network/NetworkConnectionType.h"
#include "Common/Observable/IObservable.h"
#include "Common/System/IPrintable.h"
#include "Sdk/Kovra/SubscribeOptions.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// The backend protocol client as the SDK sees it. Every request reports through one callback: a local
// refusal at once on the caller's thread, the backend's answer later on the socket's thread.
class IProtocol : public system::IPrintable {
public:
    using OnlineEventHandler = event::EventHandler<const IProtocol&>;
    using OfflineEventHandler = event::EventHandler<const IProtocol&>;
    using StreamEndedEventHandler = event::EventHandler<const IProtocol&, const std::string&, const StreamEndedData&>;
    // Each listener receives an event of its own: all but the last a copy, the last the decoded event itself.
    using RoomEventHandler = event::EventHandler<const IProtocol&, api::protocol::RoomEventData>;
    using RoomConversationEventHandler =
        event::EventHandler<const IProtocol&, const api::protocol::RoomConversationEventData&>;
    using ConnectionStatusObservable = observable::IObservable<ConnectionStatus, std::exception>;

    // Overrides the base's virtual destructor, so deleting through either interface runs the
    // implementation's own.
    ~IProtocol() override = default;

    virtual void SetWebSocket(const std::shared_ptr<networking::IWebSocket>& webSocket) = 0;
    // Takes a ready token; the three-argument overload further down takes an application id and
    // secret. The status Connected only says that the socket is open, so the outcome of
    // authentication has to be read from the callback.
    virtual void Connect(const std::string& authenticationToken, const StatusCallback& callback) = 0;
    // Has no callback, unlike the requests. The observable status has the values Disconnecting and
    // Disconnected for following it.
    virtual void Disconnect() = 0;
    // The shared pointer keeps the observable alive for as long as the caller holds it.
    virtual std::shared_ptr<ConnectionStatusObservable> GetObservableConnectionStatus() const = 0;
    // Returns a reference, so copy the info if it has to outlive its owner.
    virtual const tavrin::sdk::api::protocol::KovraInfo& GetInfo() const = 0;
    // Returned by value, so a text obtained earlier does not follow a later change of session.
    virtual std::string GetSessionId() const = 0;

    // Takes two callbacks, one for the creation of the stream and one with a status for the offer.
    // The latency may be left out as boost::none; when given it counts microseconds, so 25 ms is
    // passed as 25000.
    virtual void CreateUploader(const std::string& streamToken, const network::NetworkConnectionType& networkType,
                                const boost::optional<std::chrono::microseconds>& endpointLatency,
                                const CreateStreamCallback& createStreamCallback, const StatusCallback& offerCallback,
                                const std::vector<std::string>& tags) = 0;
    // A streamUri as second argument, instead of the network type, selects this overload. It has
    // no offerCallback, so createStreamCallback alone reports the outcome.
    virtual void CreateUploader(const std::string& streamToken, const std::string& streamUri,
                                const network::NetworkConnectionType& networkType,
                                const boost::optional<std::chrono::microseconds>& endpointLatency,
                                const CreateStreamCallback& createStreamCallback, const std::vector<std::string>& tags,
                                const std::vector<std::string>& options) = 0;
    // Mirrors the first CreateUploader, with subscribeOptions in the place of tags and the same
    // two callbacks.
    virtual void CreateDownloader(const std::string& streamToken, const network::NetworkConnectionType& networkType,
                                  const boost::optional<std::chrono::microseconds>& endpointLatency,
                                  const CreateStreamCallback& createStreamCallback, const StatusCallback& offerCallback,
                                  const tavrin::kovra::SubscribeOptions& subscribeOptions) = 0;
    // Supplies the answer of the SDP offer/answer exchange for the stream named by streamId. Both
    // texts have the same type, so the compiler does not notice if they are swapped.
    virtual void SetAnswerDescription(const std::string& streamId, const std::string& sdp,
                                      const StatusCallback& callback) = 0;
    virtual void DestroyStream(const std::string& streamId, const std::string& reason,
                               const StatusCallback& callback) = 0;

    // Id and alias are both optional and of the same type, so only their position tells them
    // apart: a lookup by alias passes boost::none first.
    virtual void GetRoomInfo(const boost::optional<std::string>& roomId, const boost::optional<std::string>& alias,
                             const JoinGetInfoRoomCallback& callback) = 0;
    // Uses the same callback type as GetRoomInfo. The room and self of the result are optional and
    // need a test before use, since a local failure delivers an empty result.
    virtual void JoinRoom(const boost::optional<std::string>& roomId, const boost::optional<std::string>& alias,
                          const api::protocol::MemberData& self, const std::vector<std::string>& options,
                          const JoinGetInfoRoomCallback& callback) = 0;
    // The id is mandatory here; an alias is not accepted in its place.
    virtual void LeaveRoom(const std::string& roomId, const StatusCallback& callback) = 0;
    // The id inside RoomData is optional, so a room can be described before it has one.
    virtual void CreateRoom(const api::protocol::RoomData& room, const CreateRoomCallback& callback) = 0;
    virtual void DestroyRoom(const std::string& roomId, const StatusCallback& callback) = 0;
    virtual void UpdateRoom(const api::protocol::RoomData& room, const StatusCallback& callback) = 0;
    // Takes a set of changes rather than a whole member: unset optional fields are left out of the
    // converted message. MemberData::TryGetDifference and GetFullUpdate build such records.
    virtual void UpdateMember(const api::protocol::MemberUpdateData& member, const boost::optional<std::string>& roomId,
                              const std::vector<std::string>& options, const UpdateMemberCallback& callback) = 0;
    virtual void SendMessageToRoom(const std::string& roomId, const api::protocol::ChatMessageData& message,
                                   const StatusCallback& callback) = 0;
    // batchSize must fit in 32 bits.
    virtual void FetchRoomConversation(const std::string& roomId, const boost::optional<std::string>& afterMessageId,
                                       const boost::optional<std::string>& beforeMessageId, uint64_t batchSize,
                                       const std::vector<std::string>& mimeTypes,
                                       const std::vector<api::protocol::RoomConversationOption>& options,
                                       const FetchRoomConversationCallback& callback) = 0;
    virtual void GetRoomParticipantInfo(const std::string& roomId, const GetRoomParticipantInfoCallback& callback) = 0;

    virtual void Connect(const std::string& applicationId, const std::string& secret,
                         const StatusCallback& callback) = 0;
    virtual void IssueAuthenticationToken(const std::string& applicationId, const std::string& secret,
                                          const std::vector<std::string>& capabilities,
                                          const StatusCallback& callback) = 0;
    virtual void IssueStreamToken(const std::string& applicationId, const std::string& secret,
                                  const std::string& sessionId, const std::vector<std::string>& capabilities,
                                  const StatusCallback& callback) = 0;
    // Six arguments select this overload and five the one above; the extra text, originStreamId,
    // goes before the capabilities.
    virtual void IssueStreamToken(const std::string& applicationId, const std::string& secret,
                                  const std::string& sessionId, const std::string& originStreamId,
                                  const std::vector<std::string>& capabilities, const StatusCallback& callback) = 0;
    // The start text follows the callback and has no default, so callers must always pass it.
    virtual void ListStreams(const std::string& applicationId, const std::string& secret, uint32_t length,
                             const std::vector<std::string>& options, const ListStreamsCallback& callback,
                             const std::string& start) = 0;
    virtual void Ping(const std::string& service, uint64_t number, const StatusCallback& callback) = 0;

    // The caller becomes the sole owner of the returned handle; ignoring the result destroys the
    // handle at once.
    virtual std::unique_ptr<disposable::IDisposable> RegisterOnlineEventHandler(
        const OnlineEventHandler::InternalDelegateType& listener) const = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterOfflineEventHandler(
        const OfflineEventHandler::InternalDelegateType& listener) const = 0;
    // The id and data reach the listener as references, so it should copy what it needs after the
    // call.
    virtual std::unique_ptr<disposable::IDisposable> RegisterStreamEndedEventHandler(
        const StreamEndedEventHandler::InternalDelegateType& listener) const = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterRoomEventHandler(
        const RoomEventHandler::InternalDelegateType& listener) const = 0;
    // Unlike a room event, this event is passed by const reference, so a listener must copy the
    // messages it wants to keep or change.
    virtual std::unique_ptr<disposable::IDisposable> RegisterRoomConversationEventHandler(
        const RoomConversationEventHandler::InternalDelegateType& listener) const = 0;
};

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
