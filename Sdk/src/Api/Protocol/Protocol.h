/*
 * Declares the client that turns stream, room, chat and token calls into backend requests and
 * hands the replies to the callers' callbacks. Outgoing calls go through SendMessage and
 * SendRequest into the requests_ table. Incoming frames enter at OnMessage, and TakeRequest brings
 * the matching entry back out for the reply functions. Socket events, deadlines, back-off and
 * network changes all act on the same table, socket pointer and credentials, so that state is kept
 * in atomics, a thread-safe table or next to a mutex.
 */
#pragma once

#include "Api/Protocol/IProtocol.h"
#include "Api/Protocol/ProtocolSettings.h"

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/BackoffDelayCalculator.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/AtomicSharedPtr.h"
#include "Common/Threading/IDispatcherWithDelay.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// The backend protocol client over one (managed) WebSocket: authenticates when the socket opens, sends
// every request as an mq.Request envelope in one binary frame, matches replies by request id on the
// socket's thread, and reconnects with back-off when the socket is lost. Every pending request ends with
// exactly one callback: its reply, "timeout" at its deadline, or "failed" on Disconnect and destruction.
class Protocol : public IProtocol, public std::enable_shared_from_this<Protocol> {
public:
    // Returns an object already owned by a shared_ptr, which shared_from_this() depends on; on an
    // object that no shared_ptr owns, that call fails.
    static std::shared_ptr<Protocol> CreateProtocol(
        const tavrin::sdk::api::protocol::KovraInfo& info,
        std::shared_ptr<const network::BackoffDelayCalculator> backoffDelayCalculator,
        std::shared_ptr<const environment::ITimeProvider> timeProvider,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        std::shared_ptr<threading::IDispatcherWithDelay> dispatcher,
        std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        std::shared_ptr<logging::Logger> logger, const ProtocolSettings& settings = ProtocolSettings());

    // Use CreateProtocol.
    Protocol(const tavrin::sdk::api::protocol::KovraInfo& info,
             std::shared_ptr<const network::BackoffDelayCalculator> backoffDelayCalculator,
             std::shared_ptr<const environment::ITimeProvider> timeProvider,
             const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
             std::shared_ptr<threading::IDispatcherWithDelay> dispatcher,
             std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier,
             const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
             std::shared_ptr<logging::Logger> logger, const ProtocolSettings& settings);
    // Runs on whichever thread drops the last reference. shared_from_this() no longer works at
    // this point, so the clean-up has to use the members directly.
    ~Protocol() override;

    // The mutex and atomic members rule out copying anyway; a copy would also owe the same
    // callbacks a second time.
    Protocol(const Protocol&) = delete;
    Protocol& operator=(const Protocol&) = delete;

    void Print(std::ostream* stream) const override;
    void SetWebSocket(const std::shared_ptr<networking::IWebSocket>& webSocket) override;
    // Takes a ready token, while the overload further down takes an application id and secret.
    // Credentials has fields for both forms.
    void Connect(const std::string& authenticationToken, const StatusCallback& callback) override;
    void Disconnect() override;
    // Meant for following changes over time; connectionStatus_ holds the value for code that needs
    // just one read.
    std::shared_ptr<ConnectionStatusObservable> GetObservableConnectionStatus() const override;
    // Needs no lock because info_ is const from construction on. The reference is valid only as
    // long as this object lives, so copy the data if it must last longer.
    const tavrin::sdk::api::protocol::KovraInfo& GetInfo() const override { return info_; }
    // Returns a copy, because the session id is among the credentials that other threads may
    // replace; a reference would outlive the lock that protects it.
    std::string GetSessionId() const override;

    // Has two callbacks because creating the stream and negotiating its description are reported
    // separately. The overload below is told apart by its second argument, a URI string instead of
    // a network type.
    void CreateUploader(const std::string& streamToken, const network::NetworkConnectionType& networkType,
                        const boost::optional<std::chrono::microseconds>& endpointLatency,
                        const CreateStreamCallback& createStreamCallback, const StatusCallback& offerCallback,
                        const std::vector<std::string>& tags) override;
    // Has no offer callback, so the caller hears only about the creation of the stream.
    void CreateUploader(const std::string& streamToken, const std::string& streamUri,
                        const network::NetworkConnectionType& networkType,
                        const boost::optional<std::chrono::microseconds>& endpointLatency,
                        const CreateStreamCallback& createStreamCallback, const std::vector<std::string>& tags,
                        const std::vector<std::string>& options) override;
    void CreateDownloader(const std::string& streamToken, const network::NetworkConnectionType& networkType,
                          const boost::optional<std::chrono::microseconds>& endpointLatency,
                          const CreateStreamCallback& createStreamCallback, const StatusCallback& offerCallback,
                          const tavrin::kovra::SubscribeOptions& subscribeOptions) override;
    // In the SDP offer/answer model an answer responds to an earlier offer, so this belongs after
    // the stream's offer has reached the caller.
    void SetAnswerDescription(const std::string& streamId, const std::string& sdp,
                              const StatusCallback& callback) override;
    void DestroyStream(const std::string& streamId, const std::string& reason, const StatusCallback& callback) override;

    // The room id and the alias are both optional, so the signature does not force a caller to
    // name a room. The calls that change or leave a room take a plain id or the room data instead.
    void GetRoomInfo(const boost::optional<std::string>& roomId, const boost::optional<std::string>& alias,
                     const JoinGetInfoRoomCallback& callback) override;
    void JoinRoom(const boost::optional<std::string>& roomId, const boost::optional<std::string>& alias,
                  const api::protocol::MemberData& self, const std::vector<std::string>& options,
                  const JoinGetInfoRoomCallback& callback) override;
    void LeaveRoom(const std::string& roomId, const StatusCallback& callback) override;
    void CreateRoom(const api::protocol::RoomData& room, const CreateRoomCallback& callback) override;
    void DestroyRoom(const std::string& roomId, const StatusCallback& callback) override;
    void UpdateRoom(const api::protocol::RoomData& room, const StatusCallback& callback) override;
    void UpdateMember(const api::protocol::MemberUpdateData& member, const boost::optional<std::string>& roomId,
                      const std::vector<std::string>& options, const UpdateMemberCallback& callback) override;
    void SendMessageToRoom(const std::string& roomId, const api::protocol::ChatMessageData& message,
                           const StatusCallback& callback) override;
    void FetchRoomConversation(const std::string& roomId, const boost::optional<std::string>& afterMessageId,
                               const boost::optional<std::string>& beforeMessageId, uint64_t batchSize,
                               const std::vector<std::string>& mimeTypes,
                               const std::vector<api::protocol::RoomConversationOption>& options,
                               const FetchRoomConversationCallback& callback) override;
    void GetRoomParticipantInfo(const std::string& roomId, const GetRoomParticipantInfoCallback& callback) override;

    void Connect(const std::string& applicationId, const std::string& secret, const StatusCallback& callback) override;
    void IssueAuthenticationToken(const std::string& applicationId, const std::string& secret,
                                  const std::vector<std::string>& capabilities,
                                  const StatusCallback& callback) override;
    // Without an origin stream this passes a null pointer to SendStreamToken, which keeps "no
    // origin stream" distinct from an origin stream id that is an empty string.
    void IssueStreamToken(const std::string& applicationId, const std::string& secret, const std::string& sessionId,
                          const std::vector<std::string>& capabilities, const StatusCallback& callback) override;
    void IssueStreamToken(const std::string& applicationId, const std::string& secret, const std::string& sessionId,
                          const std::string& originStreamId, const std::vector<std::string>& capabilities,
                          const StatusCallback& callback) override;
    void ListStreams(const std::string& applicationId, const std::string& secret, uint32_t length,
                     const std::vector<std::string>& options, const ListStreamsCallback& callback,
                     const std::string& start) override;
    void Ping(const std::string& service, uint64_t number, const StatusCallback& callback) override;

    // The caller owns the returned handle and ends the registration through it. Registering can be
    // const because the listener list lives in the handler object that the shared_ptr points to,
    // not in this class.
    std::unique_ptr<disposable::IDisposable> RegisterOnlineEventHandler(
        const OnlineEventHandler::InternalDelegateType& listener) const override;
    std::unique_ptr<disposable::IDisposable> RegisterOfflineEventHandler(
        const OfflineEventHandler::InternalDelegateType& listener) const override;
    std::unique_ptr<disposable::IDisposable> RegisterStreamEndedEventHandler(
        const StreamEndedEventHandler::InternalDelegateType& listener) const override;
    // The listener's type differs from the one roomEventHandler_ stores, so it has to be wrapped
    // in an adapter that reads the event out of a RoomEventDelivery and keeps its count.
    std::unique_ptr<disposable::IDisposable> RegisterRoomEventHandler(
        const RoomEventHandler::InternalDelegateType& listener) const override;
    std::unique_ptr<disposable::IDisposable> RegisterRoomConversationEventHandler(
        const RoomConversationEventHandler::InternalDelegateType& listener) const override;

    // Registers the request and sends its envelope; true when the socket took the frame. A request the
    // socket refuses is not kept.
    bool SendRequest(const Request& request);
    // One frame from the backend: an mq.Response envelope. Outside input: nothing in it makes this throw.
    void OnMessage(const networking::IWebSocket& webSocket, const std::string& message);

private:
    // Both token requests; an origin stream id, when given, must not be empty.
    void SendStreamToken(const std::string& applicationId, const std::string& secret, const std::string& sessionId,
                         const std::string* originStreamId, const std::vector<std::string>& capabilities,
                         const StatusCallback& callback);
    // A decoded room event and the number of listeners yet to receive it; the last one receives the event.
    struct RoomEventDelivery {
        // Must stay intact until the last listener's turn; moving it out earlier would leave the
        // later listeners an emptied event.
        api::protocol::RoomEventData event;
        // With three listeners this reads 3, 2 and 1 on their turns, and the one that finds 1 is
        // the last. The handler passes the delivery by non-const reference so that they all count
        // down the same number; by value each would change its own copy.
        uint64_t remaining;
    };
    using RoomEventDeliveryHandler = event::EventHandler<RoomEventDelivery&>;

    // Kept as one struct so that a reader can copy a matching set under a single lock instead of
    // mixing fields from two different Connect calls.
    struct Credentials {
        std::string authenticationToken;
        std::string applicationId;
        std::string secret;
        std::string sessionId;
    };

    // Separate from the constructor because subscriptions that need shared_from_this() can be made
    // only once a shared_ptr owns the object.
    void Initialize();
    void ChangeStatus(ConnectionStatus status);
    // Ids come from an atomic counter, so two threads cannot draw the same number. They must not
    // repeat among pending requests, since the id is the key in requests_ and the only link
    // between a reply and its callback.
    std::string NextRequestId();
    // Events carry the socket they came from, and one from a replaced socket can still arrive
    // after SetWebSocket. Without this comparison, a late close of the old socket could be taken
    // for the loss of the new one.
    bool IsCurrentWebSocket(const networking::IWebSocket& webSocket) const;
    void OnOpen(const networking::IWebSocket& webSocket);
    void OnClosed(const networking::IWebSocket& webSocket);
    void OnError(const networking::IWebSocket& webSocket, int code, const std::string& text);
    // Has to run again for each newly opened socket, which is why the credentials are kept after
    // the first login.
    void Authenticate();
    // There is only one slot. If a second Connect comes before the socket opens, the callback
    // already parked must be completed, not just overwritten, or it would never be called.
    void ParkConnectCallback(const StatusCallback& callback);
    void Reconnect();
    void OnNetworkConnectionTypeHasChanged(const network::NetworkConnectionType& type);
    void DisconnectWebSocketLater();
    // Removes the entry as it hands it out, and that is what keeps callbacks single. If a reply
    // and the deadline meet on the same id, the first to take it gets the request and the other
    // gets false, and must then leave the callback alone.
    bool TakeRequest(const std::string& requestId, Request* request);
    // One timer serves the whole table, not one per request, so it has to be armed again while
    // requests are still waiting after an expiry.
    void ArmRequestDeadline();
    void ExpireRequests();
    // The status text is a parameter because the caller knows the cause. Entries must leave the
    // table before their callbacks run, or a late reply could complete them again.
    void FailPendingRequests(const std::string& status);
    // Sends a built request message, failing the request's callback when it cannot be sent.
    template <typename Message>
    void SendMessage(const Message& message, Request&& request);

    // Incoming replies and events, by payload type.
    void HandleAuthenticateResponse(const std::string& payload, const Request& request);
    template <typename Response>
    bool HandleCreatedStream(const Response& response, const Request& request);
    void CreateStreamResponse(const Request& request, const std::string& status, const CreateStreamData& data);
    void SetRemoteDescriptionResponse(const Request& request, const std::string& status, const std::string& sdp);
    void CreateOfferDescriptionResponse(const Request& request, const std::string& status, const std::string& sdp);
    // The room and chat replies and events: false for another type; *decoded false when the payload does not decode.
    bool HandleRoomMessage(const std::string& typeName, const std::string& payload, const Request& request,
                           bool* decoded);
    // A reply's callback: ok with the result on success, else the failure line (status and "]") and failed
    // with failureResult.
    template <typename Callback, typename Result>
    void DeliverReply(const Callback& callback, const std::string& status, bool succeeded, const Result& result,
                      const Result& failureResult, const char* failureText, const char* missingCallbackText,
                      logging::LogLevel failureLevel = logging::LogLevel::Warn);
    // Unlike DeliverReply it gets no success flag, so success has to be judged from the status
    // text. Both results are plain strings.
    void HandleStatusReply(const Request& request, const std::string& status, const std::string& result,
                           const std::string& failureResult, const char* failureText, const char* missingCallbackText);

    // Members are built in this order and destroyed in reverse, whatever the initializer list
    // says. The timer and subscription handles at the end therefore go first, while the table,
    // handlers, dispatcher and logger still exist; keep them last.
    const tavrin::sdk::api::protocol::KovraInfo info_;
    const std::shared_ptr<const network::BackoffDelayCalculator> backoffDelayCalculator_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    // Only the pointer is const; the list's contents can change when another socket takes over.
    const std::unique_ptr<disposable::DisposableList> webSocketDisposables_;
    const std::shared_ptr<threading::IDispatcherWithDelay> dispatcher_;
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier_;
    const std::shared_ptr<logging::Logger> logger_;
    const ProtocolSettings settings_;
    const std::shared_ptr<OnlineEventHandler> onlineEventHandler_;
    const std::shared_ptr<OfflineEventHandler> offlineEventHandler_;
    const std::shared_ptr<StreamEndedEventHandler> streamEndedEventHandler_;
    const std::shared_ptr<RoomEventDeliveryHandler> roomEventHandler_;
    const std::shared_ptr<RoomConversationEventHandler> roomConversationEventHandler_;
    const std::shared_ptr<observable::ISubject<ConnectionStatus, std::exception>> connectionStatusSubject_;
    // The atomic pointer covers a single read or swap. Replacing a socket also changes its
    // registrations, and those steps need a lock to appear as one.
    std::mutex webSocketRegistrationMutex_;
    // Load it once into a local shared_ptr and use that copy: it keeps the socket alive during the
    // call, while two loads could return two different sockets.
    system::AtomicSharedPtr<networking::IWebSocket> webSocket_;
    // Mutable so that const readers such as GetSessionId can lock it.
    mutable std::mutex credentialsMutex_;
    Credentials credentials_;
    // The callback of the last Connect, until the socket opens and the authentication is sent.
    boost::optional<Request> parkedConnect_;
    // Set by Connect, cleared by Disconnect and by a refused authentication: only then is the
    // connection restored after a loss or a change of network.
    std::atomic<bool> wantsConnection_{false};
    std::atomic<uint64_t> requestCounter_{0};
    std::atomic<ConnectionStatus> connectionStatus_{ConnectionStatus::Disconnected};
    std::atomic<uint64_t> reconnectAttempts_{0};
    // A request is entered before its frame is sent, so a reply that arrives on the socket's
    // thread before SendRequest returns still finds its entry.
    container::ThreadsafeLookupTable<std::string, Request> requests_{19};
    std::mutex reconnectMutex_;
    std::unique_ptr<disposable::IDisposable> reconnectDisposable_;
    std::unique_ptr<disposable::IDisposable> networkChangeDisposable_;
    std::unique_ptr<disposable::IDisposable> requestDeadlineDisposable_;
    // A plain bool, unlike the atomics around it, so it must be read and written under a lock. It
    // stops a burst of requests from starting a timer each: three sent in a row need one.
    bool requestDeadlineArmed_ = false;
    // Holds the last known type, so a notification that repeats it can be told from a real change.
    std::atomic<network::NetworkConnectionType> networkConnectionType_{network::NetworkConnectionType::Unknown};
    std::unique_ptr<disposable::IDisposable> networkConnectionTypeSubscription_;
};

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
