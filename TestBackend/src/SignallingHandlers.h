#pragma once

#include "DigestTokenAuthority.h"
#include "FaultKnobs.h"
#include "IStreamLegs.h"
#include "RemotePublication.h"

#include "mq.pb.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tavrin {
namespace testbackend {

class RoomHandlers;

// One ICE server handed to every connection that a stream set-up answers.
struct IceServerEntry {
    std::vector<std::string> urls;
    std::string username;
    std::string credential;
};

// The backend's answers to the session channel's requests, one plain handler per message, over
// capped in-memory tables of sessions and streams. Thread-safe; never throws.
class SignallingHandlers {
public:
    struct Settings {
        std::string applicationId;
        std::string secret;
        std::vector<IceServerEntry> iceServers;
        // Sessions and streams each; requests that would exceed it are answered "capacity".
        size_t capacity = 1024;
        std::chrono::milliseconds tokenLifetime = std::chrono::hours(1);
        // A publication from a source URI needs a stream token with the capability "publish-uri".
        bool remotePublishingNeedsPublishUri = false;
    };

    // What one connection keeps between its requests: empty until it authenticates.
    struct Connection {
        std::string sessionId;
    };

    // A frame to send on the connection of a session (another one, or this one after a delay).
    struct Push {
        std::string sessionId;
        std::string frame;
        std::chrono::milliseconds delay{0};
    };

    struct Reply {
        // The serialised mq.Response; empty when the request has none.
        std::string frame;
        std::vector<Push> pushes;
    };

    SignallingHandlers(Settings settings, std::shared_ptr<IStreamLegs> legs,
                       std::shared_ptr<const DigestTokenAuthority> tokens);

    Reply Handle(Connection& connection, const mq::Request& request, const FaultKnobs& knobs);
    // The rooms, their members and chats, which answer the requests of package "chat".
    RoomHandlers& Rooms() { return *rooms_; }

    // Ends the stream as its publisher would: a publication's subscriptions end with it, each of their
    // sessions is pushed "kovra.StreamEnded" with the reason, and rooms' knobs may take it off its member.
    // False for an unknown stream.
    bool TryEndStream(const std::string& streamId, const std::string& reason, std::vector<Push>* pushes);
    // Ends the subscriptions to `originStreamId` alone, each session pushed "kovra.StreamEnded" with the
    // reason; the publication goes on. How many ended.
    size_t EndSubscriptions(const std::string& originStreamId, const std::string& reason, std::vector<Push>* pushes);
    // The offers of subscriptions to `originStreamId` set up from now on carry "x-playlist" with the
    // URI; an empty URI stops it. False for a URI that does not fit an attribute line.
    bool TryOfferPlaylist(const std::string& originStreamId, const std::string& uri);
    // The next set-ups of subscriptions to `originStreamId` (of publications while it is empty) are
    // answered with these status words in turn, "ok" set up as usual; later ones as usual again. Played
    // once the token is checked, so a refused token is answered "unauthorized" and uses up no word.
    void PlaySetupStatuses(const std::string& originStreamId, std::vector<std::string> words);
    // The publications from source URIs set up so far, oldest first (up to the capacity).
    std::vector<RemotePublication> GetRemotePublications();

    // A serialised mq.Response carrying `message`.
    static std::string Envelope(const std::string& requestId, const google::protobuf::MessageLite& message);

private:
    struct Stream {
        std::string sessionId;
        std::string originStreamId;
        // Publications (uploads and remote URIs) can be subscribed to; downloads cannot.
        bool publication = false;
        bool hasLeg = false;
        uint64_t order = 0;
        // A publication's tags, which tokens with a required tag are checked against.
        std::vector<std::string> tags;
        // A publication's capabilities, from its token: what tokens for any session may subscribe with.
        std::vector<std::string> capabilities;
    };

    Reply Authenticate(Connection& connection, const mq::Request& request);
    Reply SetupStream(const Connection& connection, const mq::Request& request, const FaultKnobs& knobs);
    Reply SetRemoteDescription(const Connection& connection, const mq::Request& request);
    Reply DestroyStream(const Connection& connection, const mq::Request& request, const FaultKnobs& knobs);
    Reply IssueAuthenticationToken(const mq::Request& request);
    Reply IssueStreamToken(const mq::Request& request);
    Reply ListStreams(const mq::Request& request);
    Reply PingService(const mq::Request& request);

    bool IsApplication(const std::string& applicationId, const std::string& secret) const;
    void EndStream(const std::string& streamId, const std::string& reason, std::vector<Push>* pushes);
    // The stream, the subscriptions to it, and its place among room members under the knob.
    void EndWithSubscriptions(const std::string& streamId, const std::string& reason, std::vector<Push>* pushes);
    // The stream ends with `reason`, its subscriptions with `subscriptionReason`.
    void EndWithSubscriptions(const std::string& streamId, const std::string& reason,
                              const std::string& subscriptionReason, std::vector<Push>* pushes);
    static int64_t Now();

    const Settings settings_;
    const std::shared_ptr<IStreamLegs> legs_;
    const std::shared_ptr<const DigestTokenAuthority> tokens_;
    const std::shared_ptr<RoomHandlers> rooms_;
    std::mutex mutex_;
    // The set-up requests answered with the knobs' failing status word so far.
    uint32_t setupStreamFailuresServed_ = 0;
    std::set<std::string> sessions_;
    std::map<std::string, Stream> streams_;
    std::map<std::string, std::string> playlists_;
    std::map<std::string, std::deque<std::string>> setupStatuses_;
    std::deque<RemotePublication> remotePublications_;
    uint64_t nextSession_ = 0;
    uint64_t nextStream_ = 0;
};

}  // namespace testbackend
}  // namespace tavrin
