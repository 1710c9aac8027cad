#pragma once

#include "AdminRoutes.h"
#include "DigestTokenAuthority.h"
#include "FaultKnobs.h"
#include "IStreamLegs.h"
#include "PrivateDirectory.h"
#include "RecordedRequest.h"
#include "RoomKnobs.h"
#include "RunCertificates.h"
#include "SignallingHandlers.h"
#include "TelemetryUploads.h"

#include <Poco/Net/Context.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/ThreadPool.h>

#include "chat.pb.h"
#include "roomapi.pb.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Poco {
namespace Net {
class HTTPServer;
class HTTPServerRequest;
class HTTPServerResponse;
class WebSocket;
}  // namespace Net
}  // namespace Poco

namespace tavrin {
namespace testbackend {

// A backend for tests on one loopback port over TLS, with a certificate for "localhost" and 127.0.0.1
// from a CA made for this instance: "GET /kovra/endPoints" lists candidates, each answering the
// WebSocket URI, and "/ws" speaks the session channel. Serves from construction until `Stop`.
class TestBackend {
public:
    struct Options {
        // Drawn at random when empty.
        std::string applicationId;
        std::string secret;
        std::vector<IceServerEntry> iceServers;
        // Sessions and streams each, and recorded requests.
        size_t capacity = 1024;
        std::chrono::milliseconds tokenLifetime = std::chrono::hours(1);
        // A publication from a source URI needs a stream token with the capability "publish-uri".
        bool remotePublishingNeedsPublishUri = false;
        // Makes the streams' legs from the fingerprint of the backend's certificate; OfferOnlyLegs when unset.
        std::function<std::shared_ptr<IStreamLegs>(const std::string& fingerprint)> makeLegs;
        // A line per event (connection opened or closed, request with its secrets masked), called on the
        // serving threads.
        std::function<void(const std::string&)> onEvent;
    };

    // Throws std::runtime_error when it cannot make its directory or certificates, Poco's exceptions
    // when it cannot listen.
    TestBackend();
    explicit TestBackend(Options options);
    ~TestBackend();
    TestBackend(const TestBackend&) = delete;
    TestBackend& operator=(const TestBackend&) = delete;

    uint16_t GetPort() const { return port_; }
    // "https://localhost:<port>", the base URI that discovery starts from.
    std::string GetBaseUri() const;
    // "wss://localhost:<port>/ws".
    std::string GetWebSocketUri() const;
    // The PEM file of the CA that signed the server's certificate.
    const std::string& GetCaBundle() const { return certificates_.GetCaBundle(); }
    const PrivateDirectory& GetDirectory() const { return directory_; }
    const std::string& GetApplicationId() const { return applicationId_; }
    const std::string& GetSecret() const { return secret_; }

    // The faults played from now on.
    void SetFaults(FaultKnobs knobs);
    // The latest requests, oldest first (up to the capacity).
    std::vector<RecordedRequest> GetRequests() const;
    // The telemetry uploads, "/telemetry/logs" and "/telemetry/metrics" (the SDK's upload URI for a
    // "https://localhost:<port>" backend).
    const TelemetryUploads& GetTelemetryUploads() const { return telemetryUploads_; }
    // The room faults played from now on (counts started anew).
    void SetRoomKnobs(RoomKnobs knobs);
    // The frames pushed to sessions, oldest first (up to the capacity): the payload's type as `type`,
    // "to=<session id>" and what the push carries as `fields`.
    std::vector<RecordedRequest> GetPushes() const;
    // The room's description and members as they are now; nothing for an unknown room.
    std::optional<::chat::GetRoomInfoResponse> InspectRoom(const std::string& roomId) const;
    // Adds or changes a member that has no session, as if it had joined or updated itself; false when
    // there is no such room or it is full.
    bool SetScriptedMember(const std::string& roomId, const roomapi::Member& member);
    bool RemoveScriptedMember(const std::string& roomId, const std::string& sessionId);
    // Drops the connection of the session, without a closing handshake; false when it has none.
    bool DropConnection(const std::string& sessionId);
    // Ends the stream as its publisher would, the subscriptions to it with it, each session told with
    // "kovra.StreamEnded" and the reason ("maintenance", ...); false for an unknown stream.
    bool EndStream(const std::string& streamId, const std::string& reason);
    // Ends every subscription to the stream with the reason, the publication left as it is; how many.
    size_t EndSubscriptions(const std::string& originStreamId, const std::string& reason);
    // The offers of subscriptions to the stream carry "x-playlist" with the URI from now on (an empty URI
    // stops it); false for a URI that does not fit an attribute line.
    bool OfferPlaylist(const std::string& originStreamId, const std::string& uri) {
        return handlers_->TryOfferPlaylist(originStreamId, uri);
    }
    // The next set-ups of subscriptions to the stream (of publications for an empty id) are answered with
    // these status words in turn ("unauthorized", "ok", "rate-limited", "capacity", "timeout", "not-ready"
    // ...), "ok" set up as usual.
    void PlaySetupStatuses(const std::string& originStreamId, std::vector<std::string> words) {
        handlers_->PlaySetupStatuses(originStreamId, std::move(words));
    }
    // The publications from source URIs, with their connect options, oldest first (up to the capacity).
    std::vector<RemotePublication> GetRemotePublications() const { return handlers_->GetRemotePublications(); }
    // The admin API's token routes, and their failure streak.
    AdminRoutes& GetAdminRoutes() { return *adminRoutes_; }
    // A token as the backend mints it, e.g. one that has expired.
    std::string MintToken(const TokenClaims& claims) const { return tokens_->Mint(claims); }

    // Stops listening, ends every connection and joins every serving thread. Idempotent.
    void Stop();

private:
    class Handler;
    class HandlerFactory;
    struct Outbox;

    void Handle(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response);
    // A silent discovery answers nothing and holds its serving thread until the client leaves, the
    // backend stops or 30 s have passed (beyond any client's own time-out).
    void StaySilent(Poco::Net::HTTPServerRequest& request);
    void ServeDiscovery(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response,
                        const std::string& path);
    void ServeWebSocket(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response);
    // False when the connection is to end.
    bool HandleFrame(Poco::Net::WebSocket& socket, SignallingHandlers::Connection& connection,
                     const std::shared_ptr<Outbox>& outbox, const std::string& frame);
    void Deliver(const std::vector<SignallingHandlers::Push>& pushes);
    // Sends the pushed frames that are due and keeps the others; true when the test drops the connection.
    bool Flush(Poco::Net::WebSocket& socket, Outbox& outbox);
    void Record(RecordedRequest request);
    void Event(const std::string& line) const;
    FaultKnobs Faults() const;
    bool Stopping() const;
    // Waits up to `delay`, less when the backend stops.
    void Pause(std::chrono::milliseconds delay);

    std::string applicationId_;
    std::string secret_;
    const std::function<void(const std::string&)> onEvent_;
    const size_t capacity_;
    PrivateDirectory directory_;
    RunCertificates certificates_;
    std::shared_ptr<const DigestTokenAuthority> tokens_;
    std::unique_ptr<SignallingHandlers> handlers_;
    std::unique_ptr<AdminRoutes> adminRoutes_;

    mutable std::mutex mutex_;
    std::condition_variable condition_;
    FaultKnobs faults_;
    std::deque<RecordedRequest> requests_;
    std::deque<RecordedRequest> pushes_;
    TelemetryUploads telemetryUploads_;
    std::map<std::string, std::shared_ptr<Outbox>> outboxes_;
    size_t active_ = 0;
    uint64_t connections_ = 0;
    bool stopping_ = false;
    bool stopped_ = false;

    Poco::Net::Context::Ptr context_;
    Poco::Net::SecureServerSocket socket_;
    uint16_t port_ = 0;
    Poco::ThreadPool pool_;
    std::unique_ptr<Poco::Net::HTTPServer> server_;
};

}  // namespace testbackend
}  // namespace tavrin
