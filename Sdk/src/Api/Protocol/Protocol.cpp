/*
 * Keeps one authenticated WebSocket session with the backend and matches replies to callers by
 * request id. A call passes its guards, SendMessage stamps the request, and SendRequest registers
 * it in requests_ and sends the frame; OnMessage later takes it out and picks the handler by type
 * name. Connect needs a socket from SetWebSocket first, and parks its callback until the socket
 * opens and Authenticate takes it over. Losses go through Reconnect, which backs off between
 * attempts, while unanswered requests are failed by a timed sweep. Credentials, timers and socket
 * registrations have separate mutexes, and callers' callbacks run outside them.
 */
#include "Api/Protocol/Protocol.h"

#include "Api/Protocol/ChatUtilities.h"
#include "Api/Protocol/KovraUtilities.h"
#include "Api/Protocol/RoomUtilities.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/Checks.h"
#include "Common/System/TavrinDebugAssert.h"

#include "chat.pb.h"
#include "cluster.pb.h"
#include "kovra.pb.h"
#include "mq.pb.h"

#include <algorithm>
#include <iomanip>
#include <limits>
#include <sstream>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

namespace {

// Labels handed to the dispatcher along with a task. The reconnect label also goes with the
// disconnect that DisconnectWebSocketLater dispatches.
constexpr const char* kReconnectDescription = "void tavrin::sdk::api::protocol::Protocol::Reconnect()";
constexpr const char* kNetworkChangeDescription =
    "void tavrin::sdk::api::protocol::Protocol::OnNetworkConnectionTypeHasChanged(const network::NetworkConnectionType "
    "&)";
constexpr const char* kExpireRequestsDescription = "void tavrin::sdk::api::protocol::Protocol::ExpireRequests()";
// Reconnect compares the count before raising it, so attempts 0 to 5 are scheduled and the next
// call, which finds 6, gives up. A successful authentication, Connect, Disconnect and a settled
// network change set the count back to 0.
constexpr uint64_t kMaximumReconnectAttempts = 6;
// Handed to the backoff calculator together with the attempt number; the calculator's result is
// the wait that is used.
constexpr std::chrono::milliseconds kReconnectBaseDelay{1000};
// Bytes of an undecodable frame shown in its log line.
constexpr size_t kLoggedFramePrefix = 16;

// The one reply status that counts as success, except for room creation, which accepts
// "already-exists" too.
constexpr const char* kOk = "ok";
// From here on, statuses that arise on this side: kSendFailed when a request cannot be serialised
// or the socket refuses it, kUnsupported when a reply has an unknown type or does not parse,
// kTimeout from the sweep, and kFailed when the connection is ended or a newer Connect takes the
// place of a parked one.
constexpr const char* kSendFailed = "send-failed";
constexpr const char* kUnsupported = "unsupported";
constexpr const char* kTimeout = "timeout";
constexpr const char* kFailed = "failed";

// Two digits per byte, for at most 16 bytes: a 20-byte frame gives 32 digits followed by "...", a
// 16-byte frame gives the 32 digits alone, and an empty frame gives an empty text.
std::string HexPrefix(const std::string& bytes) {
    std::ostringstream text;
    text << std::hex << std::setfill('0');
    const size_t shown = std::min(bytes.size(), kLoggedFramePrefix);
    for (size_t index = 0; index < shown; ++index) {
        // The step through unsigned char keeps a byte such as 0xFF from being sign-extended to
        // ffffffff where char is signed. The width is set inside the loop because the stream
        // forgets it after each output.
        text << std::setw(2) << static_cast<unsigned>(static_cast<unsigned char>(bytes[index]));
    }
    if (shown < bytes.size()) {
        text << "...";
    }
    return text.str();
}

// Builds the name once per message type and then returns the same string. C++ initialises a
// function-local static a single time even when several threads arrive together, and the reference
// stays valid until the program ends.
template <typename Message>
const std::string& TypeNameOf() {
    static const std::string name = Message().GetTypeName();
    return name;
}

// Fails whichever callback the request holds, with that callback's empty result. A stream setup is told
// through its create-stream callback only; its offer callback is skipped.
void FailRequest(const Request& request, const std::string& status) {
    // The first callback that is set wins, so the order matters: a stream setup also holds an
    // offer callback, and testing that one earlier would answer the setup through the wrong
    // channel. A request with no callback at all, such as the one sent to authenticate again after
    // a loss, passes through without effect.
    if (request.createStreamCallback) {
        request.createStreamCallback(RequestStatus::Failed, status, CreateStreamData());
    } else if (request.statusCallback) {
        request.statusCallback(RequestStatus::Failed, status, std::string());
    } else if (request.listStreamsCallback) {
        request.listStreamsCallback(RequestStatus::Failed, status, std::vector<std::string>());
    } else if (request.offerCallback) {
        request.offerCallback(RequestStatus::Failed, status, std::string());
    } else if (request.setRemoteDescriptionCallback) {
        request.setRemoteDescriptionCallback(RequestStatus::Failed, status, std::string());
    } else if (request.roomInfoCallback) {
        request.roomInfoCallback(RequestStatus::Failed, status, JoinGetInfoRoomReponseData());
    } else if (request.joinRoomCallback) {
        request.joinRoomCallback(RequestStatus::Failed, status, JoinGetInfoRoomReponseData());
    } else if (request.createRoomCallback) {
        request.createRoomCallback(RequestStatus::Failed, status, boost::none);
    } else if (request.updateMemberCallback) {
        request.updateMemberCallback(RequestStatus::Failed, status, boost::none);
    } else if (request.fetchRoomConversationCallback) {
        request.fetchRoomConversationCallback(RequestStatus::Failed, status,
                                              std::vector<api::protocol::ChatMessageData>());
    } else if (request.participantInfoCallback) {
        request.participantInfoCallback(RequestStatus::Failed, status, GetRoomParticipantInfoResponseData());
    }
}

}  // namespace

// Logs a successful reply that has nobody to receive it, with the place of use, since __FILE__ and
// __LINE__ expand where the macro is written. It reads logger_, so it works only where that name
// is in scope, and it does not leave the function: a caller that must stop there needs its own
// return.
#define TAVRIN_PROTOCOL_MISSING_CALLBACK(message) \
    TAVRIN_LOG(logger_, Error) << ::tavrin::system::TavrinDebugAssert::ComposeText(message, __FILE__, __LINE__)

// Building takes two steps because weak_from_this gives an empty pointer until a shared_ptr owns
// the object. Initialize subscribes with such a weak pointer; run from the constructor, it would
// leave a subscription that could never reach the protocol.
std::shared_ptr<Protocol> Protocol::CreateProtocol(
    const tavrin::sdk::api::protocol::KovraInfo& info,
    std::shared_ptr<const network::BackoffDelayCalculator> backoffDelayCalculator,
    std::shared_ptr<const environment::ITimeProvider> timeProvider,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>&,
    std::shared_ptr<threading::IDispatcherWithDelay> dispatcher,
    std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    std::shared_ptr<logging::Logger> logger, const ProtocolSettings& settings) {
    auto protocol = std::make_shared<Protocol>(
        info, std::move(backoffDelayCalculator), std::move(timeProvider), eventHandlerFactory, std::move(dispatcher),
        std::move(applicationStatusChangeNotifier), observableFactory, std::move(logger), settings);
    protocol->Initialize();
    return protocol;
}

// Stores the collaborators and creates the event handlers, but subscribes to nothing and opens
// nothing; that is left to Initialize, SetWebSocket and Connect. The status subject starts as
// Disconnected and, being a behavior subject, gives a new subscriber the latest status at once.
Protocol::Protocol(const tavrin::sdk::api::protocol::KovraInfo& info,
                   std::shared_ptr<const network::BackoffDelayCalculator> backoffDelayCalculator,
                   std::shared_ptr<const environment::ITimeProvider> timeProvider,
                   const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                   std::shared_ptr<threading::IDispatcherWithDelay> dispatcher,
                   std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier,
                   const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                   std::shared_ptr<logging::Logger> logger, const ProtocolSettings& settings)
    : info_(info),
      backoffDelayCalculator_(std::move(backoffDelayCalculator)),
      timeProvider_(std::move(timeProvider)),
      webSocketDisposables_(std::make_unique<disposable::DisposableList>()),
      dispatcher_(std::move(dispatcher)),
      applicationStatusChangeNotifier_(std::move(applicationStatusChangeNotifier)),
      logger_(std::move(logger)),
      settings_(settings),
      onlineEventHandler_(eventHandlerFactory->CreateEventHandler<OnlineEventHandler>()),
      offlineEventHandler_(eventHandlerFactory->CreateEventHandler<OfflineEventHandler>()),
      streamEndedEventHandler_(eventHandlerFactory->CreateEventHandler<StreamEndedEventHandler>()),
      roomEventHandler_(eventHandlerFactory->CreateEventHandler<RoomEventDeliveryHandler>()),
      roomConversationEventHandler_(eventHandlerFactory->CreateEventHandler<RoomConversationEventHandler>()),
      connectionStatusSubject_(
          observableFactory->CreateBehaviorSubject<ConnectionStatus, std::exception>(ConnectionStatus::Disconnected)) {}

// By now the last owner has let go and weak pointers to this object no longer lock, so a timer or
// socket handler that fires from here on finds nothing to call. Callers still waiting are not
// forgotten: the parked Connect and then the pending requests are told "failed".
Protocol::~Protocol() {
    std::unique_ptr<disposable::IDisposable> reconnect;
    std::unique_ptr<disposable::IDisposable> networkChange;
    std::unique_ptr<disposable::IDisposable> deadline;
    {
        // The disposables are moved out under the mutex and released after it. Were they released
        // while it is held, a release that waits for its running task would block for good if that
        // task needs the same mutex.
        std::lock_guard<std::mutex> lock(reconnectMutex_);
        reconnect = std::move(reconnectDisposable_);
        networkChange = std::move(networkChangeDisposable_);
        deadline = std::move(requestDeadlineDisposable_);
    }
    reconnect.reset();
    networkChange.reset();
    deadline.reset();
    ChangeStatus(ConnectionStatus::Disconnected);
    if (const auto webSocket = webSocket_.Load()) {
        webSocket->Disconnect();
    }
    networkConnectionTypeSubscription_.reset();
    webSocketDisposables_->Dispose();
    boost::optional<Request> parked;
    {
        std::lock_guard<std::mutex> lock(credentialsMutex_);
        parked.swap(parkedConnect_);
    }
    if (parked) {
        FailRequest(*parked, kFailed);
    }
    FailPendingRequests(kFailed);
}

// The subscription belongs to this object, so its callbacks hold a weak pointer; a strong one
// could keep the protocol alive through its own subscription, and the destructor that ends it
// would not run. The error callback captures the logger by itself because it needs nothing else.
void Protocol::Initialize() {
    const std::weak_ptr<Protocol> weakSelf = weak_from_this();
    const auto logger = logger_;
    networkConnectionTypeSubscription_ =
        applicationStatusChangeNotifier_->GetObservableNetworkConnectionType()->Subscribe(
            observable::Subscriber<network::NetworkConnectionType, std::exception>(
                [weakSelf](const network::NetworkConnectionType& type) {
                    if (const auto self = weakSelf.lock()) {
                        self->OnNetworkConnectionTypeHasChanged(type);
                    }
                },
                [] {},
                [logger](const std::exception& error) {
                    TAVRIN_LOG(logger, Warn) << "Ignorning observable error [" << error.what() << "]";
                }));
}

void Protocol::Print(std::ostream* stream) const {
    const auto status = connectionStatus_.load(std::memory_order_acquire);
    *stream << "Protocol[";
    // The count is shown only while reconnecting, in brackets after the status: [2] once the
    // second attempt has been scheduled.
    if (status == ConnectionStatus::Reconnecting) {
        *stream << status << "[" << reconnectAttempts_.load(std::memory_order_acquire) << "],";
    } else {
        *stream << status << ",";
    }
    if (const auto webSocket = webSocket_.Load()) {
        webSocket->Print(stream);
    }
    *stream << "]";
}

// The exchange reads the old status and writes the new one in a single step, so when two threads
// set the same status only one of them sees a difference and subscribers hear of it once. Setting
// the status that already holds is silent.
void Protocol::ChangeStatus(ConnectionStatus status) {
    const auto previous = connectionStatus_.exchange(status, std::memory_order_acq_rel);
    if (previous != status) {
        connectionStatusSubject_->OnNext(status);
    }
}

// fetch_add hands each caller a different number, also across threads, so an id is not given twice
// within one Protocol: with the counter at 7 the caller gets "7" and the next one "8".
std::string Protocol::NextRequestId() {
    return std::to_string(requestCounter_.fetch_add(1));
}

// Makes the socket the one that later calls use, and moves the event registrations over to it. It
// has to run before Connect, which otherwise refuses with "web-socket-required". Passing the
// socket already in use changes nothing, so its handlers are not registered twice.
void Protocol::SetWebSocket(const std::shared_ptr<networking::IWebSocket>& webSocket) {
    const auto previous = webSocket_.Store(webSocket);
    if (previous == webSocket || !webSocket) {
        return;
    }
    const std::weak_ptr<Protocol> weakSelf = weak_from_this();
    // Dropping the old registrations and adding the four new ones is one unit; two calls at the
    // same time would otherwise mix their handlers in the list.
    std::lock_guard<std::mutex> lock(webSocketRegistrationMutex_);
    webSocketDisposables_->Dispose();
    webSocketDisposables_->AddDisposable(
        webSocket->RegisterOpenEventHandler([weakSelf](const networking::IWebSocket& source) {
            // The locked pointer keeps the protocol alive for the length of the call. The handler
            // returns false once the protocol is gone, and the three handlers below follow the
            // same pattern.
            const auto self = weakSelf.lock();
            if (self) {
                self->OnOpen(source);
            }
            return self != nullptr;
        }));
    webSocketDisposables_->AddDisposable(
        webSocket->RegisterClosedEventHandler([weakSelf](const networking::IWebSocket& source) {
            const auto self = weakSelf.lock();
            if (self) {
                self->OnClosed(source);
            }
            return self != nullptr;
        }));
    webSocketDisposables_->AddDisposable(webSocket->RegisterErrorEventHandler(
        [weakSelf](const networking::IWebSocket& source, const int& code, const std::string& text) {
            const auto self = weakSelf.lock();
            if (self) {
                self->OnError(source, code, text);
            }
            return self != nullptr;
        }));
    webSocketDisposables_->AddDisposable(webSocket->RegisterMessageEventHandler(
        [weakSelf](const networking::IWebSocket& source, const std::string& message) {
            const auto self = weakSelf.lock();
            if (self) {
                self->OnMessage(source, message);
            }
            return self != nullptr;
        }));
}

// Compares addresses, not state. After SetWebSocket has swapped the socket, a late open, close or
// error from the old one no longer matches, so its handler returns before it can disturb the
// status of the new connection.
bool Protocol::IsCurrentWebSocket(const networking::IWebSocket& webSocket) const {
    return webSocket_.Load().get() == &webSocket;
}

// Connected means here that the socket is open, not that the backend has accepted the credentials.
// Authenticate sends those next, and the online event waits until HandleAuthenticateResponse sees
// them accepted.
void Protocol::OnOpen(const networking::IWebSocket& webSocket) {
    if (!IsCurrentWebSocket(webSocket)) {
        return;
    }
    ChangeStatus(ConnectionStatus::Connected);
    Authenticate();
}

// Only a close that arrives while Connected counts as a loss. After Disconnect has set
// Disconnecting or Disconnected the close is expected, and during Reconnecting it may be the one
// that Reconnect asked for; acting on it would spend a second attempt on the same loss.
void Protocol::OnClosed(const networking::IWebSocket& webSocket) {
    if (!IsCurrentWebSocket(webSocket)) {
        return;
    }
    const auto status = connectionStatus_.load(std::memory_order_acquire);
    TAVRIN_LOG(logger_, Debug) << "Connection to kovra closed. Current status is [" << status << "]";
    if (status == ConnectionStatus::Connected) {
        offlineEventHandler_->Trigger(*this);
        Reconnect();
    }
}

void Protocol::OnError(const networking::IWebSocket& webSocket, int code, const std::string& text) {
    if (!IsCurrentWebSocket(webSocket)) {
        return;
    }
    TAVRIN_LOG(logger_, Warn) << "Error on kovra connection: [" << code << "] " << text;
    // An error while Connecting or Reconnecting means that the attempt failed, so the next one is
    // scheduled without an offline event, as no connection was up. From Connected it is a loss and
    // listeners are told first. Once Reconnect has moved the status on, a close that follows the
    // error is ignored by OnClosed.
    switch (connectionStatus_.load(std::memory_order_acquire)) {
        case ConnectionStatus::Connecting:
        case ConnectionStatus::Reconnecting:
            Reconnect();
            break;
        case ConnectionStatus::Connected:
            offlineEventHandler_->Trigger(*this);
            Reconnect();
            break;
        default:
            break;
    }
}

// Holds the caller's callback in a Request until the socket opens and Authenticate takes it over.
// The creation time is set now, so a single time-out covers opening the socket and authenticating
// together.
void Protocol::ParkConnectCallback(const StatusCallback& callback) {
    Request parked;
    parked.statusCallback = callback;
    parked.creationTime = timeProvider_->GetSteadyClockTimePoint();
    boost::optional<Request> replaced;
    {
        // The lock ends before the superseded callback is called. A callback that asks for
        // GetSessionId would otherwise lock the same std::mutex twice on one thread, and that
        // mutex is not recursive.
        std::lock_guard<std::mutex> lock(credentialsMutex_);
        replaced.swap(parkedConnect_);
        parkedConnect_ = std::move(parked);
    }
    // A Connect that another Connect supersedes is told, not forgotten.
    if (replaced) {
        FailRequest(*replaced, kFailed);
    }
    // Nothing has been sent yet, so SendRequest has not armed the sweep. Without this call a
    // socket that neither opens nor fails would leave the callback waiting without end.
    ArmRequestDeadline();
}

// Checks everything before it changes any state, so a refused call leaves the parked callback and
// the credentials of an earlier Connect as they were. The first check that fails names the
// refusal: with no socket and an empty token the caller hears "web-socket-required".
void Protocol::Connect(const std::string& authenticationToken, const StatusCallback& callback) {
    TAVRIN_LOG(logger_, Debug) << "Connecting to kovra... ";
    const auto webSocket = webSocket_.Load();
    const char* refusal = nullptr;
    if (!webSocket) {
        refusal = "web-socket-required";
    } else if (authenticationToken.empty()) {
        refusal = "authentication-token-required-argument";
    } else if (connectionStatus_.load(std::memory_order_acquire) != ConnectionStatus::Disconnected) {
        refusal = "already-connected";
    }
    if (refusal != nullptr) {
        if (callback) {
            callback(RequestStatus::Failed, refusal, std::string());
        }
        return;
    }
    ParkConnectCallback(callback);
    {
        // Both kinds of credentials share one record, and Authenticate uses the token whenever it
        // is non-empty. Clearing the other kind, here and in the other overload, keeps a single
        // kind in force.
        std::lock_guard<std::mutex> lock(credentialsMutex_);
        credentials_.authenticationToken = authenticationToken;
        credentials_.applicationId.clear();
        credentials_.secret.clear();
    }
    // The socket may report back as soon as its Connect is called, so the state has to be complete
    // by then. Authenticate needs the credentials, Reconnect returns at once after an error unless
    // the connection is wanted, and setting Connecting afterwards could overwrite a Connected that
    // OnOpen had already set.
    wantsConnection_.store(true, std::memory_order_release);
    ChangeStatus(ConnectionStatus::Connecting);
    reconnectAttempts_.store(0, std::memory_order_release);
    webSocket->Connect();
}

// Signs in with an application id and secret in place of a token. From parking the callback to
// Authenticate the path is the same as for a token.
void Protocol::Connect(const std::string& applicationId, const std::string& secret, const StatusCallback& callback) {
    TAVRIN_LOG(logger_, Debug) << "Connecting to kovra as application '" << applicationId << "'";
    const auto webSocket = webSocket_.Load();
    if (!webSocket) {
        if (callback) {
            callback(RequestStatus::Failed, "web-socket-required", std::string());
        }
        return;
    }
    ParkConnectCallback(callback);
    {
        std::lock_guard<std::mutex> lock(credentialsMutex_);
        // The emptied token is what makes Authenticate choose the secret and add the application
        // id.
        credentials_.authenticationToken.clear();
        credentials_.applicationId = applicationId;
        credentials_.secret = secret;
    }
    wantsConnection_.store(true, std::memory_order_release);
    ChangeStatus(ConnectionStatus::Connecting);
    reconnectAttempts_.store(0, std::memory_order_release);
    webSocket->Connect();
}

// Ends the connection for good and answers whoever still waits. The wish for a connection is
// withdrawn first, so that a Reconnect from another thread returns early, and Disconnecting is set
// before the socket closes, so that OnClosed does not take the close for a loss.
void Protocol::Disconnect() {
    TAVRIN_LOG(logger_, Debug) << "Disconnecting from kovra...";
    wantsConnection_.store(false, std::memory_order_release);
    ChangeStatus(ConnectionStatus::Disconnecting);
    reconnectAttempts_.store(0, std::memory_order_release);
    std::unique_ptr<disposable::IDisposable> reconnect;
    std::unique_ptr<disposable::IDisposable> networkChange;
    {
        std::lock_guard<std::mutex> lock(reconnectMutex_);
        // Takes away both tasks that could bring the connection back, the waiting attempt and the
        // one that waits for a new network to settle. The request sweep is left running; if it
        // finds nothing pending it does not arm itself again.
        reconnect = std::move(reconnectDisposable_);
        networkChange = std::move(networkChangeDisposable_);
    }
    reconnect.reset();
    networkChange.reset();
    boost::optional<Request> parked;
    {
        std::lock_guard<std::mutex> lock(credentialsMutex_);
        // A deliberate disconnect ends the session, so the next Authenticate sends no session id.
        // Reconnect, by contrast, leaves the id in place.
        credentials_.sessionId.clear();
        parked.swap(parkedConnect_);
    }
    if (const auto webSocket = webSocket_.Load()) {
        webSocket->Disconnect();
    }
    // Set before the callbacks below are called, so that one which calls Connect again is not
    // refused as "already-connected".
    ChangeStatus(ConnectionStatus::Disconnected);
    if (parked) {
        FailRequest(*parked, kFailed);
    }
    FailPendingRequests(kFailed);
}

// Hands out the subject itself under its observable interface; what ChangeStatus publishes reaches
// the subscribers directly.
std::shared_ptr<IProtocol::ConnectionStatusObservable> Protocol::GetObservableConnectionStatus() const {
    return connectionStatusSubject_;
}

// Empty until an authentication succeeds, and again after Disconnect or refused credentials. The
// id stays set during a reconnection, so the guards that test it learn that a session was granted,
// not that the socket is open at this moment.
std::string Protocol::GetSessionId() const {
    std::lock_guard<std::mutex> lock(credentialsMutex_);
    return credentials_.sessionId;
}

std::unique_ptr<disposable::IDisposable> Protocol::RegisterOnlineEventHandler(
    const OnlineEventHandler::InternalDelegateType& listener) const {
    return onlineEventHandler_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> Protocol::RegisterOfflineEventHandler(
    const OfflineEventHandler::InternalDelegateType& listener) const {
    return offlineEventHandler_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> Protocol::RegisterStreamEndedEventHandler(
    const StreamEndedEventHandler::InternalDelegateType& listener) const {
    return streamEndedEventHandler_->AddListener(listener, "");
}

// Wraps the listener so that one decoded event can serve several and still be moved into the last.
// The delivery starts with the number of listeners: with three, the first two lower it to 2 and 1
// and get the event as an lvalue, and the third lowers it to 0 and gets it as an rvalue.
std::unique_ptr<disposable::IDisposable> Protocol::RegisterRoomEventHandler(
    const RoomEventHandler::InternalDelegateType& listener) const {
    // Only this protocol triggers the handler, so it outlives every call.
    return roomEventHandler_->AddListener(
        [this, listener](RoomEventDelivery& delivery) {
            // Counted before the trigger: a listener registered since was not there when the event came.
            if (delivery.remaining == 0) {
                return true;
            }
            if (--delivery.remaining == 0) {
                // Moving is right only at zero, since no other counted listener comes after this
                // one; any earlier move could leave the rest with an emptied event.
                return listener(*this, std::move(delivery.event));
            }
            return listener(*this, delivery.event);
        },
        "");
}

std::unique_ptr<disposable::IDisposable> Protocol::RegisterRoomConversationEventHandler(
    const RoomConversationEventHandler::InternalDelegateType& listener) const {
    return roomConversationEventHandler_->AddListener(listener, "");
}

// --- Authentication -------------------------------------------------------------------------------------

void Protocol::Authenticate() {
    // Works on a snapshot of the credentials and takes over the parked Connect if there is one.
    // After a reconnection there is none, so the request runs without a callback and its outcome
    // shows only in the events, the status and the log.
    Credentials credentials;
    boost::optional<Request> parked;
    {
        std::lock_guard<std::mutex> lock(credentialsMutex_);
        credentials = credentials_;
        parked.swap(parkedConnect_);
    }
    const auto& runTime = info_.runTimeInfo;
    ::kovra::Authenticate message;
    message.set_clientversion(info_.buildInfo.GetVersion());
    message.set_deviceid(runTime.GetDeviceId());
    message.set_platform(runTime.GetPlatform());
    message.set_platformversion(runTime.GetPlatformVersion());
    // The secret travels in the same field as the token; the application id that belongs to it is
    // added below only in that case.
    const bool byToken = !credentials.authenticationToken.empty();
    message.set_authenticationtoken(byToken ? credentials.authenticationToken : credentials.secret);
    // Set only when a session granted earlier has outlived a lost connection. A first login leaves
    // the field out.
    if (!credentials.sessionId.empty()) {
        message.set_sessionid(credentials.sessionId);
    }
    if (!byToken) {
        message.set_applicationid(credentials.applicationId);
    }
    message.set_apiversion(info_.apiVersion);
    message.set_devicemodel(runTime.GetModel());
    message.set_devicemanufacturer(runTime.GetManufacturer());

    Request request = parked ? std::move(*parked) : Request();
    // A parked request keeps the time at which Connect was called; stamping it anew would give the
    // same call a second full time-out.
    if (!parked) {
        request.creationTime = timeProvider_->GetSteadyClockTimePoint();
    }
    TAVRIN_LOG(logger_, Debug) << "Authenticating... ";
    request.requestId = NextRequestId();
    request.typeName = message.GetTypeName();
    // IsInitialized checks that the required fields are set, so the partial variant, which does
    // not check them, still appends a complete message.
    const bool serialised = message.IsInitialized() && message.AppendPartialToString(&request.payload);
    if (serialised && SendRequest(request)) {
        return;
    }
    TAVRIN_LOG(logger_, Warn) << "Failed to send " << request.typeName;
    // A failed send ends the whole connection here, unlike in SendMessage. SendRequest has already
    // taken the request out of requests_, so the callback is told at this point and Disconnect,
    // which fails the others, does not answer it a second time.
    if (request.statusCallback) {
        request.statusCallback(RequestStatus::Failed, kSendFailed, std::string());
    }
    TAVRIN_LOG(logger_, Error) << "Failed to send authenticate request, disconnecting... ";
    Disconnect();
}

void Protocol::HandleAuthenticateResponse(const std::string& payload, const Request& request) {
    ::kovra::AuthenticateResponse response;
    // The result is not looked at because OnMessage calls this method only after the same payload
    // has parsed.
    response.ParseFromString(payload);
    const std::string& status = response.status();
    if (status == kOk) {
        {
            // Stored before the callback and the online event run, so that both can at once make
            // calls that require a session.
            std::lock_guard<std::mutex> lock(credentialsMutex_);
            credentials_.sessionId = response.sessionid();
        }
        TAVRIN_LOG(logger_, Info) << "Authenticated with kovra. Our session is " << response.sessionid();
        // A connection that authenticates is a success: later losses start counting afresh.
        reconnectAttempts_.store(0, std::memory_order_release);
        if (request.statusCallback) {
            request.statusCallback(RequestStatus::Ok, status, response.sessionid());
        }
        onlineEventHandler_->Trigger(*this);
        return;
    }
    // Refused credentials are not offered again: they are forgotten and the connection ends.
    {
        std::lock_guard<std::mutex> lock(credentialsMutex_);
        credentials_ = Credentials();
    }
    // Cleared ahead of Disconnect, so that a close or an error arriving in between does not start
    // a reconnection with credentials that were just forgotten.
    wantsConnection_.store(false, std::memory_order_release);
    TAVRIN_LOG(logger_, Warn) << "Authentication with kovra failed [" << status << "]";
    if (request.statusCallback) {
        request.statusCallback(RequestStatus::Failed, status, std::string());
    }
    // Listeners have to be told here, because the close that Disconnect brings about is ignored by
    // OnClosed.
    offlineEventHandler_->Trigger(*this);
    Disconnect();
}

// --- Reconnection ---------------------------------------------------------------------------------------

void Protocol::DisconnectWebSocketLater() {
    // Hands the close to the dispatcher, so that a socket event which leads here, as an error does
    // through Reconnect, does not close the socket from within its own handler. The task holds the
    // socket itself: if SetWebSocket swaps it meanwhile, the old one is still the one that is
    // closed.
    const auto webSocket = webSocket_.Load();
    if (!webSocket) {
        return;
    }
    try {
        dispatcher_->Dispatch([webSocket] { webSocket->Disconnect(); }, kReconnectDescription);
    } catch (const std::exception& exception) {
        // The managed socket disconnects on a thread of its own, so this caller does not wait either.
        TAVRIN_LOG(logger_, Warn) << "Unable to dispatch the disconnection [" << exception.what() << "]";
        webSocket->Disconnect();
    }
}

// Schedules the next attempt or gives up. Losses, failed attempts and settled network changes all
// end up here, and a call that gets as far as scheduling uses up one of the six attempts. Requests
// sent earlier are not touched; they stay pending until a reply, the sweep or Disconnect answers
// them.
void Protocol::Reconnect() {
    if (!wantsConnection_.load(std::memory_order_acquire)) {
        return;
    }
    // Without a network an attempt would be wasted, so none is counted.
    // OnNetworkConnectionTypeHasChanged starts again once a network is back.
    if (networkConnectionType_.load(std::memory_order_acquire) == network::NetworkConnectionType::NotConnected) {
        TAVRIN_LOG(logger_, Info) << "Deferring reconnection until network connection is established";
        ChangeStatus(ConnectionStatus::Disconnected);
        return;
    }
    const uint64_t attempts = reconnectAttempts_.load(std::memory_order_acquire);
    if (attempts >= kMaximumReconnectAttempts) {
        TAVRIN_LOG(logger_, Warn) << "Connection to kovra closed after [" << attempts << "] retries.";
        ChangeStatus(ConnectionStatus::Disconnected);
        // At the maximum, offline is triggered only if no session id is held, as after a first
        // Connect that never got through.
        if (GetSessionId().empty()) {
            offlineEventHandler_->Trigger(*this);
        }
        return;
    }
    // fetch_add returns the count from before the increment, so the first attempt passes 0 to the
    // backoff calculation and the sixth passes 5.
    const uint64_t attempt = reconnectAttempts_.fetch_add(1, std::memory_order_acq_rel);
    // Set ahead of the disconnect further down: the close which that causes then finds
    // Reconnecting and is ignored by OnClosed.
    ChangeStatus(ConnectionStatus::Reconnecting);
    const auto delay = backoffDelayCalculator_->CalculateDelay(attempt, kReconnectBaseDelay);
    std::unique_ptr<disposable::IDisposable> previous;
    {
        std::lock_guard<std::mutex> lock(reconnectMutex_);
        // An attempt that is still waiting is taken out and dropped, so that two timers do not
        // both call Connect on the socket. As in the destructor, the release happens after the
        // lock.
        previous = std::move(reconnectDisposable_);
    }
    previous.reset();
    TAVRIN_LOG(logger_, Info) << "Attempting to reconnect in [" << delay.count() << "ms"
                              << "].";
    DisconnectWebSocketLater();
    const std::weak_ptr<Protocol> weakSelf = weak_from_this();
    try {
        auto task = dispatcher_->DispatchInCancelable(
            delay,
            [weakSelf] {
                const auto self = weakSelf.lock();
                if (!self) {
                    return;
                }
                // Much can change during the wait, so the socket and the status are read afresh.
                // The attempt goes ahead only if the status is still Reconnecting; after a
                // Disconnect, a task that could no longer be cancelled ends here.
                const auto webSocket = self->webSocket_.Load();
                if (!webSocket ||
                    self->connectionStatus_.load(std::memory_order_acquire) != ConnectionStatus::Reconnecting) {
                    return;
                }
                TAVRIN_LOG(self->logger_, Info) << "Attempting to reconnect.";
                try {
                    webSocket->Connect();
                } catch (const std::exception& exception) {
                    TAVRIN_LOG(self->logger_, Warn) << "Reconnection failed [" << exception.what() << "]";
                    // Goes through the same counting as any other failure, so a socket whose
                    // Connect keeps throwing ends at the maximum and does not loop for ever.
                    self->Reconnect();
                }
            },
            kReconnectDescription);
        std::lock_guard<std::mutex> lock(reconnectMutex_);
        reconnectDisposable_ = std::move(task);
    } catch (const std::exception& exception) {
        // Nothing is scheduled, so the status must not claim a reconnection.
        TAVRIN_LOG(logger_, Warn) << "Unable to schedule the reconnection [" << exception.what() << "]";
        ChangeStatus(ConnectionStatus::Disconnected);
    }
}

void Protocol::OnNetworkConnectionTypeHasChanged(const network::NetworkConnectionType& type) {
    using network::NetworkConnectionType;
    // Stores the new type and fetches the old one in one step, so each notification compares
    // itself with the one directly before it. Storing it ahead of any decision also means that a
    // Reconnect started by the disconnect below already sees the new type.
    const auto previous = networkConnectionType_.exchange(type, std::memory_order_acq_rel);
    TAVRIN_LOG(logger_, Debug) << "Network connection type update received: [" << type << "], previous [" << previous
                               << "]";
    if (type == previous) {
        return;
    }
    // The rest follows from the close: if the status is Connected, OnClosed triggers offline and
    // calls Reconnect, which finds no network and stops at Disconnected.
    if (type == NetworkConnectionType::NotConnected) {
        DisconnectWebSocketLater();
        return;
    }
    // A first known type is no proof of a change, so a connection made in the meantime is kept.
    if (previous == NetworkConnectionType::Unknown) {
        TAVRIN_LOG(logger_, Info) << "Connected to [" << type << "], previous was unknown";
        return;
    }
    // Leaving WiFi, coming back from no network and moving to WiFi all lead to a reconnection. A
    // change between two other types falls through to the return and keeps the connection.
    if (previous == NetworkConnectionType::WiFi) {
        TAVRIN_LOG(logger_, Info) << "Connected to [" << type << "], previously WiFi, reconnecting...";
    } else if (previous == NetworkConnectionType::NotConnected) {
        TAVRIN_LOG(logger_, Info) << "Connected to a network with type [" << type << "], attempting to reconnect...";
    } else if (type == NetworkConnectionType::WiFi) {
        TAVRIN_LOG(logger_, Info) << "Connected to WiFi, previously [" << previous << "], reconnecting...";
    } else {
        return;
    }
    if (!wantsConnection_.load(std::memory_order_acquire)) {
        return;
    }
    // A network that settles for a while gets one reconnection, however often it changed meanwhile.
    const std::weak_ptr<Protocol> weakSelf = weak_from_this();
    try {
        auto task = dispatcher_->DispatchInCancelable(
            settings_.networkChangeSettleDelay,
            [weakSelf] {
                if (const auto self = weakSelf.lock()) {
                    // The new network gets the full number of attempts, even if all six were used
                    // up on the old one.
                    self->reconnectAttempts_.store(0, std::memory_order_release);
                    self->Reconnect();
                }
            },
            kNetworkChangeDescription);
        std::unique_ptr<disposable::IDisposable> replaced;
        {
            // The new task is scheduled before the old one is replaced, so if scheduling throws,
            // the earlier task still stands. The replaced one is released when the enclosing block
            // ends, after the lock is gone.
            std::lock_guard<std::mutex> lock(reconnectMutex_);
            replaced = std::move(networkChangeDisposable_);
            networkChangeDisposable_ = std::move(task);
        }
    } catch (const std::exception& exception) {
        TAVRIN_LOG(logger_, Warn) << "Unable to schedule the reconnection for the new network [" << exception.what()
                                  << "]";
    }
}

// --- Requests -------------------------------------------------------------------------------------------

bool Protocol::TakeRequest(const std::string& requestId, Request* request) {
    // Moves the request out as its mapping is removed, so a second reply under the same id finds
    // nothing. When the id is unknown the target is left as it was; OnMessage relies on that,
    // since its empty Request then has no callback to call.
    return requests_.RemoveMappingIf(requestId, [request](Request* stored) {
        *request = std::move(*stored);
        return true;
    });
}

void Protocol::FailPendingRequests(const std::string& status) {
    // Goes through a list of ids fetched beforehand, because a callback may send a new request
    // while the loop runs; one added later is not in the list and stays pending. A request whose
    // reply was faster is gone when TakeRequest looks for it and is passed over.
    for (const auto& requestId : requests_.GetKeysVector()) {
        Request request;
        if (TakeRequest(requestId, &request)) {
            FailRequest(request, status);
        }
    }
}

void Protocol::ArmRequestDeadline() {
    const std::weak_ptr<Protocol> weakSelf = weak_from_this();
    // Expired while the destructor runs, when a callback being failed may still send something. A
    // task armed then could never reach the protocol.
    if (weakSelf.expired()) {
        return;
    }
    // Held during the dispatch as well. Should the task fire at once on another thread,
    // ExpireRequests waits for this mutex until the disposable and the flag are stored, and so
    // cannot clear them too early.
    std::lock_guard<std::mutex> lock(reconnectMutex_);
    // One sweep serves all requests together, so only the first request after a quiet spell starts
    // a timer.
    if (requestDeadlineArmed_) {
        return;
    }
    try {
        requestDeadlineDisposable_ = dispatcher_->DispatchInCancelable(
            settings_.requestTimeout,
            [weakSelf] {
                if (const auto self = weakSelf.lock()) {
                    self->ExpireRequests();
                }
            },
            kExpireRequestsDescription);
        // Raised only after the dispatch has succeeded; after a failure the next request sent
        // tries to arm the sweep again.
        requestDeadlineArmed_ = true;
    } catch (const std::exception& exception) {
        TAVRIN_LOG(logger_, Warn) << "Unable to arm the request deadline [" << exception.what() << "]";
    }
}

// Fails what has waited too long, both sent requests and the parked Connect. With a time-out of 10
// s, a request sent at 0 s arms the sweep and is failed at 10 s; one sent at 1 s is then only 9 s
// old, stays, and is failed by the next sweep at 20 s.
void Protocol::ExpireRequests() {
    std::unique_ptr<disposable::IDisposable> fired;
    {
        std::lock_guard<std::mutex> lock(reconnectMutex_);
        // Lowered before any callback runs, so that a request sent from one of them can arm the
        // next sweep. The fired task's disposable is released when the method ends, outside the
        // lock.
        requestDeadlineArmed_ = false;
        fired = std::move(requestDeadlineDisposable_);
    }
    const auto now = timeProvider_->GetSteadyClockTimePoint();
    const auto timeout = std::chrono::duration_cast<std::chrono::microseconds>(settings_.requestTimeout);
    // An age equal to the time-out counts as due. With a strict comparison the very request that
    // armed a punctual sweep could miss it and wait for a second one.
    auto isDue = [&](const Request& request) { return now - request.creationTime >= timeout; };
    for (const auto& requestId : requests_.GetKeysVector()) {
        Request request;
        // The age is tested on the stored request as part of its removal, so a reply that came
        // after the ids were listed leaves nothing to remove, and the loop goes on. A request that
        // is not yet due stays where it is.
        if (!requests_.RemoveMappingIf(requestId, [&](Request* stored) {
                if (!isDue(*stored)) {
                    return false;
                }
                request = std::move(*stored);
                return true;
            })) {
            continue;
        }
        TAVRIN_LOG(logger_, Warn) << "No reply to " << request.typeName << " request " << request.requestId
                                  << " within [" << settings_.requestTimeout.count() << "ms]";
        FailRequest(request, kTimeout);
    }
    boost::optional<Request> parked;
    bool stillParked = false;
    {
        // The parked Connect has no request id before Authenticate and so is not in requests_; it
        // needs a check of its own. It is swapped out under the lock and told after it.
        std::lock_guard<std::mutex> lock(credentialsMutex_);
        if (parkedConnect_ && isDue(*parkedConnect_)) {
            parked.swap(parkedConnect_);
        }
        stillParked = parkedConnect_.has_value();
    }
    if (parked) {
        TAVRIN_LOG(logger_, Warn) << "No authentication within [" << settings_.requestTimeout.count() << "ms]";
        FailRequest(*parked, kTimeout);
    }
    // A sweep per time-out: a request is failed between one and two time-outs after it was sent.
    if (requests_.Size() > 0 || stillParked) {
        // With nothing left waiting the sweep stops, and the next SendRequest or
        // ParkConnectCallback starts it again.
        ArmRequestDeadline();
    }
}

// Puts the payload into an envelope, registers the request and sends the frame. False means that
// no callback has been called and the caller has to report the failure itself; after true the
// answer comes from a reply, the sweep or the end of the connection.
bool Protocol::SendRequest(const Request& request) {
    const auto webSocket = webSocket_.Load();
    if (!webSocket) {
        return false;
    }
    ::mq::Request envelope;
    envelope.set_requestid(request.requestId);
    envelope.set_type(request.typeName);
    envelope.set_payload(request.payload);
    std::string frame;
    if (!envelope.SerializeToString(&frame)) {
        return false;
    }
    // Registered before the frame leaves, so that no reply can come before its request is pending.
    const bool registered = requests_.Insert(request.requestId, request);
    if (webSocket->Send(frame)) {
        // Armed only once the frame is accepted, since a refused request is taken out again and
        // needs no deadline.
        ArmRequestDeadline();
        return true;
    }
    // Refused: the caller is told now, so nothing may answer it later.
    if (registered) {
        // Skipped when the insert failed, because a mapping under this id would then belong to
        // somebody else.
        requests_.RemoveMapping(request.requestId);
    }
    return false;
}

// Common way out for the calls below: they fill in the callbacks and the message, and the time,
// id, type name and payload are added here. The type name travels in the envelope beside the
// payload and says what the bytes are. A request that cannot be serialised or sent is failed
// through its callback before this method returns.
template <typename Message>
void Protocol::SendMessage(const Message& message, Request&& request) {
    request.creationTime = timeProvider_->GetSteadyClockTimePoint();
    request.requestId = NextRequestId();
    request.typeName = message.GetTypeName();
    const bool serialised = message.IsInitialized() && message.AppendPartialToString(&request.payload);
    if (serialised && SendRequest(request)) {
        return;
    }
    TAVRIN_LOG(logger_, Warn) << "Failed to send " << request.typeName;
    FailRequest(request, kSendFailed);
}

namespace {

// Sends the latency in whole milliseconds: 42,900 microseconds become "rtt[http]=42", and anything
// from 0 to 999 becomes 0. Without a measured value no option is added.
void AddEndpointLatency(const boost::optional<std::chrono::microseconds>& endpointLatency,
                        ::kovra::SetupStream* setupStream) {
    if (!endpointLatency) {
        return;
    }
    const int64_t milliseconds = endpointLatency->count() / 1000;
    setupStream->mutable_createstream()->add_options("rtt[http]=" + std::to_string(milliseconds));
}

}  // namespace

// Asks the backend to create a stream and to make the offer for it. A successful reply calls
// createStreamCallback with the stream's data and then, if it carries an offer, offerCallback with
// the SDP; a failed creation is told through createStreamCallback alone. The answer goes back
// through SetAnswerDescription.
void Protocol::CreateUploader(const std::string& streamToken, const network::NetworkConnectionType& networkType,
                              const boost::optional<std::chrono::microseconds>& endpointLatency,
                              const CreateStreamCallback& createStreamCallback, const StatusCallback& offerCallback,
                              const std::vector<std::string>& tags) {
    const auto sessionId = GetSessionId();
    // The session is tested before the token, so a call that lacks both is refused with
    // "valid-session-required". Refusals reach the callback before the method returns, and nothing
    // is sent.
    const char* refusal = sessionId.empty()     ? "valid-session-required"
                          : streamToken.empty() ? "stream-token-required-argument"
                                                : nullptr;
    if (refusal != nullptr) {
        if (createStreamCallback) {
            createStreamCallback(RequestStatus::Failed, refusal, CreateStreamData());
        }
        return;
    }
    ::kovra::SetupStream message;
    message.set_streamtoken(streamToken);
    auto* createStream = message.mutable_createstream();
    createStream->set_sessionid(sessionId);
    createStream->set_connectiontype(static_cast<::kovra::NetworkConnectionType>(KovraUtilities::Convert(networkType)));
    AddEndpointLatency(endpointLatency, &message);
    for (const auto& tag : tags) {
        createStream->add_tags(tag);
    }
    auto* offer = createStream->mutable_createofferdescription();
    offer->set_streamid("");
    offer->add_options("upload");
    offer->set_apiversion(info_.apiVersion);
    Request request;
    request.createStreamCallback = createStreamCallback;
    request.offerCallback = offerCallback;
    SendMessage(message, std::move(request));
}

// Names a source URI and asks for no offer, so there is no offer callback and the exchange ends
// with createStreamCallback. The tags go into the remote-tag list here, where the other overload
// fills the plain one.
void Protocol::CreateUploader(const std::string& streamToken, const std::string& streamUri,
                              const network::NetworkConnectionType& networkType,
                              const boost::optional<std::chrono::microseconds>& endpointLatency,
                              const CreateStreamCallback& createStreamCallback, const std::vector<std::string>& tags,
                              const std::vector<std::string>& options) {
    const auto sessionId = GetSessionId();
    const char* refusal = sessionId.empty()     ? "valid-session-required"
                          : streamToken.empty() ? "stream-token-required-argument"
                                                : nullptr;
    if (refusal != nullptr) {
        if (createStreamCallback) {
            createStreamCallback(RequestStatus::Failed, refusal, CreateStreamData());
        }
        return;
    }
    ::kovra::SetupStream message;
    message.set_streamtoken(streamToken);
    auto* createStream = message.mutable_createstream();
    createStream->set_sessionid(sessionId);
    createStream->set_sourceuri(streamUri);
    createStream->set_connectiontype(static_cast<::kovra::NetworkConnectionType>(KovraUtilities::Convert(networkType)));
    AddEndpointLatency(endpointLatency, &message);
    for (const auto& tag : tags) {
        createStream->add_remotetags(tag);
    }
    for (const auto& option : options) {
        createStream->add_options(option);
    }
    Request request;
    request.createStreamCallback = createStreamCallback;
    SendMessage(message, std::move(request));
}

// Runs like the CreateUploader that asks for an offer, with "download" as the offer's option in
// place of "upload".
void Protocol::CreateDownloader(const std::string& streamToken, const network::NetworkConnectionType& networkType,
                                const boost::optional<std::chrono::microseconds>& endpointLatency,
                                const CreateStreamCallback& createStreamCallback, const StatusCallback& offerCallback,
                                const tavrin::kovra::SubscribeOptions& subscribeOptions) {
    const auto sessionId = GetSessionId();
    const char* refusal = sessionId.empty()     ? "valid-session-required"
                          : streamToken.empty() ? "stream-token-required-argument"
                                                : nullptr;
    if (refusal != nullptr) {
        if (createStreamCallback) {
            createStreamCallback(RequestStatus::Failed, refusal, CreateStreamData());
        }
        return;
    }
    ::kovra::SetupStream message;
    message.set_streamtoken(streamToken);
    auto* createStream = message.mutable_createstream();
    // An empty id leaves the field unset, so the message does not name an origin stream at all.
    if (!subscribeOptions.OriginStreamId.empty()) {
        createStream->set_originstreamid(subscribeOptions.OriginStreamId);
    }
    createStream->set_sessionid(sessionId);
    createStream->set_connectiontype(static_cast<::kovra::NetworkConnectionType>(KovraUtilities::Convert(networkType)));
    AddEndpointLatency(endpointLatency, &message);
    auto* offer = createStream->mutable_createofferdescription();
    offer->set_streamid("");
    offer->add_options("download");
    offer->set_apiversion(info_.apiVersion);
    Request request;
    // Both callbacks go into one request because a single reply can bring both results. If the
    // request itself fails, FailRequest tells only the first of them.
    request.createStreamCallback = createStreamCallback;
    request.offerCallback = offerCallback;
    SendMessage(message, std::move(request));
}

// Sends the SDP that answers the offer received through a setup's offer callback. The reply comes
// back by way of SetRemoteDescriptionResponse, which hands the SDP it contains to the plain status
// callback.
void Protocol::SetAnswerDescription(const std::string& streamId, const std::string& sdp,
                                    const StatusCallback& callback) {
    const char* refusal = GetSessionId().empty() ? "valid-session-required"
                          : streamId.empty()     ? "stream-id-required-argument"
                                                 : nullptr;
    if (refusal != nullptr) {
        if (callback) {
            callback(RequestStatus::Failed, refusal, std::string());
        }
        return;
    }
    ::kovra::SetRemoteDescription message;
    message.set_streamid(streamId);
    auto* description = message.mutable_sessiondescription();
    description->set_type(::kovra::answer);
    description->set_sdp(sdp);
    message.set_apiversion(info_.apiVersion);
    Request request;
    request.statusCallback = callback;
    SendMessage(message, std::move(request));
}

// The reply carries no value, so on success the callback gets an empty result beside the status.
// The reason is passed on as given, even when empty.
void Protocol::DestroyStream(const std::string& streamId, const std::string& reason, const StatusCallback& callback) {
    const char* refusal = GetSessionId().empty() ? "valid-session-required"
                          : streamId.empty()     ? "stream-id-required-argument"
                                                 : nullptr;
    if (refusal != nullptr) {
        if (callback) {
            callback(RequestStatus::Failed, refusal, std::string());
        }
        return;
    }
    ::kovra::DestroyStream message;
    message.set_streamid(streamId);
    message.set_reason(reason);
    Request request;
    request.statusCallback = callback;
    SendMessage(message, std::move(request));
}

namespace {

// Returns the refusal for the first argument that is empty, or null when both are present; with
// both empty the caller hears about the application id. The texts are string literals, so the
// pointer stays valid.
const char* CheckApplication(const std::string& applicationId, const std::string& secret) {
    if (applicationId.empty()) {
        return "application-id-required-argument";
    }
    if (secret.empty()) {
        return "secret-required-argument";
    }
    return nullptr;
}

}  // namespace

// Asks for no session, because the message itself carries the application id and the secret. The
// issued token arrives as the callback's result string.
void Protocol::IssueAuthenticationToken(const std::string& applicationId, const std::string& secret,
                                        const std::vector<std::string>& capabilities, const StatusCallback& callback) {
    if (const char* refusal = CheckApplication(applicationId, secret)) {
        if (callback) {
            callback(RequestStatus::Failed, refusal, std::string());
        }
        return;
    }
    ::kovra::IssueAuthenticationToken message;
    message.set_applicationid(applicationId);
    message.set_secret(secret);
    for (const auto& capability : capabilities) {
        message.add_capabilities(capability);
    }
    Request request;
    request.statusCallback = callback;
    SendMessage(message, std::move(request));
}

void Protocol::IssueStreamToken(const std::string& applicationId, const std::string& secret,
                                const std::string& sessionId, const std::vector<std::string>& capabilities,
                                const StatusCallback& callback) {
    // Null says that no origin stream is meant. An empty id passed through the other overload is
    // something else and is refused.
    SendStreamToken(applicationId, secret, sessionId, nullptr, capabilities, callback);
}

void Protocol::IssueStreamToken(const std::string& applicationId, const std::string& secret,
                                const std::string& sessionId, const std::string& originStreamId,
                                const std::vector<std::string>& capabilities, const StatusCallback& callback) {
    SendStreamToken(applicationId, secret, sessionId, &originStreamId, capabilities, callback);
}

// Shared body of both IssueStreamToken overloads. The origin id is read only before this method
// returns, so the pointer may refer to the caller's own argument.
void Protocol::SendStreamToken(const std::string& applicationId, const std::string& secret,
                               const std::string& sessionId, const std::string* originStreamId,
                               const std::vector<std::string>& capabilities, const StatusCallback& callback) {
    const char* refusal = CheckApplication(applicationId, secret);
    // Each further check runs only while nothing has been refused, so the first fault is the one
    // reported: an empty secret together with an empty session id gives
    // "secret-required-argument".
    if (refusal == nullptr && sessionId.empty()) {
        refusal = "session-id-required-argument";
    }
    if (refusal == nullptr && originStreamId != nullptr && originStreamId->empty()) {
        refusal = "origin-stream-id-required-argument";
    }
    if (refusal != nullptr) {
        if (callback) {
            callback(RequestStatus::Failed, refusal, std::string());
        }
        return;
    }
    ::kovra::IssueStreamToken message;
    message.set_applicationid(applicationId);
    message.set_secret(secret);
    message.set_sessionid(sessionId);
    if (originStreamId != nullptr) {
        message.set_originstreamid(*originStreamId);
    }
    for (const auto& capability : capabilities) {
        message.add_capabilities(capability);
    }
    Request request;
    request.statusCallback = callback;
    SendMessage(message, std::move(request));
}

// Authorised by application id and secret, with no session needed. The start is sent only when
// non-empty. The ids in the reply reach the callback in the order received, and also accompany a
// failing status.
void Protocol::ListStreams(const std::string& applicationId, const std::string& secret, uint32_t length,
                           const std::vector<std::string>& options, const ListStreamsCallback& callback,
                           const std::string& start) {
    if (const char* refusal = CheckApplication(applicationId, secret)) {
        if (callback) {
            callback(RequestStatus::Failed, refusal, std::vector<std::string>());
        }
        return;
    }
    ::kovra::ListStreams message;
    message.set_applicationid(applicationId);
    message.set_secret(secret);
    message.set_length(length);
    for (const auto& option : options) {
        message.add_options(option);
    }
    if (!start.empty()) {
        message.set_start(start);
    }
    Request request;
    request.listStreamsCallback = callback;
    SendMessage(message, std::move(request));
}

// The reply has nothing but a status to offer, so the callback receives that text as its result
// too, on success and on failure.
void Protocol::Ping(const std::string& service, uint64_t, const StatusCallback& callback) {
    ::cluster::PingService message;
    message.set_service(service);
    Request request;
    request.statusCallback = callback;
    SendMessage(message, std::move(request));
}

// --- Incoming messages ----------------------------------------------------------------------------------

void Protocol::OnMessage(const networking::IWebSocket&, const std::string& message) {
    ::mq::Response envelope;
    // A frame that is not an envelope yields no id to match, so its size and first bytes are
    // logged and nobody is told; a request it was meant to answer stays pending until the sweep.
    if (!envelope.ParseFromString(message)) {
        TAVRIN_LOG(logger_, Warn) << "Failed to decode response of " << message.size()
                                  << " bytes: " << HexPrefix(message);
        return;
    }
    const std::string requestId = envelope.requestid();
    const std::string typeName = envelope.type();
    const std::string payload = envelope.payload();
    // Pushed events answer no request: one pending under the same id stays pending for its reply.
    const bool isEvent = typeName == TypeNameOf<::kovra::StreamEnded>() ||
                         typeName == TypeNameOf<::chat::RoomEvent>() ||
                         typeName == TypeNameOf<::chat::RoomConversationEvent>();
    Request request;
    // From here the request is out of requests_, so neither the sweep nor a disconnect will answer
    // it and the code below has to. With no id or an unknown one the Request stays empty, with
    // none of its callbacks set.
    if (!requestId.empty() && !isEvent) {
        TakeRequest(requestId, &request);
    }

    bool handled = false;
    if (typeName == TypeNameOf<::mq::Error>()) {
        ::mq::Error error;
        // The assignment inside the condition is intended. A payload that does not parse leaves
        // handled false, here and in the branches below, and the request is then failed at the end
        // of the method.
        if ((handled = error.ParseFromString(payload))) {
            TAVRIN_LOG(logger_, Error) << "Received error '" << error.reason() << "' for request " << request.requestId;
            // The backend's reason becomes the status that the caller sees, whichever kind of
            // callback the request holds.
            FailRequest(request, error.reason());
        }
    } else if (typeName == TypeNameOf<::kovra::AuthenticateResponse>()) {
        ::kovra::AuthenticateResponse response;
        if ((handled = response.ParseFromString(payload))) {
            HandleAuthenticateResponse(payload, request);
        }
    } else if (typeName == TypeNameOf<::kovra::SetupStreamResponse>()) {
        ::kovra::SetupStreamResponse response;
        if ((handled = response.ParseFromString(payload))) {
            // A setup reply without a creation part is given the default instance. That has no
            // embedded replies, so HandleCreatedStream then finds nothing to deliver.
            const auto& created = response.has_createstreamresponse()
                                      ? response.createstreamresponse()
                                      : ::kovra::CreateStreamResponse::default_instance();
            const auto data = KovraUtilities::Convert(created);
            // Called before HandleCreatedStream, so the caller already has the stream's data when
            // the offer arrives. With a failing status the offer callback is not called at all.
            CreateStreamResponse(request, response.status(), data);
            if (response.status() == kOk) {
                HandleCreatedStream(created, request);
            }
        }
    } else if (typeName == TypeNameOf<::kovra::CreateStreamResponse>()) {
        ::kovra::CreateStreamResponse response;
        // The same steps for a creation reply that comes without the setup wrapper; the status is
        // then read from the creation message itself.
        if ((handled = response.ParseFromString(payload))) {
            CreateStreamResponse(request, response.status(), KovraUtilities::Convert(response));
            if (response.status() == kOk) {
                HandleCreatedStream(response, request);
            }
        }
    } else if (typeName == TypeNameOf<::kovra::SetRemoteDescriptionResponse>()) {
        ::kovra::SetRemoteDescriptionResponse response;
        if ((handled = response.ParseFromString(payload))) {
            SetRemoteDescriptionResponse(request, response.status(), response.sessiondescription().sdp());
        }
    } else if (typeName == TypeNameOf<::kovra::DestroyStreamResponse>()) {
        ::kovra::DestroyStreamResponse response;
        if ((handled = response.ParseFromString(payload))) {
            HandleStatusReply(request, response.status(), std::string(), std::string(), "Destroy stream failed [",
                              "Missing destroy stream callback");
        }
    } else if (typeName == TypeNameOf<::kovra::StreamEnded>()) {
        ::kovra::StreamEnded event;
        if ((handled = event.ParseFromString(payload))) {
            // Pushed by the backend, with no request behind it; the stream id tells listeners
            // which stream is meant.
            streamEndedEventHandler_->Trigger(*this, event.streamid(), StreamEndedData{event.reason()});
        }
    } else if (typeName == TypeNameOf<::kovra::IssueAuthenticationTokenResponse>()) {
        ::kovra::IssueAuthenticationTokenResponse response;
        if ((handled = response.ParseFromString(payload))) {
            HandleStatusReply(request, response.status(), response.authenticationtoken(), std::string(),
                              "Failed to issue authentication token with status [",
                              "Missing issue authentication token callback");
        }
    } else if (typeName == TypeNameOf<::kovra::IssueStreamTokenResponse>()) {
        ::kovra::IssueStreamTokenResponse response;
        if ((handled = response.ParseFromString(payload))) {
            HandleStatusReply(request, response.status(), response.streamtoken(), std::string(),
                              "Failed to issue stream token with status [", "Missing issue stream token callback");
        }
    } else if (typeName == TypeNameOf<::kovra::ListStreamsResponse>()) {
        ::kovra::ListStreamsResponse response;
        if ((handled = response.ParseFromString(payload))) {
            std::vector<std::string> streamIds;
            streamIds.reserve(response.streams_size());
            for (const auto& stream : response.streams()) {
                streamIds.push_back(stream.streamid());
            }
            if (response.status() == kOk) {
                if (request.listStreamsCallback) {
                    request.listStreamsCallback(RequestStatus::Ok, response.status(), streamIds);
                } else {
                    // Logs and goes on to the end of the method; handled is already true, so the
                    // request is not failed as unsupported as well.
                    TAVRIN_PROTOCOL_MISSING_CALLBACK("Missing list streams callback");
                }
            } else {
                TAVRIN_LOG(logger_, Warn) << "Failed to list streams with status [" << response.status() << "]";
                if (request.listStreamsCallback) {
                    request.listStreamsCallback(RequestStatus::Failed, response.status(), streamIds);
                }
            }
        }
    } else if (typeName == TypeNameOf<::cluster::PingServiceResponse>()) {
        ::cluster::PingServiceResponse response;
        if ((handled = response.ParseFromString(payload))) {
            HandleStatusReply(request, response.status(), response.status(), response.status(),
                              "Failed to ping with status [", "Missing ping callback");
        }
    } else if (!HandleRoomMessage(typeName, payload, request, &handled)) {
        TAVRIN_LOG(logger_, Warn) << "Received unsupported message: " << typeName;
    }
    if (!handled) {
        // Reached by an unknown type and by a payload that did not parse. The request has already
        // been taken out, so without this call its caller would wait for an answer that nobody can
        // give any more. For a pushed event the request is empty and the call does nothing.
        FailRequest(request, kUnsupported);
        TAVRIN_LOG(logger_, Warn) << "Failed to parse message: " << typeName;
    }
}

// A creation reply can also bring the results of steps asked for along with it. Each is put into a
// temporary Request that holds only a status callback, so that HandleStatusReply can deliver it
// like a reply of its own.
template <typename Response>
bool Protocol::HandleCreatedStream(const Response& created, const Request& request) {
    if (created.has_setremotedescriptionresponse()) {
        const auto& reply = created.setremotedescriptionresponse();
        Request embedded;
        embedded.statusCallback = request.setRemoteDescriptionCallback;
        SetRemoteDescriptionResponse(embedded, reply.status(), reply.sessiondescription().sdp());
    }
    if (created.has_createofferdescriptionresponse()) {
        const auto& reply = created.createofferdescriptionresponse();
        Request embedded;
        embedded.statusCallback = request.offerCallback;
        CreateOfferDescriptionResponse(embedded, reply.status(), reply.sessiondescription().sdp());
    }
    return true;
}

// Hands over the stream's data only with status ok. On failure the callback gets an empty
// CreateStreamData, whatever the reply contained.
void Protocol::CreateStreamResponse(const Request& request, const std::string& status, const CreateStreamData& data) {
    if (status == kOk) {
        if (!request.createStreamCallback) {
            TAVRIN_PROTOCOL_MISSING_CALLBACK("Missing create stream callback");
            return;
        }
        request.createStreamCallback(RequestStatus::Ok, status, data);
        return;
    }
    TAVRIN_LOG(logger_, Warn) << "Create stream failed [" << status << "]";
    if (request.createStreamCallback) {
        request.createStreamCallback(RequestStatus::Failed, status, CreateStreamData());
    }
}

// Serves both the stand-alone reply and the one embedded in a creation reply. The SDP is delivered
// with status ok only; otherwise the result is an empty string.
void Protocol::SetRemoteDescriptionResponse(const Request& request, const std::string& status, const std::string& sdp) {
    HandleStatusReply(request, status, sdp, std::string(), "Set remote description failed [",
                      "Missing set remote description callback");
}

void Protocol::CreateOfferDescriptionResponse(const Request& request, const std::string& status,
                                              const std::string& sdp) {
    HandleStatusReply(request, status, sdp, std::string(), "Create offer description failed [",
                      "Missing create offer description callback");
}

// Common ending for replies that go to the plain status callback. failureText has to end with an
// open bracket, because the status and "]" are appended: "Destroy stream failed [" with a status
// of "gone" is logged as "Destroy stream failed [gone]". An absent callback is reported only on
// success, since a failure is logged anyway.
void Protocol::HandleStatusReply(const Request& request, const std::string& status, const std::string& result,
                                 const std::string& failureResult, const char* failureText,
                                 const char* missingCallbackText) {
    if (status == kOk) {
        if (!request.statusCallback) {
            TAVRIN_PROTOCOL_MISSING_CALLBACK(missingCallbackText);
            return;
        }
        request.statusCallback(RequestStatus::Ok, status, result);
        return;
    }
    TAVRIN_LOG(logger_, Warn) << failureText << status << "]";
    if (request.statusCallback) {
        request.statusCallback(RequestStatus::Failed, status, failureResult);
    }
}

// --- Rooms and chat -------------------------------------------------------------------------------------

namespace {

// Answers a call that fails its guards, before anything is sent. As it returns void, the methods
// below can write "return Refuse(...)" and leave in one statement.
template <typename Callback, typename Result>
void Refuse(const Callback& callback, const char* refusal, const Result& empty) {
    if (callback) {
        callback(RequestStatus::Failed, refusal, empty);
    }
}

// One shared empty result, built on first use, so the reference stays valid after the refusing
// method has returned.
const JoinGetInfoRoomReponseData& NoRoomInfo() {
    static const JoinGetInfoRoomReponseData empty;
    return empty;
}

// Wall-clock time for the timestamps sent to the backend. Request deadlines use the steady clock
// instead, so a change to the device's clock does not make a request expire early or late.
int64_t NowInMilliseconds(const environment::ITimeProvider& timeProvider) {
    return RoomUtilities::ToMilliseconds(timeProvider.GetSystemClockTimePoint());
}

}  // namespace

// At least one of room id and alias has to be given; if both are, both are sent. A refusal passes
// an empty result.
void Protocol::GetRoomInfo(const boost::optional<std::string>& roomId, const boost::optional<std::string>& alias,
                           const JoinGetInfoRoomCallback& callback) {
    const auto sessionId = GetSessionId();
    if (sessionId.empty()) {
        return Refuse(callback, "valid-session-required", NoRoomInfo());
    }
    if (!roomId && !alias) {
        return Refuse(callback, "room-id-or-alias-required", NoRoomInfo());
    }
    ::chat::GetRoomInfo message;
    if (roomId) {
        message.set_roomid(*roomId);
    }
    if (alias) {
        message.set_alias(*alias);
    }
    message.set_sessionid(sessionId);
    Request request;
    request.roomInfoCallback = callback;
    SendMessage(message, std::move(request));
}

// Sends the caller's own member record along with the room id or alias. The reply can bring the
// room, its members and the backend's record of this member, which HandleRoomMessage gathers into
// one result.
void Protocol::JoinRoom(const boost::optional<std::string>& roomId, const boost::optional<std::string>& alias,
                        const api::protocol::MemberData& self, const std::vector<std::string>& options,
                        const JoinGetInfoRoomCallback& callback) {
    const auto sessionId = GetSessionId();
    if (sessionId.empty()) {
        return Refuse(callback, "valid-session-required", NoRoomInfo());
    }
    if (!roomId && !alias) {
        return Refuse(callback, "room-id-or-alias-required", NoRoomInfo());
    }
    ::chat::JoinRoom message;
    if (roomId) {
        message.set_roomid(*roomId);
    }
    if (alias) {
        message.set_alias(*alias);
    }
    message.set_sessionid(sessionId);
    *message.mutable_member() = RoomUtilities::Convert(self);
    for (const auto& option : options) {
        message.add_options(option);
    }
    message.set_timestamp(NowInMilliseconds(*timeProvider_));
    Request request;
    request.joinRoomCallback = callback;
    SendMessage(message, std::move(request));
}

// On success and failure the callback's result repeats the reply's status text. The same holds for
// destroying or updating a room and for sending a message to one.
void Protocol::LeaveRoom(const std::string& roomId, const StatusCallback& callback) {
    const auto sessionId = GetSessionId();
    if (sessionId.empty()) {
        return Refuse(callback, "valid-session-required", std::string());
    }
    ::chat::LeaveRoom message;
    message.set_roomid(roomId);
    message.set_sessionid(sessionId);
    message.set_timestamp(NowInMilliseconds(*timeProvider_));
    Request request;
    request.statusCallback = callback;
    SendMessage(message, std::move(request));
}

void Protocol::CreateRoom(const api::protocol::RoomData& room, const CreateRoomCallback& callback) {
    const auto sessionId = GetSessionId();
    if (sessionId.empty()) {
        return Refuse(callback, "valid-session-required", boost::optional<api::protocol::RoomData>());
    }
    ::chat::CreateRoom message;
    *message.mutable_room() = ChatUtilities::Convert(room);
    message.set_sessionid(sessionId);
    Request request;
    request.createRoomCallback = callback;
    SendMessage(message, std::move(request));
}

void Protocol::DestroyRoom(const std::string& roomId, const StatusCallback& callback) {
    if (GetSessionId().empty()) {
        return Refuse(callback, "valid-session-required", std::string());
    }
    ::chat::DestroyRoom message;
    message.set_roomid(roomId);
    Request request;
    request.statusCallback = callback;
    SendMessage(message, std::move(request));
}

void Protocol::UpdateRoom(const api::protocol::RoomData& room, const StatusCallback& callback) {
    const auto sessionId = GetSessionId();
    if (sessionId.empty()) {
        return Refuse(callback, "valid-session-required", std::string());
    }
    ::chat::UpdateRoom message;
    *message.mutable_room() = ChatUtilities::Convert(room);
    message.set_sessionid(sessionId);
    // Tells the backend when the update was sent; the time is taken here and not from the room
    // data.
    message.set_timestamp(NowInMilliseconds(*timeProvider_));
    Request request;
    request.statusCallback = callback;
    SendMessage(message, std::move(request));
}

// Without a room id the message names no room. On success the callback receives the update time
// from the reply, or none if the reply has no time.
void Protocol::UpdateMember(const api::protocol::MemberUpdateData& member, const boost::optional<std::string>& roomId,
                            const std::vector<std::string>& options, const UpdateMemberCallback& callback) {
    const auto sessionId = GetSessionId();
    if (sessionId.empty()) {
        return Refuse(callback, "valid-session-required", boost::optional<api::common::SystemTimePoint>());
    }
    ::chat::UpdateMember message;
    message.set_sessionid(sessionId);
    if (roomId) {
        message.set_roomid(*roomId);
    }
    for (const auto& option : options) {
        message.add_options(option);
    }
    *message.mutable_member() = ChatUtilities::Convert(member);
    message.set_timestamp(NowInMilliseconds(*timeProvider_));
    Request request;
    request.updateMemberCallback = callback;
    SendMessage(message, std::move(request));
}

// The callback waits for the backend's reply, so Ok means that the backend answered with "ok" and
// not merely that the frame left.
void Protocol::SendMessageToRoom(const std::string& roomId, const api::protocol::ChatMessageData& chatMessage,
                                 const StatusCallback& callback) {
    if (roomId.empty()) {
        return Refuse(callback, "valid-room-required", std::string());
    }
    ::chat::SendMessageToRoom message;
    message.set_roomid(roomId);
    *message.mutable_chatmessage() = ChatUtilities::Convert(chatMessage);
    Request request;
    request.statusCallback = callback;
    SendMessage(message, std::move(request));
}

// Either message id may be absent and is then left out of the request, so that side of the range
// is not limited. Each refusal passes an empty list.
void Protocol::FetchRoomConversation(const std::string& roomId, const boost::optional<std::string>& afterMessageId,
                                     const boost::optional<std::string>& beforeMessageId, uint64_t batchSize,
                                     const std::vector<std::string>& mimeTypes,
                                     const std::vector<api::protocol::RoomConversationOption>& options,
                                     const FetchRoomConversationCallback& callback) {
    const std::vector<api::protocol::ChatMessageData> none;
    const auto sessionId = GetSessionId();
    if (sessionId.empty()) {
        return Refuse(callback, "valid-session-required", none);
    }
    if (roomId.empty()) {
        return Refuse(callback, "valid-room-required", none);
    }
    // The batch size goes out as a 32-bit number. Without this check the cast below would silently
    // turn 4,294,967,296 into 0.
    if (batchSize > std::numeric_limits<uint32_t>::max()) {
        return Refuse(callback, "bad-request", none);
    }
    ::chat::FetchRoomConversation message;
    message.set_sessionid(sessionId);
    message.set_roomid(roomId);
    if (afterMessageId) {
        message.set_aftermessageid(*afterMessageId);
    }
    if (beforeMessageId) {
        message.set_beforemessageid(*beforeMessageId);
    }
    message.set_batchsize(static_cast<uint32_t>(batchSize));
    for (const auto& mimeType : mimeTypes) {
        message.add_mimetypes(mimeType);
    }
    for (const auto& option : options) {
        message.add_options(ChatUtilities::Convert(option));
    }
    Request request;
    request.fetchRoomConversationCallback = callback;
    SendMessage(message, std::move(request));
}

// Asks for the number of participants per role; HandleRoomMessage turns the reply's list into a
// map keyed by role.
void Protocol::GetRoomParticipantInfo(const std::string& roomId, const GetRoomParticipantInfoCallback& callback) {
    const auto sessionId = GetSessionId();
    if (sessionId.empty()) {
        return Refuse(callback, "valid-session-required", GetRoomParticipantInfoResponseData());
    }
    if (roomId.empty()) {
        return Refuse(callback, "valid-room-required", GetRoomParticipantInfoResponseData());
    }
    ::chat::GetRoomParticipantInfo message;
    message.set_sessionid(sessionId);
    message.set_roomid(roomId);
    Request request;
    request.participantInfoCallback = callback;
    SendMessage(message, std::move(request));
}

namespace {

// The handler may take what it needs out of the decoded message.
template <typename Message, typename Handler>
bool Decode(const std::string& payload, const Handler& handler) {
    // The message lives only as long as this call, so a handler may move parts out of it but must
    // not keep a reference. False means that the handler did not run; OnMessage then fails the
    // request as unsupported.
    Message message;
    if (!message.ParseFromString(payload)) {
        return false;
    }
    handler(message);
    return true;
}

// Moves the room, members and options out of the response, so it can be used only once for each
// response. The status is not touched, and the callers still read it afterwards. A reply without a
// room gives none, which differs from a room with empty fields.
template <typename Response>
JoinGetInfoRoomReponseData ToRoomInfo(Response& response, boost::optional<api::protocol::MemberData>&& self) {
    boost::optional<api::protocol::RoomData> room;
    if (response.has_room()) {
        room = ChatUtilities::Convert(std::move(*response.mutable_room()));
    }
    std::vector<api::protocol::MemberData> members;
    members.reserve(response.members_size());
    for (auto& member : *response.mutable_members()) {
        members.push_back(RoomUtilities::Convert(std::move(member)));
    }
    std::vector<std::string> options;
    options.reserve(response.options_size());
    for (auto& option : *response.mutable_options()) {
        options.push_back(std::move(option));
    }
    return JoinGetInfoRoomReponseData(std::move(room), std::move(members), std::move(self), std::move(options));
}

}  // namespace

// Gives two answers: the return value says whether the type is known, and *decoded whether the
// payload parsed. For an unknown type *decoded keeps the false that OnMessage gave it, so that
// message is logged as unsupported and its request is failed too.
bool Protocol::HandleRoomMessage(const std::string& typeName, const std::string& payload, const Request& request,
                                 bool* decoded) {
    if (typeName == TypeNameOf<::chat::GetRoomInfoResponse>()) {
        *decoded = Decode<::chat::GetRoomInfoResponse>(payload, [&](::chat::GetRoomInfoResponse& response) {
            const auto data = ToRoomInfo(response, boost::none);
            // The data is passed for both outcomes, so a caller also sees what the backend sent
            // along with a failing status. Joining a room does the same.
            DeliverReply(request.roomInfoCallback, response.status(), response.status() == kOk, data, data,
                         "Failed to get room info with status [", "Missing get room info callback");
        });
    } else if (typeName == TypeNameOf<::chat::JoinRoomResponse>()) {
        *decoded = Decode<::chat::JoinRoomResponse>(payload, [&](::chat::JoinRoomResponse& response) {
            boost::optional<api::protocol::MemberData> self;
            // An absent record stays none, so the caller can tell it from a member with empty
            // fields.
            if (response.has_self()) {
                self = RoomUtilities::Convert(std::move(*response.mutable_self()));
            }
            const auto data = ToRoomInfo(response, std::move(self));
            DeliverReply(request.joinRoomCallback, response.status(), response.status() == kOk, data, data,
                         "Failed to join room with status [", "Missing join room callback");
        });
    } else if (typeName == TypeNameOf<::chat::LeaveRoomResponse>()) {
        *decoded = Decode<::chat::LeaveRoomResponse>(payload, [&](::chat::LeaveRoomResponse& response) {
            HandleStatusReply(request, response.status(), response.status(), response.status(),
                              "Failed to leave room with status [", "Missing leave room callback");
        });
    } else if (typeName == TypeNameOf<::chat::CreateRoomResponse>()) {
        *decoded = Decode<::chat::CreateRoomResponse>(payload, [&](::chat::CreateRoomResponse& response) {
            boost::optional<api::protocol::RoomData> room;
            if (response.has_room()) {
                room = ChatUtilities::Convert(std::move(*response.mutable_room()));
            }
            // A room that exists already counts as created: the callback gets Ok with the status
            // "already-exists", plus the room if the reply holds one. A caller to whom the
            // difference matters has to compare the status.
            const bool created = response.status() == kOk || response.status() == "already-exists";
            DeliverReply(request.createRoomCallback, response.status(), created, room, room,
                         "Failed to create room with status [", "Missing create room callback");
        });
    } else if (typeName == TypeNameOf<::chat::DestroyRoomResponse>()) {
        *decoded = Decode<::chat::DestroyRoomResponse>(payload, [&](::chat::DestroyRoomResponse& response) {
            HandleStatusReply(request, response.status(), response.status(), response.status(),
                              "Failed to destroy room with status [", "Missing destroy room callback");
        });
    } else if (typeName == TypeNameOf<::chat::UpdateRoomResponse>()) {
        *decoded = Decode<::chat::UpdateRoomResponse>(payload, [&](::chat::UpdateRoomResponse& response) {
            HandleStatusReply(request, response.status(), response.status(), response.status(),
                              "Failed to update room with status [", "Missing update room callback");
        });
    } else if (typeName == TypeNameOf<::chat::UpdateMemberResponse>()) {
        *decoded = Decode<::chat::UpdateMemberResponse>(payload, [&](::chat::UpdateMemberResponse& response) {
            boost::optional<api::common::SystemTimePoint> lastUpdate;
            // An unset field would read as its default number, and that would pass for a real
            // point in time.
            if (response.has_lastupdate()) {
                lastUpdate = RoomUtilities::FromMilliseconds(response.lastupdate());
            }
            // A refused member update is logged as Info, where the other calls leave the level to
            // DeliverReply's default.
            DeliverReply(request.updateMemberCallback, response.status(), response.status() == kOk, lastUpdate,
                         lastUpdate, "Failed to update member with status [", "Missing update member callback",
                         logging::LogLevel::Info);
        });
    } else if (typeName == TypeNameOf<::chat::SendMessageToRoomResponse>()) {
        *decoded = Decode<::chat::SendMessageToRoomResponse>(payload, [&](::chat::SendMessageToRoomResponse& response) {
            HandleStatusReply(request, response.status(), response.status(), response.status(),
                              "Failed to send message to room with status [", "Missing send message to room callback");
        });
    } else if (typeName == TypeNameOf<::chat::FetchRoomConversationResponse>()) {
        *decoded = Decode<::chat::FetchRoomConversationResponse>(
            payload, [&](::chat::FetchRoomConversationResponse& response) {
                std::vector<api::protocol::ChatMessageData> messages;
                messages.reserve(response.chatmessages_size());
                for (auto& message : *response.mutable_chatmessages()) {
                    messages.push_back(ChatUtilities::Convert(std::move(message)));
                }
                // The successful case is handled here so that the messages can be moved into the
                // callback, as DeliverReply takes its result by const reference. An absent
                // callback or a failing status goes on to DeliverReply; on failure the caller gets
                // an empty list.
                if (response.status() == kOk && request.fetchRoomConversationCallback) {
                    request.fetchRoomConversationCallback(RequestStatus::Ok, response.status(), std::move(messages));
                    return;
                }
                DeliverReply(request.fetchRoomConversationCallback, response.status(), response.status() == kOk,
                             messages, std::vector<api::protocol::ChatMessageData>(),
                             "Failed to fetch room conversation with status [",
                             "Missing fetch room conversation callback");
            });
    } else if (typeName == TypeNameOf<::chat::GetRoomParticipantInfoResponse>()) {
        *decoded = Decode<::chat::GetRoomParticipantInfoResponse>(
            payload, [&](::chat::GetRoomParticipantInfoResponse& response) {
                GetRoomParticipantInfoResponseData data;
                data.ParticipantCounts.reserve(response.participantcounts_size());
                // Without the test on the count, -3 would turn into an enormous unsigned number. A
                // role listed twice keeps its last count, because the assignment overwrites the
                // earlier one.
                for (const auto& count : response.participantcounts()) {
                    // A count below zero means nobody.
                    data.ParticipantCounts[RoomUtilities::Convert(count.role())] =
                        count.count() > 0 ? static_cast<uint64_t>(count.count()) : 0;
                }
                DeliverReply(request.participantInfoCallback, response.status(), response.status() == kOk, data,
                             GetRoomParticipantInfoResponseData(), "Failed to get room participant info with status [",
                             "Missing fetch get room participant info callback");
            });
    } else if (typeName == TypeNameOf<::chat::RoomEvent>()) {
        *decoded = Decode<::chat::RoomEvent>(payload, [&](::chat::RoomEvent& event) {
            // The listener count is taken before the trigger; the wrappers made in
            // RegisterRoomEventHandler count it down to find out which of them is the last and may
            // take the event.
            RoomEventDelivery delivery{ChatUtilities::Convert(std::move(event)), roomEventHandler_->GetListenerCount()};
            roomEventHandler_->Trigger(delivery);
        });
    } else if (typeName == TypeNameOf<::chat::RoomConversationEvent>()) {
        *decoded = Decode<::chat::RoomConversationEvent>(payload, [&](::chat::RoomConversationEvent& event) {
            roomConversationEventHandler_->Trigger(*this, ChatUtilities::Convert(std::move(event)));
        });
    } else {
        return false;
    }
    return true;
}

// Does for typed results what HandleStatusReply does for strings. Success is passed in separately
// from the status because creating a room has two successful statuses. A success without a
// callback is logged as such, while a failure without one leaves only the failure line, at the
// level the caller chose.
template <typename Callback, typename Result>
void Protocol::DeliverReply(const Callback& callback, const std::string& status, bool succeeded, const Result& result,
                            const Result& failureResult, const char* failureText, const char* missingCallbackText,
                            logging::LogLevel failureLevel) {
    if (succeeded) {
        if (!callback) {
            TAVRIN_PROTOCOL_MISSING_CALLBACK(missingCallbackText);
            return;
        }
        callback(RequestStatus::Ok, status, result);
        return;
    }
    TAVRIN_LOG_AT(logger_, failureLevel) << failureText << status << "]";
    if (callback) {
        callback(RequestStatus::Failed, status, failureResult);
    }
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
