// websocketpp still names Asio's io_service, which the rest of the tree builds without.
#undef BOOST_ASIO_NO_DEPRECATED

#include <websocketpp/client.hpp>
#include <websocketpp/config/asio_client.hpp>
#include <websocketpp/uri.hpp>

#include "Api/Networking/SslWebSocket.h"
#include "Api/Networking/WebSocketLibraryLog.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Common/Threading/NotifierAtThreadExit.h"
#include "Common/Threading/SafeStartStop.h"

#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/steady_timer.hpp>

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>

namespace tavrin {
namespace sdk {
namespace api {
namespace networking {

namespace {

using Client = websocketpp::client<websocketpp::config::asio_tls_client>;
using TlsContext = boost::asio::ssl::context;
using MessagePointer = websocketpp::config::asio_tls_client::message_type::ptr;

// Limits how long ConnectOnce waits for the worker thread to begin running; opening the connection
// has its own limit, connectionOpenTimeout_.
constexpr std::chrono::seconds kWorkerStartTimeout{15};
// Eight seconds for DisconnectOnce to see the worker end, closing handshake included, before it
// stops the loop by force.
constexpr std::chrono::microseconds kWorkerExitTimeout{8000000};
constexpr websocketpp::close::status::value kGoingAway = websocketpp::close::status::going_away;
// Travels in the close frame next to the status. A WebSocket control frame holds at most 125
// bytes, two of them the status, so a reason has to stay within 123.
constexpr const char* kCloseReason = "byebye";

// Runs in the constructor's initializer list, so a URI that cannot be parsed gives an empty host
// here instead of an exception. ConnectOnce then hands the same URI to the library, which reports
// its own error for it.
std::string HostOf(const std::string& uri) {
    try {
        websocketpp::uri parsed(uri);
        return parsed.get_valid() ? parsed.get_host() : std::string();
    } catch (const std::exception&) {
        return std::string();
    }
}

}  // namespace

// Three kinds of thread meet here: callers of Connect and Disconnect, callers of Send, and the
// worker that runs the library's handlers. The atomics and handleMutex_ cover what they share; the
// liveness state belongs to the worker. A connection ends through Stop, which lets the worker's
// loop return, and the thread is joined later by DisconnectOnce, ConnectOnce or the destructor.
class SslWebSocket::Impl {
public:
    Impl(SslWebSocket& owner, const std::string& uri, const boost::optional<uint32_t>& timeoutSeconds,
         std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryEventNotifier> telemetryEventNotifier,
         const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
         std::shared_ptr<const environment::ITimeProvider> timeProvider,
         std::shared_ptr<const threading::ThreadFactory> threadFactory, std::shared_ptr<logging::Logger> logger,
         Settings settings)
        : owner_(owner),
          uri_(uri),
          host_(HostOf(uri)),
          connectionOpenTimeout_(
              static_cast<int64_t>(timeoutSeconds ? *timeoutSeconds : kDefaultConnectionOpenTimeout.count()) * 1000),
          telemetryEventNotifier_(std::move(telemetryEventNotifier)),
          openEventHandler_(eventHandlerFactory->CreateEventHandler<OpenEventHandler>()),
          messageEventHandler_(eventHandlerFactory->CreateEventHandler<MessageEventHandler>()),
          errorEventHandler_(eventHandlerFactory->CreateEventHandler<ErrorEventHandler>()),
          closedEventHandler_(eventHandlerFactory->CreateEventHandler<ClosedEventHandler>()),
          timeProvider_(std::move(timeProvider)),
          threadFactory_(std::move(threadFactory)),
          logger_(std::move(logger)),
          settings_(std::move(settings)) {
        // Plain "ws:" URIs are rejected at construction, because the client type is the TLS one.
        // The comparison covers the four characters of "wss:" and is case-sensitive.
        TAVRIN_CHECK(uri_.compare(0, 4, kSecureWebSocketProtocol) == 0 && uri_.size() >= 4,
                     "Only supports secure URIs, not [" << uri_ << "]");
        client_.clear_access_channels(websocketpp::log::alevel::all);
        // The library's own lines go to the socket's logger, not to the process's error output.
        client_.get_alog().set_ostream(&libraryAccessLog_.Stream());
        client_.get_elog().set_ostream(&libraryErrorLog_.Stream());
        // Creates the io_service that the timer below and the worker's run() use, so it has to
        // come before both. It is called once; later connections reuse the same service after
        // restart().
        client_.init_asio();
        using websocketpp::lib::placeholders::_1;
        using websocketpp::lib::placeholders::_2;
        client_.set_tls_init_handler([this](websocketpp::connection_hdl handle) { return OnTlsInit(handle); });
        client_.set_open_handler([this](websocketpp::connection_hdl handle) { OnOpen(handle); });
        client_.set_close_handler([this](websocketpp::connection_hdl handle) { OnClose(handle); });
        client_.set_fail_handler([this](websocketpp::connection_hdl handle) { OnFail(handle); });
        client_.set_message_handler(
            [this](websocketpp::connection_hdl handle, MessagePointer message) { OnMessage(handle, message); });
        client_.set_ping_handler(
            [this](websocketpp::connection_hdl handle, std::string payload) { return OnPing(handle, payload); });
        client_.set_pong_handler(
            [this](websocketpp::connection_hdl handle, std::string payload) { OnPong(handle, payload); });
        client_.set_pong_timeout_handler(
            [this](websocketpp::connection_hdl handle, std::string payload) { OnPongTimeout(handle, payload); });
        connectionVerificationTimer_ = std::make_unique<boost::asio::steady_timer>(client_.get_io_service());
    }

    // If the stop has already joined the worker, nothing is left to do. Otherwise the thread must
    // still be joined or detached, since destroying a joinable std::thread terminates the process.
    ~Impl() {
        safeStartStop_.GuardedStop([this] { DisconnectOnce(); });
        if (workerThread_.joinable()) {
            if (workerThread_.get_id() == std::this_thread::get_id()) {
                // Cannot join itself: the loop is stopped and the thread left to end on its own.
                TAVRIN_LOG(logger_, Error) << "SslWebSocket released on its own worker thread [" << uri_ << "]";
                client_.stop();
                workerThread_.detach();
            } else {
                TAVRIN_DEBUG_ASSERT(false, "Client worker thread has not previously been stopped");
                workerThread_.join();
            }
        }
    }

    void Print(std::ostream* stream) const {
        *stream << "SslWebSocket[" << (isOpen_.load(std::memory_order_acquire) ? "open," : "closed,") << uri_ << "]";
    }

    // Returns once the worker is running, not once the connection is open. The outcome arrives
    // later, from OnOpen or OnFail on the worker.
    void Connect() {
        safeStartStop_.GuardedStart([this] { ConnectOnce(); });
    }

    void Disconnect() {
        safeStartStop_.GuardedStop([this] { DisconnectOnce(); });
    }

    bool IsOpen() const { return isOpen_.load(std::memory_order_acquire); }

    // True means the library accepted the message for sending, not that the server received it.
    // The payload goes out as a binary frame even when it holds text. When the library refuses it,
    // the error event is triggered on the calling thread, before false is returned.
    bool Send(const std::string& message) {
        // The connection may open, and its open listeners send, before the start that began it has returned.
        const bool started = safeStartStop_.IsStarted() || safeStartStop_.IsStarting();
        if (!started || !isOpen_.load(std::memory_order_acquire)) {
            return false;
        }
        websocketpp::lib::error_code error;
        client_.send(CurrentHandle(), message, websocketpp::frame::opcode::binary, error);
        if (error) {
            errorEventHandler_->Trigger(owner_, error.value(), error.message());
            return false;
        }
        return true;
    }

    // Passed to the listeners as the sender of each event. It is held by reference, and the owner
    // in turn owns this object.
    SslWebSocket& owner_;
    const std::string uri_;
    // The name the server's certificate has to match in OnTlsInit.
    const std::string host_;
    // In milliseconds, as the library expects: the default of 15 seconds becomes 15000. Widened to
    // 64 bits before the multiplication, so that a large uint32_t count of seconds cannot
    // overflow.
    const int64_t connectionOpenTimeout_;
    // May be null; OnOpen then reports no connect time.
    const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryEventNotifier> telemetryEventNotifier_;
    const std::shared_ptr<OpenEventHandler> openEventHandler_;
    const std::shared_ptr<MessageEventHandler> messageEventHandler_;
    const std::shared_ptr<ErrorEventHandler> errorEventHandler_;
    const std::shared_ptr<ClosedEventHandler> closedEventHandler_;

private:
    // Copies the handle under the lock, because ConnectOnce may replace it while another thread
    // sends. The lock is released before the library is called.
    websocketpp::connection_hdl CurrentHandle() const {
        std::lock_guard<std::mutex> lock(handleMutex_);
        return connectionHandle_;
    }

    // Filters out late events of an earlier connection. Handles are weak pointers, so both are
    // locked and the connections behind them compared; an expired handle counts as not current,
    // even when the stored one has expired too.
    bool IsCurrent(const websocketpp::connection_hdl& handle) const {
        const auto given = handle.lock();
        return given && given == CurrentHandle().lock();
    }

    // Takes the raw tick count without converting it, and the callers treat it as microseconds, so
    // the provider's time point has to tick in microseconds.
    int64_t SteadyMicroseconds() const { return timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count(); }

    void ConnectOnce() {
        TAVRIN_LOG(logger_, Info) << "Connecting to [" << uri_ << "] with timeout [" << connectionOpenTimeout_ << "ms"
                                  << "]";
        websocketpp::lib::error_code error;
        // Only prepares the connection object. On an error nothing has been started: the previous
        // handle stays in place and no new worker exists, which is why DisconnectOnce copes with a
        // thread that is not joinable.
        const auto connection = client_.get_connection(uri_, error);
        if (error) {
            errorEventHandler_->Trigger(owner_, kConnectFailed, error.message());
            return;
        }
        // Must come before the new thread is assigned below, because assigning to a joinable
        // std::thread terminates the process.
        if (workerThread_.joinable()) {
            // The previous connection was disconnected from its own worker, which nobody joined.
            workerThread_.join();
        }
        {
            std::lock_guard<std::mutex> lock(handleMutex_);
            connectionHandle_ = connection->get_handle();
        }
        // In nanoseconds. Written before the worker thread is created, so OnOpen can read it there
        // without a lock.
        connectStartTime_ = SteadyMicroseconds() * 1000;
        connection->set_open_handshake_timeout(connectionOpenTimeout_);
        connection->set_pong_timeout(settings_.pongTimeout.count());
        // Queues the connect without running it, as no thread runs the loop yet. It has to precede
        // the worker: run() returns as soon as the loop has no work, so a worker started first
        // could end before there was anything to do.
        client_.connect(connection);

        // Cleared before the worker runs, so that a connection failing at once leaves it set.
        isWorkerStopped_.store(false, std::memory_order_release);
        workerExitNotifier_.Reset();
        // Shared with the worker, so the promise still exists if the worker gets to it after the
        // wait below has given up.
        auto started = std::make_shared<std::promise<void>>();
        auto startedFuture = started->get_future();
        workerThread_ = std::thread(threadFactory_->WrapMethodInSignalHandling([this, started] {
            // Its destructor runs as the body is left, after the restart below, so a waiter in
            // DisconnectOnce is woken whether the loop returned normally or ended with an
            // exception.
            struct ExitNotice {
                threading::NotifierAtThreadExit& notifier;
                ~ExitNotice() { notifier.NotifyThreadHasExited(); }
            } exitNotice{workerExitNotifier_};
            started->set_value();
            // An exception that escaped a thread function would terminate the process, so one
            // thrown by a handler or listener ends this loop with a log line instead.
            try {
                client_.run();
            } catch (const std::exception& exception) {
                TAVRIN_LOG(logger_, Error)
                    << "WebSocket worker of [" << uri_ << "] ended with [" << exception.what() << "]";
            }
            // A stopped io_service returns from run() at once until it is restarted. Without this
            // the next connection's worker would end immediately.
            client_.get_io_service().restart();
        }));
        TAVRIN_CHECK(startedFuture.wait_for(kWorkerStartTimeout) == std::future_status::ready,
                     "Worker thread did not start");
    }

    // Has four cases: no worker, a worker already stopped by Stop, a call made on the worker
    // itself, and the usual call from another thread, which asks the worker to close, waits for it
    // and joins it.
    void DisconnectOnce() {
        // A std::thread without a thread has the default id, which equals no running thread's id,
        // so this is false when no worker exists.
        const bool onWorker = workerThread_.get_id() == std::this_thread::get_id();
        if (!workerThread_.joinable()) {
            // The connection was refused before a worker started: nothing to close or join.
            return;
        }
        // OnClose or OnFail has already ended the connection, so joining is all that remains. A
        // listener that disconnects from within the closed event arrives here on the worker, which
        // cannot join itself; the next ConnectOnce joins it then.
        if (isWorkerStopped_.load(std::memory_order_acquire)) {
            if (!onWorker) {
                workerThread_.join();
            }
            return;
        }
        // Waiting here would block the very thread that has to finish the closing handshake. If
        // the close frame is accepted, OnClose ends the connection later; if it is refused, the
        // loop is stopped here without a closed event.
        if (onWorker) {
            TAVRIN_DEBUG_ASSERT(false, "DisconnectOnce is called from WS worker thread. Unable to wait for close");
            if (isOpen_.load(std::memory_order_acquire) && !TryCloseClient()) {
                isConnectionVerificationActive_ = false;
                connectionVerificationTimer_->cancel();
                client_.stop();
                isWorkerStopped_.store(true, std::memory_order_release);
            }
            return;
        }
        TAVRIN_LOG(logger_, Info) << "Disconnecting from [" << uri_ << "]";
        // Moves the closing to the worker, since the liveness flag and the timer that Stop changes
        // are used on that thread without a lock.
        boost::asio::post(client_.get_io_service(), [this] {
            const auto handle = CurrentHandle();
            // An open connection runs its closing handshake, so the close frame reaches the server; it
            // ends in OnClose. Otherwise the connection is ended here.
            if (isOpen_.load(std::memory_order_acquire) && TryCloseClient()) {
                return;
            }
            // One close attempt is made either way. An open connection whose close was refused
            // above skips this branch, while one that is still connecting tries here for the first
            // time; both are then ended without waiting for the server.
            if (!isOpen_.load(std::memory_order_acquire)) {
                TryCloseClient();
            }
            EndConnection(handle);
        });
        // The handshake or a listener has taken more than eight seconds. Stopping the loop lets
        // run() return once the handler in progress is done, which the join below still waits for.
        if (!workerExitNotifier_.WaitForThreadToExitMicroseconds(kWorkerExitTimeout)) {
            TAVRIN_DEBUG_ASSERT(false, "Failed to disconnect");
            client_.stop();
            isWorkerStopped_.store(true, std::memory_order_release);
        }
        workerThread_.join();
    }

    // Success means only that the closing handshake has begun: the connection stays open until
    // OnClose. A failure raises kDisconnectFailed and leaves the state unchanged, so the caller
    // decides whether to stop the loop.
    bool TryCloseClient() {
        websocketpp::lib::error_code error;
        client_.close(CurrentHandle(), kGoingAway, kCloseReason, error);
        if (error) {
            TAVRIN_LOG(logger_, Warn) << "Failed to close connection to [" << uri_ << "], errorCode: ["
                                      << error.category().name() << ":" << error.value() << "]";
            errorEventHandler_->Trigger(owner_, kDisconnectFailed, error.message());
            return false;
        }
        return true;
    }

    // Clears isOpen_ first, so that Send refuses new messages before the loop stops.
    // isWorkerStopped_ comes last and tells DisconnectOnce that a join is enough. The loop still
    // has to unwind from the current handler, so the thread may run on for a moment.
    void Stop() {
        isOpen_.store(false, std::memory_order_release);
        isConnectionVerificationActive_ = false;
        connectionVerificationTimer_->cancel();
        client_.stop();
        isWorkerStopped_.store(true, std::memory_order_release);
    }

    // Stops before raising the closed event, so a listener already sees the socket as closed and a
    // Disconnect from it takes the short path. A connection that is already gone loses just the
    // log line with the server's close code; the event is raised all the same.
    void EndConnection(const websocketpp::connection_hdl& handle) {
        websocketpp::lib::error_code error;
        const auto connection = client_.get_con_from_hdl(handle, error);
        if (connection) {
            TAVRIN_LOG(logger_, Info) << "Disconnected from " << uri_ << " [" << connection->get_remote_close_code()
                                      << "]: " << connection->get_remote_close_reason();
        }
        Stop();
        closedEventHandler_->Trigger(owner_);
    }

    // Builds a fresh context for each connection, so the trusted certificates are read again on
    // each connect. Any step that throws leads to kSslInitializationFailed and a null result,
    // which leaves the library without a context to connect with.
    std::shared_ptr<TlsContext> OnTlsInit(const websocketpp::connection_hdl&) {
        try {
            auto context = std::make_shared<TlsContext>(TlsContext::tls_client);
            context->set_options(TlsContext::default_workarounds | TlsContext::no_sslv2 | TlsContext::no_sslv3 |
                                 TlsContext::no_tlsv1 | TlsContext::no_tlsv1_1);
            // TLS 1.2 at least; 1.3 is allowed.
            if (SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION) != 1) {
                throw std::runtime_error("unable to require TLS 1.2");
            }
            // Makes the client abort the handshake when the callback below returns false.
            context->set_verify_mode(boost::asio::ssl::verify_peer);
            if (settings_.trustedCertificatesFile.empty()) {
                context->set_default_verify_paths();
            } else {
                context->load_verify_file(settings_.trustedCertificatesFile);
            }
            // OpenSSL calls this for the certificates of the chain in turn, not once per
            // connection. The host name is compared for the server's own certificate; for the
            // others the result of the chain check is passed on.
            context->set_verify_callback(
                [this, verification = boost::asio::ssl::host_name_verification(host_)](
                    bool preverified, boost::asio::ssl::verify_context& verifyContext) mutable {
                    // Zero-filled, so the log shows an empty subject when there is no current
                    // certificate. X509_NAME_oneline cuts longer names to fit the buffer.
                    char subject[256] = {0};
                    X509* certificate = X509_STORE_CTX_get_current_cert(verifyContext.native_handle());
                    if (certificate != nullptr) {
                        X509_NAME_oneline(X509_get_subject_name(certificate), subject, sizeof(subject));
                    }
                    const bool verified = verification(preverified, verifyContext);
                    if (!verified) {
                        TAVRIN_LOG(logger_, Warn) << "Failed to verify [" << subject << "]";
                    }
                    TAVRIN_LOG(logger_, Info)
                        << "Verified [" << (verified ? 1 : 0) << "] X509 cert with subject [" << subject << "]";
                    return verified;
                });
            TAVRIN_LOG(logger_, Info) << "Created TLS context for uri [" << uri_ << "]";
            return context;
        } catch (const std::exception& exception) {
            TAVRIN_LOG(logger_, Warn) << "Failed to create TLS context for uri [" << uri_ << "]: [" << exception.what()
                                      << "]";
            errorEventHandler_->Trigger(owner_, kSslInitializationFailed, exception.what());
            return nullptr;
        }
    }

    // Marks the socket open and arms the liveness check before raising the event, so an open
    // listener can already send.
    void OnOpen(const websocketpp::connection_hdl& handle) {
        if (!IsCurrent(handle)) {
            return;
        }
        const int64_t connectTime = SteadyMicroseconds() * 1000 - connectStartTime_;
        TAVRIN_LOG(logger_, Info) << "Connected to [" << uri_ << "] in [" << connectTime << "ns"
                                  << "]";
        if (telemetryEventNotifier_) {
            auto notification =
                telemetryEventNotifier_->Notify(tavrin::protocol::telemetry::TelemetryEventType::RoundTripTime);
            // Nanoseconds to whole milliseconds: 150,999,000 becomes 150. A negative value is
            // raised to 0 first, as the unsigned cast would turn it into a huge number.
            notification.SetValue(static_cast<uint64_t>(std::max<int64_t>(connectTime, 0) / 1000000));
        }
        isOpen_.store(true, std::memory_order_release);
        isConnectionVerificationActive_ = true;
        // Counts the silence from the opening, so a new connection gets the full allowance before
        // its first ping is due.
        lastServerPingTime_ = SteadyMicroseconds();
        ScheduleConnectionVerificationTimer();
        openEventHandler_->Trigger(owner_);
    }

    void OnClose(const websocketpp::connection_hdl& handle) {
        if (!IsCurrent(handle)) {
            return;
        }
        EndConnection(handle);
    }

    // The library calls this for a connection that never opened, the open timeout included, and
    // OnClose for one that did. It therefore raises the error event and no closed event.
    void OnFail(const websocketpp::connection_hdl& handle) {
        if (!IsCurrent(handle)) {
            return;
        }
        TAVRIN_LOG(logger_, Warn) << "Connection to [" << uri_ << "] failed";
        Stop();
        errorEventHandler_->Trigger(owner_, kConnectionFailed, "connection failed");
    }

    // Passes on the payload alone, so listeners cannot tell a text frame from a binary one.
    void OnMessage(const websocketpp::connection_hdl& handle, const MessagePointer& message) {
        if (!IsCurrent(handle)) {
            return;
        }
        messageEventHandler_->Trigger(owner_, message->get_payload());
    }

    // The return value tells the library whether to answer with a pong; a ping for an old or
    // closed connection gets none.
    bool OnPing(const websocketpp::connection_hdl& handle, const std::string&) {
        if (!IsCurrent(handle)) {
            return false;
        }
        lastServerPingTime_ = SteadyMicroseconds();
        return isOpen_.load(std::memory_order_acquire);
    }

    // Does not count as a sign of life for lastServerPingTime_. A server that answers but never
    // pings is pinged again at each check once it is over the limit.
    void OnPong(const websocketpp::connection_hdl& handle, const std::string& payload) {
        if (!IsCurrent(handle)) {
            return;
        }
        TAVRIN_LOG(logger_, Info) << "Received pong of [" << payload.size() << "] bytes";
    }

    // Starts the closing handshake; OnClose does the rest once it has finished or the library has
    // given up on it.
    void OnPongTimeout(const websocketpp::connection_hdl& handle, const std::string&) {
        if (!IsCurrent(handle)) {
            return;
        }
        TAVRIN_LOG(logger_, Warn) << "Received pong timeout, closing connection";
        TryCloseClient();
    }

    // The timer fires once, so each check arms the next. Setting a new expiry also cancels a wait
    // that is still pending.
    void ScheduleConnectionVerificationTimer() {
        connectionVerificationTimer_->expires_after(settings_.connectionVerificationInterval);
        connectionVerificationTimer_->async_wait(
            [this](const boost::system::error_code& error) { OnConnectionVerificationTimer(error); });
    }

    void OnConnectionVerificationTimer(const boost::system::error_code& error) {
        // Returning without rearming ends the chain of checks. A cancelled wait arrives with an
        // error, possibly only in the next connection's loop, since Stop halts this one before the
        // queued handler can run.
        if (error || !isConnectionVerificationActive_ || !isOpen_.load(std::memory_order_acquire)) {
            return;
        }
        const int64_t silence = SteadyMicroseconds() - lastServerPingTime_;
        // With the default limit of 60,000,000, a silence of exactly that length still passes and
        // 60,000,001 leads to a ping. The check runs at intervals, so the ping can come up to one
        // interval late.
        if (silence > settings_.serverPingTimeout.count()) {
            TAVRIN_LOG(logger_, Warn) << "Server ping timeout: [" << settings_.serverPingTimeout.count() << "us"
                                      << "], sending client ping";
            websocketpp::lib::error_code lookupError;
            const auto connection = client_.get_con_from_hdl(CurrentHandle(), lookupError);
            if (connection) {
                websocketpp::lib::error_code pingError;
                // Also starts the library's pong timer with the timeout set in ConnectOnce; if it
                // runs out, OnPongTimeout closes the connection.
                connection->ping("", pingError);
            }
        }
        ScheduleConnectionVerificationTimer();
    }

    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const threading::ThreadFactory> threadFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const Settings settings_;
    // Set by the worker and read from other threads by Send and IsOpen.
    std::atomic<bool> isOpen_{false};
    // True once the loop has been told to stop, which can be shortly before the thread has ended.
    std::atomic<bool> isWorkerStopped_{false};
    // Before the client, which writes to them until it is gone; one each, as its two logs lock apart.
    WebSocketLibraryLog libraryAccessLog_{logger_};
    WebSocketLibraryLog libraryErrorLog_{logger_};
    Client client_;
    mutable std::mutex handleMutex_;
    // Guarded by handleMutex_. A weak handle, so holding it does not keep a finished connection
    // alive.
    websocketpp::connection_hdl connectionHandle_;
    threading::SafeStartStop safeStartStop_;
    threading::NotifierAtThreadExit workerExitNotifier_;
    std::thread workerThread_;
    // Used on the worker thread only.
    bool isConnectionVerificationActive_ = false;
    // Declared after client_ and so destroyed before it, as the timer refers to the client's
    // io_service. A pointer, because that service exists only after init_asio().
    std::unique_ptr<boost::asio::steady_timer> connectionVerificationTimer_;
    int64_t lastServerPingTime_ = 0;
    int64_t connectStartTime_ = 0;
};

SslWebSocket::SslWebSocket(
    const std::string& uri, const boost::optional<uint32_t>& connectionOpenTimeoutSeconds,
    std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryEventNotifier> telemetryEventNotifier,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    std::shared_ptr<const environment::ITimeProvider> timeProvider,
    std::shared_ptr<const threading::ThreadFactory> threadFactory, std::shared_ptr<logging::Logger> logger,
    Settings settings)
    : impl_(std::make_unique<Impl>(*this, uri, connectionOpenTimeoutSeconds, std::move(telemetryEventNotifier),
                                   eventHandlerFactory, std::move(timeProvider), std::move(threadFactory),
                                   std::move(logger), std::move(settings))) {}

// Defined here, where Impl is a complete type; the header only declares it, and unique_ptr needs
// the full type to delete it.
SslWebSocket::~SslWebSocket() = default;

void SslWebSocket::Print(std::ostream* stream) const {
    impl_->Print(stream);
}

void SslWebSocket::Connect() {
    impl_->Connect();
}

void SslWebSocket::Disconnect() {
    impl_->Disconnect();
}

bool SslWebSocket::IsOpen() const {
    return impl_->IsOpen();
}

// Also true before the first Connect and while a connection is still being opened.
bool SslWebSocket::IsClosed() const {
    return !impl_->IsOpen();
}

// This and the three registrations below attach the listener directly to the handler in Impl,
// without going through the start and stop guard, so listeners can be registered before Connect.
std::unique_ptr<disposable::IDisposable> SslWebSocket::RegisterOpenEventHandler(
    const OpenEventHandler::InternalDelegateType& listener) {
    return impl_->openEventHandler_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> SslWebSocket::RegisterMessageEventHandler(
    const MessageEventHandler::InternalDelegateType& listener) {
    return impl_->messageEventHandler_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> SslWebSocket::RegisterErrorEventHandler(
    const ErrorEventHandler::InternalDelegateType& listener) {
    return impl_->errorEventHandler_->AddListener(listener, "");
}

std::unique_ptr<disposable::IDisposable> SslWebSocket::RegisterClosedEventHandler(
    const ClosedEventHandler::InternalDelegateType& listener) {
    return impl_->closedEventHandler_->AddListener(listener, "");
}

bool SslWebSocket::Send(const std::string& message) {
    return impl_->Send(message);
}

}  // namespace networking
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
