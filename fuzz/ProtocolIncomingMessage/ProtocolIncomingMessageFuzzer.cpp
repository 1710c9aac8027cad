// Frames from the backend as the protocol client receives them on its socket: each frame goes through
// the dispatch with requests of every kind pending under the ids "0" to "17", so replies of any type meet
// callbacks of any kind. Nothing a frame holds may crash, throw or leave a callback called twice.
#include "Api/Networking/IWebSocket.h"
#include "Api/Protocol/Protocol.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Random/IRandomFloatGenerator.h"

#include "kovra.pb.h"
#include "mq.pb.h"

#include <google/protobuf/stubs/logging.h>
#include <boost/log/core/core.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace tavrin::sdk::api;

class AcceptingSocket : public networking::IWebSocket {
public:
    explicit AcceptingSocket(const std::shared_ptr<const tavrin::event::EventHandlerFactory>& factory)
        : open_(factory->CreateEventHandler<OpenEventHandler>()),
          message_(factory->CreateEventHandler<MessageEventHandler>()),
          error_(factory->CreateEventHandler<ErrorEventHandler>()),
          closed_(factory->CreateEventHandler<ClosedEventHandler>()) {}
    void Print(std::ostream* stream) const override { *stream << "AcceptingSocket"; }
    void Connect() override {}
    void Disconnect() override {}
    // Reports open from the start, even before Open() has fired the event, and Disconnect()
    // doesn't change that.
    bool IsOpen() const override { return true; }
    bool IsClosed() const override { return false; }
    std::unique_ptr<tavrin::disposable::IDisposable> RegisterOpenEventHandler(
        const OpenEventHandler::InternalDelegateType& listener) override {
        return open_->AddListener(listener, "");
    }
    std::unique_ptr<tavrin::disposable::IDisposable> RegisterMessageEventHandler(
        const MessageEventHandler::InternalDelegateType& listener) override {
        // Listeners are accepted but this event is not triggered here, since frames go straight to
        // the protocol's OnMessage.
        return message_->AddListener(listener, "");
    }
    std::unique_ptr<tavrin::disposable::IDisposable> RegisterErrorEventHandler(
        const ErrorEventHandler::InternalDelegateType& listener) override {
        return error_->AddListener(listener, "");
    }
    std::unique_ptr<tavrin::disposable::IDisposable> RegisterClosedEventHandler(
        const ClosedEventHandler::InternalDelegateType& listener) override {
        return closed_->AddListener(listener, "");
    }
    // Discards the text and reports success, so a request counts as sent and can only be answered
    // by a frame from the entry point.
    bool Send(const std::string&) override { return true; }
    // Fires the open event for the listeners registered so far, so it has to come after the
    // protocol has been given the socket.
    void Open() { open_->Trigger(*this); }

private:
    std::shared_ptr<OpenEventHandler> open_;
    std::shared_ptr<MessageEventHandler> message_;
    std::shared_ptr<ErrorEventHandler> error_;
    std::shared_ptr<ClosedEventHandler> closed_;
};

// Runs nothing: the frames never reach a reconnection or a deadline.
class IdleDispatcher : public tavrin::threading::IDispatcherWithDelay {
public:
    // The function is dropped, not queued, so work the client hands over here doesn't happen later
    // in the run either.
    void Dispatch(std::function<void()>&&, const char*) override {}
    void Post(std::function<void()>&&, const char*) override {}
    bool RunningInThisThread() const override { return false; }
    bool IsThreadSafe() const override { return true; }
    // The object's own address serves as the identifier, so two live dispatchers can't share one.
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    void Print(std::ostream* stream) const override { *stream << "IdleDispatcher"; }
    std::unique_ptr<tavrin::disposable::IDisposable> DispatchInCancelable(const std::chrono::milliseconds&,
                                                                          std::function<void()>&&,
                                                                          const char*) override {
        // The caller gets a real handle whose disposal does nothing, so it can cancel as usual
        // although no work was scheduled.
        return tavrin::disposable::DisposableFactory().CreateAnyDisposable([] {});
    }
    void DispatchIn(const std::chrono::milliseconds&, std::function<void()>&&, const char*) override {}
};

// Returns a constant inside its stated range of 0 to 1, so the back-off calculator built on it
// draws the same number each time and a run can be repeated exactly.
class Half : public tavrin::random::IRandomFloatGenerator {
public:
    float GenerateRandomNumber() override { return 0.5f; }
    float GetMaxNumber() const override { return 1.0f; }
    float GetMinNumber() const override { return 0.0f; }
};

// Gives null for the registrations and observables, except for the network connection type, which
// is backed by a real subject. Code that starts using another of these observables would receive a
// null pointer.
class NoNetworkChanges : public tavrin::os::event::IApplicationStatusChangeNotifier {
public:
    explicit NoNetworkChanges(const std::shared_ptr<const tavrin::observable::ObservableFactory>& factory)
        : subject_(factory->CreateSubject<tavrin::network::NetworkConnectionType, std::exception>()) {}
    std::unique_ptr<tavrin::disposable::IDisposable> RegisterDidEnterBackgroundNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
    std::unique_ptr<tavrin::disposable::IDisposable> RegisterWillEnterForegroundNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
    ObservablePointer<bool> GetObservableIsBackgroundedStatus() const override { return nullptr; }
    std::unique_ptr<tavrin::disposable::IDisposable> RegisterWillResignActiveNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
    std::unique_ptr<tavrin::disposable::IDisposable> RegisterDidBecomeActiveNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
    ObservablePointer<bool> GetObservableIsActiveStatus() const override { return nullptr; }
    std::unique_ptr<tavrin::disposable::IDisposable> RegisterWillTerminateNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
    ObservablePointer<tavrin::os::event::Orientation> GetObservableDeviceOrientation() const override {
        return nullptr;
    }
    ObservablePointer<tavrin::os::event::Orientation> GetObservableUiOrientation() const override { return nullptr; }
    std::unique_ptr<tavrin::disposable::IDisposable> RegisterDidBeginAudioInterruptionNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
    std::unique_ptr<tavrin::disposable::IDisposable> RegisterDidEndAudioInterruptionNotificationHandler(
        const ListenerType&) const override {
        return nullptr;
    }
    ObservablePointer<bool> GetObservableAudioInterruptionInProgress() const override { return nullptr; }
    // Subscribers get a valid observable, but nothing in this class publishes on it, so no network
    // change arrives.
    ObservablePointer<tavrin::network::NetworkConnectionType> GetObservableNetworkConnectionType() const override {
        return subject_;
    }
    tavrin::network::NetworkConnectionType GetCurrentNetworkConnectionType() const override {
        return tavrin::network::NetworkConnectionType::Unknown;
    }

private:
    std::shared_ptr<tavrin::observable::ISubject<tavrin::network::NetworkConnectionType, std::exception>> subject_;
};

// Made once and reused by each run, because its constructor changes process-wide logging settings
// and its factories can serve many clients.
struct Client {
    Client() {
        // Refused frames are reported on every run; the reports are not what is fuzzed.
        boost::log::core::get()->set_logging_enabled(false);
        // Protobuf logs through its own handler, which the Boost.Log switch above doesn't reach; a
        // null handler discards its messages.
        google::protobuf::SetLogHandler(nullptr);
    }

    // The declaration order matters: events and observables are both built from disposables, which
    // must already exist.
    std::shared_ptr<tavrin::disposable::DisposableFactory> disposables =
        std::make_shared<tavrin::disposable::DisposableFactory>();
    std::shared_ptr<tavrin::event::EventHandlerFactory> events =
        std::make_shared<tavrin::event::EventHandlerFactory>(disposables);
    std::shared_ptr<tavrin::observable::ObservableFactory> observables =
        std::make_shared<tavrin::observable::ObservableFactory>(
            std::make_shared<tavrin::observable::ObservableUtilities>(disposables), disposables);
    tavrin::sdk::api::protocol::KovraInfo info{tavrin::buildinfo::BuildInfo("1", "1", "0", "fuzz"),
                                               tavrin::environment::RunTimeInfo("ios", "1", "device", "maker", "model"),
                                               5};
};

// Each pending request counts its callbacks; a second call on one request is a fault.
struct Calls {
    std::map<std::string, int> byRequest;
    // A missing id starts at zero, so the first call makes it 1 and passes, and the second makes
    // it 2 and traps. An id that is not called at all is not reported.
    void Count(const std::string& id) {
        if (++byRequest[id] > 1) {
            __builtin_trap();
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Client client;
    Calls calls;  // outlives the protocol, which fails what is still pending when it goes
    auto socket = std::make_shared<AcceptingSocket>(client.events);
    auto protocol = protocol::Protocol::CreateProtocol(
        client.info,
        std::make_shared<tavrin::network::BackoffDelayCalculator>(std::make_shared<Half>(),
                                                                  std::chrono::milliseconds(60000)),
        std::make_shared<tavrin::environment::TimeProvider>(), client.events, client.disposables,
        std::make_shared<IdleDispatcher>(), std::make_shared<NoNetworkChanges>(client.observables), client.observables,
        std::make_shared<tavrin::logging::Logger>("Fuzz", boost::none, false));
    // The order is socket, Connect, Open, then the authentication reply: the open event needs its
    // listener, and the reply needs request "0" to be pending.
    protocol->SetWebSocket(socket);
    // The lambdas keep the id as a bare pointer, which is sound for the string literals passed
    // here but would dangle for a temporary string's buffer.
    auto status = [&calls](const char* id) {
        return
            [&calls, id](const protocol::RequestStatus&, const std::string&, const std::string&) { calls.Count(id); };
    };
    // "0": the authentication, which gives the session the requests below need.
    protocol->Connect("token", status("0"));
    socket->Open();
    ::kovra::AuthenticateResponse authenticated;
    authenticated.set_status("ok");
    authenticated.set_sessionid("session");
    ::mq::Response reply;
    reply.set_requestid("0");
    // The type is the full protobuf name, "kovra.AuthenticateResponse", which says how the payload
    // bytes are to be decoded.
    reply.set_type(authenticated.GetTypeName());
    reply.set_payload(authenticated.SerializeAsString());
    protocol->OnMessage(*socket, reply.SerializeAsString());
    auto created = [&calls](const char* id) {
        return [&calls, id](const protocol::RequestStatus&, const std::string&, const protocol::CreateStreamData&) {
            calls.Count(id);
        };
    };
    // Creating a stream takes two callbacks, and each may run once. The second is counted as
    // "1-offer", since a shared key would trap when both ran properly.
    protocol->CreateDownloader("t", tavrin::network::NetworkConnectionType::WiFi, boost::none, created("1"),
                               status("1-offer"), tavrin::kovra::SubscribeOptions());
    protocol->CreateUploader("t", tavrin::network::NetworkConnectionType::WiFi, boost::none, created("2"),
                             status("2-offer"), {});
    // The labels are written by hand to follow the order of the calls. Inserting or moving a
    // request shifts the ids after it, so the later labels and the ids in saved inputs would no
    // longer match.
    protocol->SetAnswerDescription("s", "sdp", status("3"));
    protocol->DestroyStream("s", "", status("4"));
    protocol->ListStreams(
        "a", "s", 1, {},
        [&calls](const protocol::RequestStatus&, const std::string&, const std::vector<std::string>&) {
            calls.Count("5");
        },
        "");
    protocol->IssueStreamToken("a", "s", "x", {}, status("6"));
    protocol->Ping("p", 0, status("7"));
    // "8" to "17": the room and chat requests, one per kind of callback.
    auto any = [&calls](const char* id) {
        return [&calls, id](const protocol::RequestStatus&, const std::string&, const auto&) { calls.Count(id); };
    };
    // Used by both the create and the update request below.
    const tavrin::sdk::api::protocol::RoomData room(std::string("r"), boost::none, "n", "d",
                                                    tavrin::room::RoomType::Channel, {}, boost::none, boost::none);
    protocol->GetRoomInfo(std::string("r"), boost::none, any("8"));
    protocol->JoinRoom(std::string("r"), boost::none, tavrin::sdk::api::protocol::MemberData(), {}, any("9"));
    protocol->LeaveRoom("r", any("10"));
    protocol->CreateRoom(room, any("11"));
    protocol->DestroyRoom("r", any("12"));
    protocol->UpdateRoom(room, any("13"));
    protocol->UpdateMember(tavrin::sdk::api::protocol::MemberUpdateData(), std::string("r"), {}, any("14"));
    protocol->SendMessageToRoom("r",
                                tavrin::sdk::api::protocol::ChatMessageData(
                                    "m", {}, {}, tavrin::sdk::api::protocol::ChatUserData(), "text", "t"),
                                any("15"));
    protocol->FetchRoomConversation("r", boost::none, boost::none, 10, {}, {}, any("16"));
    protocol->GetRoomParticipantInfo("r", any("17"));
    // The three handles are held in locals, so they last until all frames have been delivered.
    auto ended = protocol->RegisterStreamEndedEventHandler(
        [](const protocol::IProtocol&, const std::string&, const protocol::StreamEndedData&) { return true; });
    auto roomEvents = protocol->RegisterRoomEventHandler(
        [](const protocol::IProtocol&, const tavrin::sdk::api::protocol::RoomEventData&) { return true; });
    auto chatEvents = protocol->RegisterRoomConversationEventHandler(
        [](const protocol::IProtocol&, const tavrin::sdk::api::protocol::RoomConversationEventData&) { return true; });

    // The input is cut into frames at each 0xFF 0xFE pair, so one run can answer several requests.
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    // Empty frames are delivered too. Empty input gives one empty frame; the three bytes 'A' 0xFF
    // 0xFE give "A", then start is 3, equal to the size, and substr(3, 0) yields an empty frame.
    // The loop leaves through the break once no separator is left.
    while (start <= input.size()) {
        const size_t cut = input.find("\xff\xfe", start);
        const size_t end = cut == std::string::npos ? input.size() : cut;
        // The separator is not part of either frame, so a frame can't contain that byte pair
        // itself.
        protocol->OnMessage(*socket, input.substr(start, end - start));
        if (cut == std::string::npos) {
            break;
        }
        // Skips both separator bytes. The result is at most the input's size, which keeps substr
        // within its allowed range.
        start = cut + 2;
    }
    // Locals are destroyed in reverse order, so callbacks made while the protocol goes away are
    // still counted, and a repeat there traps as well.
    return 0;
}
