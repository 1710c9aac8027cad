/*
 * Runs an HTTPS and WebSocket server on a loopback port for tests. Handle routes each request by
 * path to the WebSocket loop, the telemetry endpoint, the admin routes or discovery, which leads a
 * client to the WebSocket address. HandleFrame passes a connection's requests to the signalling
 * handlers, and Deliver puts the frames they push into the outbox of the target session, which
 * that connection's own thread empties in Flush. One mutex guards the knobs, the records, the
 * outbox table and the stop flags. Stop waits until no request is active before it takes the
 * server down.
 */
#include "TestBackend.h"

#include "OfferOnlyLegs.h"
#include "RequestDescriber.h"
#include "RoomHandlers.h"

#include <Poco/Buffer.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerRequestImpl.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/WebSocket.h>
#include <Poco/URI.h>
#include <openssl/rand.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace tavrin {
namespace testbackend {

namespace {

constexpr const char* kEndpointListPath = "/kovra/endPoints";
constexpr const char* kEndpointPath = "/kovra/endPoint/";
constexpr const char* kWebSocketPath = "/ws";
constexpr int kCandidates = 2;
// How often a silent discovery looks whether its client is still there, and the longest it stays silent.
constexpr std::chrono::milliseconds kSilencePoll{100};
constexpr std::chrono::seconds kSilenceLimit{30};
constexpr int kMaxFrameSize = 1 << 20;
// How long a connection waits for a frame before it looks at its pushes and at Stop again.
const Poco::Timespan kPollInterval(0, 20000);

// Gives two hex digits per byte, so 8 bytes make 16 characters. Throws when OpenSSL cannot supply
// the random bytes, which makes the constructor fail.
std::string RandomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&raw[0]), static_cast<int>(bytes)) != 1) {
        throw std::runtime_error("Cannot draw the application's credentials");
    }
    std::string text;
    for (const auto byte : raw) {
        char hex[3];
        // The cast keeps a negative char from being widened with its sign: byte 0x9c would print
        // as "ffffff9c", cut to "ff" by the three-byte buffer.
        std::snprintf(hex, sizeof(hex), "%02x", static_cast<unsigned char>(byte));
        text += hex;
    }
    return text;
}

Poco::Net::Context::Ptr MakeContext(const RunCertificates& certificates) {
    Poco::Net::Context::Ptr context =
        new Poco::Net::Context(Poco::Net::Context::TLS_SERVER_USE, certificates.GetKeyFile(),
                               certificates.GetCertificateFile(), "", Poco::Net::Context::VERIFY_NONE);
    context->requireMinimumProtocol(Poco::Net::Context::PROTO_TLSV1_2);
    return context;
}

// Sends the bytes as one complete binary frame. Called on the connection's own thread; a socket
// error throws and ends the loop in ServeWebSocket.
void Send(Poco::Net::WebSocket& socket, const std::string& frame) {
    socket.sendFrame(frame.data(), static_cast<int>(frame.size()), Poco::Net::WebSocket::FRAME_BINARY);
}

}  // namespace

// The frames pushed to one connection by the requests of others (or by its own, for later), sent by the
// connection's own thread once they are due.
struct TestBackend::Outbox {
    struct Frame {
        std::string bytes;
        std::chrono::steady_clock::time_point due;
    };
    // Guards the frames and the drop flag. Deliver and DropConnection take it while they hold the
    // backend's mutex, so code that holds this one must not take the backend's: the opposite order
    // could deadlock.
    std::mutex mutex;
    std::deque<Frame> frames;
    // Set by a test: the connection drops without a closing handshake.
    bool drop = false;
};

class TestBackend::Handler : public Poco::Net::HTTPRequestHandler {
public:
    explicit Handler(TestBackend* backend) : backend_(backend) {}
    void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override {
        backend_->Handle(request, response);
    }

private:
    TestBackend* const backend_;
};

class TestBackend::HandlerFactory : public Poco::Net::HTTPRequestHandlerFactory {
public:
    explicit HandlerFactory(TestBackend* backend) : backend_(backend) {}
    Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
        // The server owns the handler and deletes it after the request, so nothing that outlives a
        // request may be kept in it.
        return new Handler(backend_);
    }

private:
    TestBackend* const backend_;
};

TestBackend::TestBackend() : TestBackend(Options()) {}

// Several members are built from others: the certificates from the directory, the tokens from the
// application id, the context from the certificates, the socket from the context. Members are
// initialised in the order of their declaration in the class, so that order has to follow these
// dependencies. Port 0 lets the system pick a free port, and port_ reads back the one it chose.
TestBackend::TestBackend(Options options)
    : applicationId_(options.applicationId.empty() ? "app-" + RandomHex(8) : options.applicationId),
      secret_(options.secret.empty() ? RandomHex(32) : options.secret),
      onEvent_(std::move(options.onEvent)),
      capacity_(options.capacity),
      directory_("tavrin-test-backend"),
      certificates_(directory_),
      tokens_(std::make_shared<const DigestTokenAuthority>(applicationId_)),
      telemetryUploads_(options.capacity),
      context_(MakeContext(certificates_)),
      socket_(Poco::Net::SocketAddress("127.0.0.1", 0), 64, context_),
      port_(socket_.address().port()),
      pool_(2, 64) {
    auto legs = options.makeLegs ? options.makeLegs(certificates_.GetFingerprint())
                                 : std::make_shared<OfferOnlyLegs>(certificates_.GetFingerprint());
    SignallingHandlers::Settings settings;
    settings.applicationId = applicationId_;
    settings.secret = secret_;
    settings.iceServers = std::move(options.iceServers);
    settings.capacity = options.capacity;
    settings.tokenLifetime = options.tokenLifetime;
    settings.remotePublishingNeedsPublishUri = options.remotePublishingNeedsPublishUri;
    // The handlers and admin routes exist before the server starts, because a request may arrive
    // on a pool thread as soon as it does.
    handlers_ = std::make_unique<SignallingHandlers>(std::move(settings), std::move(legs), tokens_);
    adminRoutes_ = std::make_unique<AdminRoutes>(tokens_, applicationId_, secret_, options.tokenLifetime);
    // The server shares ownership of this reference-counted object and of the handler factory, so
    // neither is deleted here.
    auto* params = new Poco::Net::HTTPServerParams;
    // An open WebSocket keeps its pool thread until it ends, so this and the pool's own limit of
    // 64 bound how many connections are served at once.
    params->setMaxThreads(64);
    // Every connection ends with its request (a WebSocket with its session), so Stop finds no idle
    // connection to abort from another thread; a request has this long to arrive.
    params->setKeepAlive(false);
    params->setTimeout(Poco::Timespan(10, 0));
    server_ = std::make_unique<Poco::Net::HTTPServer>(new HandlerFactory(this), pool_, socket_, params);
    server_->start();
}

TestBackend::~TestBackend() {
    Stop();
}

std::string TestBackend::GetBaseUri() const {
    return "https://localhost:" + std::to_string(port_);
}

std::string TestBackend::GetWebSocketUri() const {
    return "wss://localhost:" + std::to_string(port_) + kWebSocketPath;
}

// Takes effect where the knobs are next read, as a request or frame copies them once. A reply
// delay already running keeps its length, since Pause ends early only for Stop.
void TestBackend::SetFaults(FaultKnobs knobs) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        faults_ = std::move(knobs);
    }
    condition_.notify_all();
}

// Returns a copy, so a request works with one consistent set even when a test changes the knobs
// meanwhile.
FaultKnobs TestBackend::Faults() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return faults_;
}

std::vector<RecordedRequest> TestBackend::GetRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::vector<RecordedRequest>(requests_.begin(), requests_.end());
}

bool TestBackend::Stopping() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopping_;
}

// Holds up the calling thread for the delay, or until Stop sets its flag. The wait releases the
// mutex, so other connections go on.
void TestBackend::Pause(std::chrono::milliseconds delay) {
    std::unique_lock<std::mutex> lock(mutex_);
    condition_.wait_for(lock, delay, [this] { return stopping_; });
}

// Reports the request before it is stored, because storing moves it away, and outside the lock, so
// the callback may call back into the backend. A request with an id gives a line like "REQUEST
// type id=7 fields". When the list exceeds the capacity, the oldest entries go first.
void TestBackend::Record(RecordedRequest request) {
    Event("REQUEST " + request.type + (request.requestId.empty() ? "" : " id=" + request.requestId) +
          (request.fields.empty() ? "" : " " + request.fields));
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(std::move(request));
    while (requests_.size() > capacity_) {
        requests_.pop_front();
    }
}

// Runs the callback on the calling thread, often a connection's, so it may be entered from several
// threads at once. Callers must not hold the mutex: a callback that reads the requests would then
// block on it for good.
void TestBackend::Event(const std::string& line) const {
    if (onEvent_) {
        onEvent_(line);
    }
}

// Raises the flag, waits for the active requests to leave, then stops the server, joins the pool
// and destroys the server. A repeated call returns at once. The recorded requests and pushes stay
// readable afterwards.
void TestBackend::Stop() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (stopped_) {
            return;
        }
        stopping_ = true;
        stopped_ = true;
        condition_.notify_all();
        // Connections and held requests see the flag within a poll interval and end on their own
        // threads, so no socket is touched from two threads.
        condition_.wait(lock, [this] { return active_ == 0; });
    }
    server_->stopAll(false);
    pool_.joinAll();
    server_.reset();
}

// Entry point of each request, on a pool thread. The request counts as active until this returns,
// which for a WebSocket is the whole life of the connection.
void TestBackend::Handle(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++active_;
    }
    // Its destructor runs on each way out, exceptions included. Without it a request that threw
    // would stay counted, and Stop would wait forever.
    struct Leave {
        TestBackend* backend;
        ~Leave() {
            std::lock_guard<std::mutex> lock(backend->mutex_);
            --backend->active_;
            backend->condition_.notify_all();
        }
    } leave{this};
    try {
        const Poco::URI uri(request.getURI());
        const std::string path = uri.getPath();
        // WebSocket and telemetry requests are taken before the general Record: the first records
        // its frames one by one, the second keeps its own list.
        if (path == kWebSocketPath) {
            ServeWebSocket(request, response);
            return;
        }
        if (TelemetryUploads::Serves(path)) {
            telemetryUploads_.Serve(request, response);
            return;
        }
        Record(RecordedRequest{request.getMethod() + " " + path, "", uri.getRawQuery()});
        // Comes before the GET check, so that the admin routes decide for themselves which methods
        // they accept.
        if (AdminRoutes::Serves(path)) {
            adminRoutes_->Serve(request, response);
            return;
        }
        if (request.getMethod() != Poco::Net::HTTPRequest::HTTP_GET) {
            response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_METHOD_NOT_ALLOWED);
            response.setContentLength(0);
            response.send();
            return;
        }
        ServeDiscovery(request, response, path);
    } catch (const std::exception&) {
        // Poco's exceptions derive from std::exception: a connection that broke mid-request.
    }
}

// Holds the discovery request without an answer until the client leaves, the limit passes or Stop
// is called. Nothing is written to the response in any of these cases.
void TestBackend::StaySilent(Poco::Net::HTTPServerRequest& request) {
    // The request has been read whole and the connection serves no other: the client's socket turns
    // readable only when the client gives up and closes it.
    auto* impl = dynamic_cast<Poco::Net::HTTPServerRequestImpl*>(&request);
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns true only when stopping, which ends the loop without an event; a timeout returns
    // false and leads to the next look at the socket.
    while (!condition_.wait_for(lock, kSilencePoll, [this] { return stopping_; })) {
        bool left = false;
        try {
            // The poll has a zero timeout, so the mutex held here is not kept while waiting for
            // the network. Without access to the socket the client counts as gone.
            left = impl == nullptr || impl->socket().poll(Poco::Timespan(0), Poco::Net::Socket::SELECT_READ |
                                                                                 Poco::Net::Socket::SELECT_ERROR);
        } catch (const std::exception&) {
            left = true;
        }
        if (left) {
            // Unlocked first because Event runs the test's callback, which may need the mutex.
            lock.unlock();
            Event("DISCOVERY kept silent until the client left");
            return;
        }
        if (std::chrono::steady_clock::now() - start >= kSilenceLimit) {
            lock.unlock();
            Event("DISCOVERY kept silent for its limit, connection closed");
            return;
        }
    }
}

void TestBackend::ServeDiscovery(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response,
                                 const std::string& path) {
    const std::string origin = GetBaseUri();
    int status = 200;
    std::string body;
    if (path == kEndpointListPath) {
        const auto knobs = Faults();
        if (knobs.discoverySilent) {
            StaySilent(request);
            return;
        }
        // The knob covers the list alone; a candidate's own path is still answered as usual. Any
        // status but 200 goes out with an empty body, as the candidates built here are cleared
        // below.
        status = knobs.discoveryStatus;
        for (int index = 0; index < kCandidates; ++index) {
            body += (index == 0 ? "" : ",") + origin + kEndpointPath + std::to_string(index);
        }
        Event(status == 200 ? "DISCOVERY served " + std::to_string(kCandidates) + " candidates"
                            : "DISCOVERY answered " + std::to_string(status));
    } else if (path.compare(0, std::string(kEndpointPath).size(), kEndpointPath) == 0) {
        body = GetWebSocketUri();
    } else {
        status = 404;
    }
    if (status != 200) {
        body.clear();
    }
    response.setStatus(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status));
    response.setContentType("text/plain");
    response.setContentLength(static_cast<std::streamsize>(body.size()));
    response.send() << body;
}

// Serves one connection until it closes, breaks, is dropped by a knob or a test, or the backend
// stops. The loop sends due pushes, looks at the stop flag and then reads at most one frame per
// round, so this thread alone touches the socket.
void TestBackend::ServeWebSocket(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) {
    std::unique_ptr<Poco::Net::WebSocket> socket;
    try {
        // The constructor performs the upgrade handshake and throws when the request is not a
        // valid one, in which case a plain 400 is sent.
        socket = std::make_unique<Poco::Net::WebSocket>(request, response);
    } catch (const Poco::Net::WebSocketException&) {
        Record(RecordedRequest{request.getMethod() + " " + std::string(kWebSocketPath), "", "no-upgrade"});
        response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_BAD_REQUEST);
        response.setContentLength(0);
        response.send();
        return;
    }
    socket->setMaxPayloadSize(kMaxFrameSize);
    // Bounds the wait for the rest of a frame whose start has arrived.
    socket->setReceiveTimeout(Poco::Timespan(10, 0));
    uint64_t number = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        number = ++connections_;
    }
    Event("OPEN " + std::to_string(number));
    const auto outbox = std::make_shared<Outbox>();
    SignallingHandlers::Connection connection;
    std::string ending = "closed";
    try {
        while (true) {
            // Runs before the wait for input, so a push reaches a client that sends nothing after
            // about one poll interval of 20 ms.
            if (Flush(*socket, *outbox)) {
                ::shutdown(socket->impl()->sockfd(), SHUT_RDWR);
                ending = "dropped by the test";
                break;
            }
            if (Stopping()) {
                // Sends the closing frame without waiting for the peer's answer, so a silent
                // client cannot hold up Stop.
                socket->shutdown(Poco::Net::WebSocket::WS_ENDPOINT_GOING_AWAY, "stopping");
                ending = "stopped";
                break;
            }
            // Bytes already read and decrypted do not make the socket readable again, so available
            // is asked first; polling alone could leave a buffered frame waiting.
            if (socket->available() <= 0 && !socket->poll(kPollInterval, Poco::Net::Socket::SELECT_READ)) {
                continue;
            }
            // A fresh buffer for each frame, since receiveFrame grows it and appends to what it
            // already holds.
            Poco::Buffer<char> buffer(0);
            int flags = 0;
            const int size = socket->receiveFrame(buffer, flags);
            const int opcode = flags & Poco::Net::WebSocket::FRAME_OP_BITMASK;
            // Poco reports the end of the stream (the peer's close_notify or its closed TCP connection) as
            // no bytes and no flags; an empty frame has its flags.
            if (size == 0 && flags == 0) {
                ending = "closed by the peer without a closing frame";
                break;
            }
            if (opcode == Poco::Net::WebSocket::FRAME_OP_CLOSE) {
                ending = "closed";
                // Echoes the payload, which carries the peer's status code, to complete the
                // closing handshake.
                socket->sendFrame(buffer.begin(), size,
                                  Poco::Net::WebSocket::FRAME_FLAG_FIN | Poco::Net::WebSocket::FRAME_OP_CLOSE);
                break;
            }
            if (opcode == Poco::Net::WebSocket::FRAME_OP_PING) {
                // A pong has to carry the same payload as its ping.
                socket->sendFrame(buffer.begin(), size,
                                  Poco::Net::WebSocket::FRAME_FLAG_FIN | Poco::Net::WebSocket::FRAME_OP_PONG);
                continue;
            }
            // Requests come in binary frames; text, pong and continuation frames are ignored and
            // the connection stays open.
            if (opcode != Poco::Net::WebSocket::FRAME_OP_BINARY) {
                continue;
            }
            if (!HandleFrame(*socket, connection, outbox, std::string(buffer.begin(), static_cast<size_t>(size)))) {
                ending = "dropped";
                break;
            }
        }
    } catch (const std::exception& error) {
        // The exception ends here rather than in Handle, so the clean-up below still runs for a
        // broken connection.
        ending = std::string("broken: ") + error.what();
    }
    bool current = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = outboxes_.find(connection.sessionId);
        // The outbox is compared as well as the session id: when the session has reconnected, the
        // table holds the newer connection's outbox, which must stay. A connection that never
        // authenticated has an empty id, which HandleFrame does not register.
        if (found != outboxes_.end() && found->second == outbox) {
            outboxes_.erase(found);
            current = true;
        }
    }
    // A session whose last connection closed leaves its rooms; one that reconnected already stays.
    if (current) {
        // Called after the lock is released, because Deliver takes the same mutex.
        Deliver(handlers_->Rooms().Leave(connection.sessionId));
    }
    Event("CLOSE " + std::to_string(number) + " " + ending);
}

// Answers one request frame, with the knobs applied when they match its type. Returns false only
// when the connection was shut down and the loop must end. An unreadable frame gets an error with
// an empty request id and the connection goes on.
bool TestBackend::HandleFrame(Poco::Net::WebSocket& socket, SignallingHandlers::Connection& connection,
                              const std::shared_ptr<Outbox>& outbox, const std::string& frame) {
    mq::Request request;
    if (!request.ParseFromString(frame)) {
        Record(RecordedRequest{"(no envelope)", "", "bytes=" + std::to_string(frame.size())});
        mq::Error error;
        error.set_reason("invalid-request");
        Send(socket, SignallingHandlers::Envelope("", error));
        return true;
    }
    Record(RequestDescriber::Describe(request));
    const auto knobs = Faults();
    const bool faulty = knobs.AppliesTo(request.type());
    if (faulty && knobs.closeSocket) {
        // No closing handshake: the peer sees the connection drop.
        ::shutdown(socket.impl()->sockfd(), SHUT_RDWR);
        return false;
    }
    SignallingHandlers::Reply reply;
    // The request does not reach the handlers, so their sessions and streams stay as they were.
    // With dropReply it is handled in full and only the answer is withheld.
    if (faulty && knobs.errorReason) {
        mq::Error error;
        error.set_reason(*knobs.errorReason);
        reply.frame = SignallingHandlers::Envelope(request.requestid(), error);
    } else {
        reply = handlers_->Handle(connection, request, faulty ? knobs : FaultKnobs());
    }
    // Registers this connection as the one that receives the session's pushes. The latest
    // connection to handle a request for a session takes over. Done before the delay, so frames
    // pushed by others meanwhile are queued rather than lost.
    if (!connection.sessionId.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        outboxes_[connection.sessionId] = outbox;
    }
    if (faulty && knobs.replyDelay.count() > 0) {
        // The handlers have already acted; only the answer and the pushes wait. Later frames on
        // this connection wait too, as they are read by the same thread.
        Pause(knobs.replyDelay);
    }
    if (!(faulty && knobs.dropReply) && !reply.frame.empty()) {
        Send(socket, reply.frame);
        if (faulty && knobs.repeatReply) {
            Send(socket, reply.frame);
        }
    }
    // After the reply, so that the client gets the answer to its request before a push the request
    // caused. Pushes go out even when the reply was dropped.
    Deliver(reply.pushes);
    return true;
}

// Sends the frames that are due and keeps the rest. Returns true when a test asked for a drop;
// frames still queued are then not sent.
bool TestBackend::Flush(Poco::Net::WebSocket& socket, Outbox& outbox) {
    std::deque<Outbox::Frame> pushed;
    {
        std::lock_guard<std::mutex> lock(outbox.mutex);
        if (outbox.drop) {
            return true;
        }
        // Takes the whole queue at once, so sending to a slow client does not hold the outbox
        // mutex and block Deliver.
        pushed.swap(outbox.frames);
    }
    const auto now = std::chrono::steady_clock::now();
    std::deque<Outbox::Frame> later;
    for (auto& frame : pushed) {
        // A frame that is not due does not hold up those behind it: one delayed by 500 ms is
        // overtaken by one queued after it without delay.
        if (frame.due <= now) {
            Send(socket, frame.bytes);
        } else {
            later.push_back(std::move(frame));
        }
    }
    if (!later.empty()) {
        std::lock_guard<std::mutex> lock(outbox.mutex);
        // The frames kept are older than any pushed meanwhile.
        outbox.frames.insert(outbox.frames.begin(), std::make_move_iterator(later.begin()),
                             std::make_move_iterator(later.end()));
    }
    return false;
}

// Records each push and queues it for its session's connection. Callers must not hold the mutex. A
// push to a session without a registered connection is recorded but not kept for a later one.
void TestBackend::Deliver(const std::vector<SignallingHandlers::Push>& pushes) {
    if (pushes.empty()) {
        return;
    }
    // Read once, so the delays of pushes delivered together count from the same moment.
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& push : pushes) {
        pushes_.push_back(RequestDescriber::DescribePush(push.sessionId, push.frame));
        while (pushes_.size() > capacity_) {
            pushes_.pop_front();
        }
        const auto found = outboxes_.find(push.sessionId);
        if (found != outboxes_.end()) {
            std::lock_guard<std::mutex> outboxLock(found->second->mutex);
            found->second->frames.push_back(Outbox::Frame{push.frame, now + push.delay});
        }
    }
}

void TestBackend::SetRoomKnobs(RoomKnobs knobs) {
    handlers_->Rooms().SetKnobs(std::move(knobs));
}

std::vector<RecordedRequest> TestBackend::GetPushes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::vector<RecordedRequest>(pushes_.begin(), pushes_.end());
}

std::optional<chat::GetRoomInfoResponse> TestBackend::InspectRoom(const std::string& roomId) const {
    return handlers_->Rooms().Inspect(roomId);
}

// The handlers only collect the frames for the members concerned; Deliver then queues them, and
// each connection's thread sends its own. The other calls below that change rooms or streams work
// the same way.
bool TestBackend::SetScriptedMember(const std::string& roomId, const roomapi::Member& member) {
    std::vector<SignallingHandlers::Push> pushes;
    const bool done = handlers_->Rooms().TrySetScriptedMember(roomId, member, &pushes);
    Deliver(pushes);
    return done;
}

bool TestBackend::RemoveScriptedMember(const std::string& roomId, const std::string& sessionId) {
    std::vector<SignallingHandlers::Push> pushes;
    const bool done = handlers_->Rooms().TryRemoveScriptedMember(roomId, sessionId, &pushes);
    Deliver(pushes);
    return done;
}

bool TestBackend::EndStream(const std::string& streamId, const std::string& reason) {
    std::vector<SignallingHandlers::Push> pushes;
    const bool ended = handlers_->TryEndStream(streamId, reason, &pushes);
    Deliver(pushes);
    return ended;
}

size_t TestBackend::EndSubscriptions(const std::string& originStreamId, const std::string& reason) {
    std::vector<SignallingHandlers::Push> pushes;
    const size_t ended = handlers_->EndSubscriptions(originStreamId, reason, &pushes);
    Deliver(pushes);
    return ended;
}

// Only marks the outbox; the connection's own thread shuts the socket down at its next Flush, so
// the connection may still be open when this returns true. False when no connection is registered
// for the session.
bool TestBackend::DropConnection(const std::string& sessionId) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = outboxes_.find(sessionId);
    if (found == outboxes_.end()) {
        return false;
    }
    std::lock_guard<std::mutex> outboxLock(found->second->mutex);
    found->second->drop = true;
    return true;
}

}  // namespace testbackend
}  // namespace tavrin
