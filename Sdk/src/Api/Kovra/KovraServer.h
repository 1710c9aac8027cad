#pragma once

#include "Api/Kovra/IActivePublisher.h"
#include "Api/Kovra/IActiveSubscriber.h"
#include "Api/Kovra/KovraEndpointResolutionResult.h"
#include "Api/Kovra/KovraSessionServices.h"
#include "Api/Networking/IWebSocket.h"

#include "Common/Container/ThreadsafeList.h"
#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/System/Uri.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "Sdk/Kovra/KovraAdmin.h"
#include "Sdk/Kovra/KovraInitializeOptions.h"
#include "Sdk/Kovra/StreamEndedReason.h"

#include <boost/optional.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace kovra {
class UserMediaStream;
}  // namespace kovra
namespace logging {
class Logger;
}  // namespace logging
namespace observable {
class ObservableFactory;
template <typename T, typename E>
class ISubject;
}  // namespace observable
namespace webrtc {
class IRtcPeerConnection;
}  // namespace webrtc

namespace sdk {
namespace api {

namespace kovra {
class ISdkContext;
class ISdkContextProvider;
}  // namespace kovra

namespace common {
class ObservablePropertyFactory;
template <typename T>
class HotObservableProperty;
template <typename T>
class ColdObservableProperty;
}  // namespace common

namespace kovra {

class OperationRegistrations;

// The streaming session behind the public session interface. Every public operation checks the session's
// state on the caller's thread, hands its work to "Kovra-ApiDispatchQueue" and returns; the application's
// callbacks run on "Kovra-CallbackDispatchQueue", once each. Everything one Initialize builds lives in one
// object that the matching shutdown releases, so a shutdown that runs late never touches a later
// initialisation. Must be owned by a std::shared_ptr.
class KovraServer : public tavrin::kovra::KovraAdmin, public std::enable_shared_from_this<KovraServer> {
public:
    using ApiDispatcher = threading::WaitableDispatcher<threading::ThreadsafeDispatcher>;
    using SubscriberTable = container::ThreadsafeLookupTable<std::string, std::weak_ptr<IActiveSubscriber>>;
    using PublisherTable = container::ThreadsafeLookupTable<std::string, std::weak_ptr<IActivePublisher>>;

    static constexpr std::chrono::seconds kOperationTimeout{18};
    static constexpr std::chrono::seconds kShutdownTimeout{15};
    static constexpr std::chrono::seconds kStreamCleanupTimeout{10};
    static constexpr std::chrono::seconds kIdleTimerDelay{20};
    // How long a reconnecting socket waits for the API dispatcher to build its next socket.
    static constexpr std::chrono::seconds kWebSocketCreationTimeout{15};
    static constexpr size_t kDispatcherCapacity = 100;
    static constexpr uint32_t kTableBuckets = 19;
    static constexpr const char* kApiDispatcherName = "Kovra-ApiDispatchQueue";
    static constexpr const char* kCallbackDispatcherName = "Kovra-CallbackDispatchQueue";

    KovraServer(system::Uri kovraUri, std::shared_ptr<ISdkContextProvider> sdkContextProvider,
                std::shared_ptr<const observable::ObservableFactory> observableFactory,
                std::shared_ptr<const api::common::ObservablePropertyFactory> observablePropertyFactory,
                KovraSessionServicesProvider servicesProvider = KovraSessionServices::ForContext);
    ~KovraServer() override;

    KovraServer(const KovraServer&) = delete;
    KovraServer& operator=(const KovraServer&) = delete;

    std::string GetSessionId() const override;
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableSessionId() const override;
    void Initialize(const tavrin::kovra::KovraInitializeOptions& options) override;
    void Shutdown() override;
    void Start(const std::string& authenticationToken, const AuthenticationCallback& authenticationCallback,
               const OnlineCallback& onlineCallback, const OfflineCallback& offlineCallback) override;
    void Stop() override;
    void EnumerateSourceDevices(const EnumerateSourceDevicesCallback& callback,
                                const tavrin::kovra::MediaType& mediaType) override;
    void GetUserMedia(const tavrin::kovra::UserMediaOptions& options, const UserMediaCallback& callback) override;
    void Publish(const std::string& streamToken,
                 const std::shared_ptr<tavrin::kovra::MediaStream>& mediaStreamToPublish,
                 const PublishCallback& callback, const std::vector<std::string>& tags) override;
    void Publish(const std::string& streamToken, const std::string& connectUri, const PublishCallback& callback,
                 const std::vector<std::string>& connectOptions) override;
    void PublishDetached(const std::string& streamToken, const std::string& connectUri, const PublishCallback& callback,
                         const std::vector<std::string>& connectOptions) override;
    void Subscribe(const std::string& streamToken, const SubscribeCallback& callback,
                   const tavrin::kovra::SubscribeOptions& options) override;
    void CollectLogMessages(const LogMessageCollectionCallback& callback) override;
    std::shared_ptr<tavrin::common::Observable<bool>> GetObservableIsIdleStatus() const override;

    void Start(const std::string& applicationId, const std::string& secret,
               const AuthenticationCallback& authenticationCallback, const OnlineCallback& onlineCallback,
               const OfflineCallback& offlineCallback) override;
    void IssueAuthenticationToken(const std::string& applicationId, const std::string& secret,
                                  const IssueAuthenticationTokenCallback& callback,
                                  const std::vector<std::string>& capabilities) override;
    void IssueStreamToken(const std::string& applicationId, const std::string& secret, const std::string& sessionId,
                          const IssueStreamTokenCallback& callback, const std::string& originStreamId,
                          const std::vector<std::string>& capabilities) override;
    void ListStreams(const std::string& applicationId, const std::string& secret, const ListStreamsCallback& callback,
                     const std::vector<std::string>& options, const std::string& start, uint32_t length) override;
    void Ping(const PingCallback& callback, const std::string& service, uint64_t cookie) override;

    // The application's life cycle, as its notifier raises it.
    void OnAppWillTerminate();
    void OnAppDidEnterBackground();
    void OnAppWillEnterForeground();

    // The session's own logger (no channel name).
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    struct Initialization;
    struct StartState;
    struct Credentials;
    class PublishFlow;
    class SubscribeFlow;

    std::shared_ptr<Initialization> LoadInitialization() const;
    // The initialisation while the session is initialised, null otherwise.
    std::shared_ptr<Initialization> InitializedState() const;
    bool IsInitialized(const std::shared_ptr<Initialization>& initialization) const;

    void BuildInitialization(const std::shared_ptr<Initialization>& initialization,
                             const tavrin::kovra::KovraInitializeOptions& options);
    // Releases everything one initialisation built; touches nothing else of the session.
    static void PrivateShutdown(const std::shared_ptr<Initialization>& initialization,
                                const std::shared_ptr<logging::Logger>& logger);
    void ShutdownAndWait(bool fromDestructor);
    void StopAllUserMediaStreams(tavrin::kovra::StreamEndedReason reason) const;

    // Hands the task to the API dispatcher. False when the queue refused it (full or stopped).
    static bool TryDispatch(const std::shared_ptr<ApiDispatcher>& dispatcher, std::function<void()>&& task,
                            const char* description);

    // What a session operation needs before its task runs.
    enum class OperationNeeds { kInitialized, kStarted };
    using OperationFailure = std::function<void(tavrin::common::RequestStatus)>;
    // The session, its initialisation and, for operations that need it, its start (null otherwise).
    using OperationTask =
        std::function<void(const std::shared_ptr<KovraServer>&, const std::shared_ptr<Initialization>&,
                           const std::shared_ptr<StartState>&)>;
    // The one shape of a session operation. On the caller's thread: a callback is required ("Must provide
    // a callback for <name>"); a session not initialised, or without an API dispatcher, fails with
    // kNotInitialized; a dispatcher that refuses the task, with kCapacity. On the API dispatcher: a session
    // initialised anew meanwhile fails with kNotInitialized, one not started with kNotStarted when the task
    // needs a start; otherwise the task runs.
    void RunOperation(const char* name, const char* description, bool hasCallback, OperationNeeds needs,
                      const OperationFailure& fail, OperationTask&& task);
    // Whether a started session has its protocol client; logs "Protocol instance is not set" when not.
    bool HasProtocol(const std::shared_ptr<Initialization>& initialization) const;
    // The answer of a stream operation: on the callback dispatcher, once, kTimeout after the operation
    // time-out; the first answer ends the operation's registrations.
    template <typename Object>
    using StreamAnswer = std::function<void(const std::shared_ptr<tavrin::kovra::Kovra>&, tavrin::common::RequestStatus,
                                            const std::shared_ptr<Object>&)>;
    template <typename Object>
    StreamAnswer<Object> TimedStreamAnswer(const std::shared_ptr<Initialization>& initialization,
                                           const std::shared_ptr<OperationRegistrations>& registrations,
                                           const StreamAnswer<Object>& callback);
    // Runs work on the API dispatcher once endpoint discovery has ended, with the session alive and still
    // initialised: answers kNotStarted at once without a protocol client, kCapacity when the work cannot run
    // there and kNotInitialized when the session was initialised anew; nothing runs once the session is gone.
    template <typename Object>
    void WhenResolvedAndInitialized(
        const std::shared_ptr<Initialization>& initialization, const StreamAnswer<Object>& answer,
        std::function<void(const std::shared_ptr<KovraServer>&, const KovraEndpointResolutionResult&)>&& work);

    // Both Start calls: the credentials to the start task on the API dispatcher.
    void RunStart(const Credentials& credentials, const char* description,
                  const AuthenticationCallback& authenticationCallback, const OnlineCallback& onlineCallback,
                  const OfflineCallback& offlineCallback);
    // On the API dispatcher, with the session initialised.
    void StartTask(const std::shared_ptr<Initialization>& initialization, const Credentials& credentials,
                   const AuthenticationCallback& authenticationCallback, const OnlineCallback& onlineCallback,
                   const OfflineCallback& offlineCallback);
    void ConnectTask(const std::shared_ptr<Initialization>& initialization, const std::shared_ptr<StartState>& start,
                     const Credentials& credentials, const KovraEndpointResolutionResult* resolution,
                     const AuthenticationCallback& guardedCallback, const OnlineCallback& onlineCallback,
                     const OfflineCallback& offlineCallback);
    static std::shared_ptr<StartState> PrivateStart(const std::shared_ptr<Initialization>& initialization);
    static void PrivateStopIfStarted(const std::shared_ptr<Initialization>& initialization,
                                     const std::shared_ptr<logging::Logger>& logger);
    // Runs the work on the API dispatcher once endpoint discovery has ended: at once when it has, else when
    // it ends. The API dispatcher never waits for discovery. The work receives null when it cannot run there.
    static void WhenEndpointResolved(const std::shared_ptr<Initialization>& initialization,
                                     std::function<void(const KovraEndpointResolutionResult*)>&& work);

    std::shared_ptr<networking::IWebSocket> CreateManagedWebSocket(
        const std::shared_ptr<Initialization>& initialization, const std::string& uri) const;
    boost::optional<std::shared_ptr<networking::IWebSocket>> TryCreateRawWebSocket(const std::string& uri) const;

    std::unique_ptr<disposable::IDisposable> CreatePeerConnection(
        const std::shared_ptr<Initialization>& initialization, const std::shared_ptr<ApiDispatcher>& dispatcher,
        std::function<void(const std::shared_ptr<webrtc::IRtcPeerConnection>&)>&& onSuccess,
        std::function<void(const std::string&)>&& onFailure) const;

    void PublishTask(const std::shared_ptr<Initialization>& initialization, const std::shared_ptr<StartState>& start,
                     const std::string& streamToken, const std::shared_ptr<tavrin::kovra::MediaStream>& mediaStream,
                     const PublishCallback& callback, const std::vector<std::string>& tags);
    void RemotePublish(const std::string& streamToken, const std::string& connectUri, const PublishCallback& callback,
                       const std::vector<std::string>& tags, const std::vector<std::string>& options);
    void SubscribeTask(const std::shared_ptr<Initialization>& initialization, const std::shared_ptr<StartState>& start,
                       const std::string& streamToken, const SubscribeCallback& callback,
                       const tavrin::kovra::SubscribeOptions& options);

    static void StopAllPublishers(const std::shared_ptr<StartState>& start, tavrin::kovra::StreamEndedReason reason,
                                  const std::shared_ptr<logging::Logger>& logger);
    static uint64_t StopMediaStreams(const std::shared_ptr<StartState>& start, tavrin::kovra::StreamEndedReason reason,
                                     const std::function<bool(const std::shared_ptr<IActiveSubscriber>&)>& predicate);
    void UpdateIdleStatus() const;
    void OnStreamEnded(const std::shared_ptr<StartState>& start, const std::string& streamId,
                       const std::string& reason) const;

    const system::Uri kovraUri_;
    const std::shared_ptr<ISdkContextProvider> sdkContextProvider_;
    const KovraSessionServicesProvider servicesProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    std::shared_ptr<observable::ISubject<std::string, std::exception>> sessionIdSubject_;
    std::shared_ptr<api::common::HotObservableProperty<bool>> isIdleStatus_;
    std::shared_ptr<api::common::ColdObservableProperty<std::string>> observableSessionId_;
    container::ThreadsafeList<std::weak_ptr<tavrin::kovra::UserMediaStream>> userMediaStreams_;
    // Kept from the first Initialize until destruction: the protocol client stays registered in it.
    std::shared_ptr<api::protocol::ProtocolRegistry> protocolRegistry_;
    std::mutex protocolRegistryMutex_;
    tavrin::kovra::KovraInitializeOptions initializeOptions_{};

    const std::shared_ptr<std::atomic<uint64_t>> generations_ = std::make_shared<std::atomic<uint64_t>>(0);
    // Read and replaced atomically (std::atomic_load / std::atomic_store).
    std::shared_ptr<Initialization> initialization_;

    std::atomic<bool> isStopCalled_{true};
    std::atomic<bool> isStartCalled_{false};
    std::atomic<bool> isStarting_{false};
    std::atomic<bool> isStarted_{false};
    std::atomic<bool> isStopping_{false};
    std::mutex safeStartStopMutex_;
    std::condition_variable safeStartStopCondition_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
