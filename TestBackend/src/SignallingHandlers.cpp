/*
 * Answers the signalling requests of one client connection at a time and keeps the tables behind
 * them: sessions, streams, queued status words, playlists and remote publications. A request goes
 * through Handle, which picks a handler by the type name, and the answer comes back as a
 * serialized envelope along with pushes meant for other sessions. A client authenticates to get a
 * session, obtains a stream token, sets up a stream and, where the stream has a leg, returns an
 * answer to the offer. Room requests go to a handler of their own. The public calls that change or
 * read the tables take one mutex, and the private handlers rely on it being held.
 */
#include "SignallingHandlers.h"

#include "PlaylistOffer.h"
#include "RoomHandlers.h"

#include "cluster.pb.h"
#include "kovra.pb.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace tavrin {
namespace testbackend {

namespace {

// Status words of the responses. "ok" is also compared with the words queued by PlaySetupStatuses,
// where it means that the setup goes on as usual.
constexpr const char* kOk = "ok";
constexpr const char* kUnauthorized = "unauthorized";
constexpr const char* kNotFound = "not-found";
constexpr const char* kCapacity = "capacity";
constexpr const char* kFailed = "failed";
// What a stream ends with when nothing else says.
constexpr const char* kSignallingEndReason = "ended";

// The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
// sides; its running time does not depend on where they differ. An empty expected secret matches
// nothing, not even an empty given one.
bool SameSecret(const std::string& given, const std::string& expected) {
    return !expected.empty() && given.size() == expected.size() &&
           CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

// Works for response types with a status field; Envelope takes the type name from the message, so
// the template argument alone decides what the client sees as the answer's type.
template <typename Response>
std::string Status(const std::string& requestId, const std::string& word) {
    Response response;
    response.set_status(word);
    return SignallingHandlers::Envelope(requestId, response);
}

// An mq::Error takes the place of the request's own response type. The handlers use it for
// payloads that do not parse and for unsupported requests, while refusals travel as a status word
// in the normal response.
std::string Error(const std::string& requestId, const std::string& reason) {
    mq::Error error;
    error.set_reason(reason);
    return SignallingHandlers::Envelope(requestId, error);
}

// The request's own answer carrying nothing but a status word; empty for a type without one.
std::string StatusOnly(const mq::Request& request, const std::string& word) {
    // These types mirror the dispatch in Handle: a request type added there needs a branch here
    // too, or the status-word knob has no effect on it.
    const auto& type = request.type();
    const auto& id = request.requestid();
    if (type == "kovra.Authenticate") {
        return Status<kovra::AuthenticateResponse>(id, word);
    }
    if (type == "kovra.SetupStream") {
        return Status<kovra::SetupStreamResponse>(id, word);
    }
    if (type == "kovra.SetRemoteDescription") {
        return Status<kovra::SetRemoteDescriptionResponse>(id, word);
    }
    if (type == "kovra.DestroyStream") {
        return Status<kovra::DestroyStreamResponse>(id, word);
    }
    if (type == "kovra.IssueAuthenticationToken") {
        return Status<kovra::IssueAuthenticationTokenResponse>(id, word);
    }
    if (type == "kovra.IssueStreamToken") {
        return Status<kovra::IssueStreamTokenResponse>(id, word);
    }
    if (type == "kovra.ListStreams") {
        return Status<kovra::ListStreamsResponse>(id, word);
    }
    if (type == "cluster.PingService") {
        return Status<cluster::PingServiceResponse>(id, word);
    }
    // Handle reads the empty result as "not answered" and goes on to process the request normally.
    return std::string();
}

bool SignallingHasCapability(const std::vector<std::string>& capabilities, const char* capability) {
    return std::find(capabilities.begin(), capabilities.end(), capability) != capabilities.end();
}

// A token for any session subscribes in the ways the origin is published for: real-time and broadcast always,
// live streaming when the origin has "streaming", and with DRM when it has "drm" as well.
bool SignallingWildcardCapabilitiesMatch(const std::vector<std::string>& requested,
                                         const std::vector<std::string>& origin) {
    // DRM counts only on top of streaming. With an origin of {"drm"} alone both flags are false,
    // so a token asking for "drm-hollywood" is refused; with {"streaming", "drm"} it passes.
    const bool streaming = SignallingHasCapability(origin, "streaming");
    const bool drm = streaming && SignallingHasCapability(origin, "drm");
    for (const auto& capability : requested) {
        const bool offered = capability == "broadcast" || (capability == "streaming" && streaming) ||
                             ((capability == "drm-open-access" || capability == "drm-hollywood") && drm);
        // One capability that is not offered refuses the whole token: {"broadcast", "streaming"}
        // against an origin without "streaming" fails at the second entry.
        if (!offered) {
            return false;
        }
    }
    // A token that asks for no capabilities gets here without a single check and matches every
    // origin.
    return true;
}

}  // namespace

// The room settings are read from settings_, not from the moved-from parameter, so settings_ has
// to stay declared before rooms_ in the class. The stream capacity serves for the first two room
// limits; the messages per room keep their default.
SignallingHandlers::SignallingHandlers(Settings settings, std::shared_ptr<IStreamLegs> legs,
                                       std::shared_ptr<const DigestTokenAuthority> tokens)
    : settings_(std::move(settings)),
      legs_(std::move(legs)),
      tokens_(std::move(tokens)),
      rooms_(std::make_shared<RoomHandlers>(
          RoomHandlers::Settings{settings_.capacity, settings_.capacity, RoomHandlers::Settings().messagesPerRoom})) {}

// The message is serialized twice over: first into the payload, then the envelope around it. The
// type is the full protobuf name with its package, e.g. "kovra.SetupStreamResponse", which tells
// the receiver how to parse the payload.
std::string SignallingHandlers::Envelope(const std::string& requestId, const google::protobuf::MessageLite& message) {
    mq::Response response;
    response.set_requestid(requestId);
    response.set_type(message.GetTypeName());
    response.set_payload(message.SerializeAsString());
    return response.SerializeAsString();
}

// Milliseconds since the epoch by the system clock. Tokens are minted and verified against this
// same scale, so setting the clock back or forward moves their expiry with it.
int64_t SignallingHandlers::Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Room requests leave before the lock and the try block, so neither this mutex nor the
// "invalid-request" fallback applies to them. For the other types an exception from a handler
// becomes an error answer instead of reaching the caller.
SignallingHandlers::Reply SignallingHandlers::Handle(Connection& connection, const mq::Request& request,
                                                     const FaultKnobs& knobs) {
    const auto& type = request.type();
    if (RoomHandlers::Serves(type)) {
        return rooms_->Handle(connection, request, knobs);
    }
    try {
        // Answered before the lock and before any handler, so a request met by this knob changes
        // no state: a SetupStream gets its word but no stream is made.
        if (knobs.statusWord) {
            const auto frame = StatusOnly(request, *knobs.statusWord);
            if (!frame.empty()) {
                return Reply{frame, {}};
            }
        }
        // Held until the handler returns, including the calls into legs_ and rooms_. The mutex is
        // not recursive, so nothing reached from a handler may call back into a public method here
        // that locks it, such as TryEndStream.
        std::lock_guard<std::mutex> lock(mutex_);
        if (type == "kovra.Authenticate") {
            return Authenticate(connection, request);
        }
        if (type == "kovra.SetupStream") {
            return SetupStream(connection, request, knobs);
        }
        if (type == "kovra.SetRemoteDescription") {
            return SetRemoteDescription(connection, request);
        }
        if (type == "kovra.DestroyStream") {
            return DestroyStream(connection, request, knobs);
        }
        if (type == "kovra.IssueAuthenticationToken") {
            return IssueAuthenticationToken(request);
        }
        if (type == "kovra.IssueStreamToken") {
            return IssueStreamToken(request);
        }
        if (type == "kovra.ListStreams") {
            return ListStreams(request);
        }
        if (type == "cluster.PingService") {
            return PingService(request);
        }
        return Reply{Error(request.requestid(), "unsupported"), {}};
    } catch (const std::exception&) {
        // A payload that does not parse, or a leg that failed.
        return Reply{Error(request.requestid(), "invalid-request"), {}};
    }
}

// Both the id and the secret must match; the id is compared first, and a wrong id skips the
// secret.
bool SignallingHandlers::IsApplication(const std::string& applicationId, const std::string& secret) const {
    return applicationId == settings_.applicationId && SameSecret(secret, settings_.secret);
}

// Binds the connection to a session. Refused credentials also take away the session the connection
// had, whereas an unreadable payload or a full session table leaves it as it was.
SignallingHandlers::Reply SignallingHandlers::Authenticate(Connection& connection, const mq::Request& request) {
    kovra::Authenticate message;
    if (!message.ParseFromString(request.payload())) {
        return Reply{Error(request.requestid(), "invalid-request"), {}};
    }
    bool allowed = false;
    // The token field has two meanings: next to an application id it holds the application's
    // secret, without one a minted token, which must be of type "auth". A stream token is
    // therefore no way to authenticate.
    if (message.has_applicationid()) {
        allowed = IsApplication(message.applicationid(), message.authenticationtoken());
    } else {
        const auto claims = tokens_->Verify(message.authenticationtoken(), Now());
        allowed = claims && claims->type == "auth";
    }
    kovra::AuthenticateResponse response;
    if (!allowed) {
        // With the id cleared, SetupStream refuses the connection, and its earlier streams no
        // longer match it in SetRemoteDescription or DestroyStream.
        connection.sessionId.clear();
        response.set_status(kUnauthorized);
        return Reply{Envelope(request.requestid(), response), {}};
    }
    std::string sessionId = message.sessionid();
    // A known session id is taken up again, even when the table is full; an unknown one is not
    // adopted but replaced by a fresh id. With a capacity of 2 and two sessions present, a third
    // newcomer gets "capacity" while a client naming "session-1" still gets in.
    if (sessionId.empty() || sessions_.count(sessionId) == 0) {
        if (sessions_.size() >= settings_.capacity) {
            response.set_status(kCapacity);
            return Reply{Envelope(request.requestid(), response), {}};
        }
        sessionId = "session-" + std::to_string(++nextSession_);
        sessions_.insert(sessionId);
    }
    connection.sessionId = sessionId;
    response.set_status(kOk);
    response.set_sessionid(sessionId);
    return Reply{Envelope(request.requestid(), response), {}};
}

// Checks run from the token to the origin to the capacity, and the stream enters streams_ only
// after its offer exists. A refusal on the way therefore leaves no stream entry, though it may
// have used up a queued status word or a stream number.
SignallingHandlers::Reply SignallingHandlers::SetupStream(const Connection& connection, const mq::Request& request,
                                                          const FaultKnobs& knobs) {
    kovra::SetupStream message;
    if (!message.ParseFromString(request.payload())) {
        return Reply{Error(request.requestid(), "invalid-request"), {}};
    }
    const auto& create = message.createstream();
    const auto refuse = [&](const char* word) {
        return Reply{Status<kovra::SetupStreamResponse>(request.requestid(), word), {}};
    };
    // The counter belongs to the handlers, not to a connection, and this runs before the token is
    // looked at. With setupStreamFailures at 2, the first two setups from whichever clients get
    // the word and the third is processed.
    if (knobs.setupStreamStatusWord && setupStreamFailuresServed_ < knobs.setupStreamFailures) {
        ++setupStreamFailuresServed_;
        return refuse(knobs.setupStreamStatusWord->c_str());
    }
    const auto claims = tokens_->Verify(message.streamtoken(), Now());
    // The session named in the request must be the connection's own, and the token must be made
    // for it or for any session. The test of claims stands before the reads through it, and the
    // code below relies on claims being present.
    if (connection.sessionId.empty() || create.sessionid() != connection.sessionId || !claims ||
        claims->type != "stream" || (claims->sessionId != connection.sessionId && claims->sessionId != kAnySessionId)) {
        return refuse(kUnauthorized);
    }
    const bool remote = create.has_sourceuri();
    // The extra capability is asked for only when the settings demand it; otherwise a plain
    // publishing token will do for a source URI.
    if (remote && settings_.remotePublishingNeedsPublishUri &&
        std::find(claims->capabilities.begin(), claims->capabilities.end(), "publish-uri") ==
            claims->capabilities.end()) {
        return refuse(kUnauthorized);
    }
    // The first offer option gives the direction. A remote publication has no offer, so its
    // direction stays empty, which the test below lets through only for it.
    const auto& offerOptions = create.createofferdescription().options();
    const std::string direction = remote || offerOptions.empty() ? std::string() : offerOptions.Get(0);
    if (!remote && direction != "upload" && direction != "download") {
        return Reply{Error(request.requestid(), "unsupported"), {}};
    }
    Stream stream;
    stream.sessionId = connection.sessionId;
    // True for "upload" and for a remote publication, whose direction is empty.
    stream.publication = direction != "download";
    // Publications share one queue under the empty key; subscriptions are looked up by the origin
    // they ask for, or by the token's when the request names none.
    const auto played = setupStatuses_.find(
        stream.publication ? std::string()
                           : (create.has_originstreamid() ? create.originstreamid() : claims->originStreamId));
    if (played != setupStatuses_.end()) {
        // The queue has at least one word: PlaySetupStatuses stores no empty list, and an entry is
        // erased here with its last word. Queued {"ok", "not-ready"}, the first setup goes on to
        // the checks below, the second is refused with "not-ready" and the third finds no entry.
        const std::string word = std::move(played->second.front());
        played->second.pop_front();
        if (played->second.empty()) {
            setupStatuses_.erase(played);
        }
        if (word != kOk) {
            return refuse(word.c_str());
        }
    }
    // A remote publication is only recorded, without a peer connection: it gets no offer, accepts
    // no answer and has nothing to release at its end.
    stream.hasLeg = !remote;
    // A token without a required tag accepts any tags. For a publication the tags are its own, for
    // a subscription those of its origin.
    const auto tagged = [&](const std::vector<std::string>& tags) {
        return claims->requiredTag.empty() || std::find(tags.begin(), tags.end(), claims->requiredTag) != tags.end();
    };
    if (stream.publication) {
        // A token bound to an origin, or one for any session, only subscribes.
        if (!claims->originStreamId.empty() || claims->sessionId == kAnySessionId) {
            return refuse(kUnauthorized);
        }
        const auto& tags = remote ? create.remotetags() : create.tags();
        stream.tags.assign(tags.begin(), tags.end());
        // Kept for later subscribers: a token for any session is measured against these
        // capabilities of its origin.
        stream.capabilities = claims->capabilities;
        if (!tagged(stream.tags)) {
            return refuse(kUnauthorized);
        }
    } else {
        // The request may choose the origin, but only among those the token names: its main origin
        // or an alternate. A token for "stream-1" with the alternate "stream-2" can subscribe to
        // either, and gets "stream-1" when the request names none.
        stream.originStreamId = create.has_originstreamid() ? create.originstreamid() : claims->originStreamId;
        const auto& alternates = claims->alternateOriginStreamIds;
        const bool alternate =
            std::find(alternates.begin(), alternates.end(), stream.originStreamId) != alternates.end();
        // A token without a main origin is a publishing token and cannot subscribe, whatever
        // alternates it lists.
        if (claims->originStreamId.empty() || (stream.originStreamId != claims->originStreamId && !alternate)) {
            return refuse(kUnauthorized);
        }
        const auto origin = streams_.find(stream.originStreamId);
        // The origin must be a publication, so subscriptions never chain. EndWithSubscriptions
        // depends on this when it looks only one level down.
        if (origin == streams_.end() || !origin->second.publication) {
            return refuse(kNotFound);
        }
        if (!tagged(origin->second.tags)) {
            return refuse(kUnauthorized);
        }
        if (claims->sessionId == kAnySessionId &&
            !SignallingWildcardCapabilitiesMatch(claims->capabilities, origin->second.capabilities)) {
            return refuse(kUnauthorized);
        }
        // Asked last, once the token and the origin have passed, so that requests refused for
        // other reasons do not reach it.
        if (rooms_->TakeNotReady(stream.originStreamId)) {
            return refuse("not-ready");
        }
    }
    // Publications and subscriptions count together against the capacity.
    if (streams_.size() >= settings_.capacity) {
        return refuse(kCapacity);
    }
    // The number is spent even when the offer fails below, so an id is not handed out again.
    // ListStreams sorts by it, since as text "stream-10" would come before "stream-9".
    stream.order = ++nextStream_;
    const std::string streamId = "stream-" + std::to_string(stream.order);

    kovra::SetupStreamResponse response;
    response.set_status(kOk);
    auto* created = response.mutable_createstreamresponse();
    created->set_status(kOk);
    // With this knob the client is told no id, but the stream is still created and stored under
    // it.
    if (!knobs.noStreamId) {
        created->set_streamid(streamId);
    }
    // Of the options asked for, only "detached" is confirmed to the client.
    for (const auto& option : create.options()) {
        if (option == "detached") {
            created->add_options(option);
        }
    }
    if (stream.hasLeg) {
        auto* configuration = created->mutable_rtcconfiguration();
        for (const auto& entry : settings_.iceServers) {
            auto* server = configuration->add_iceservers();
            for (const auto& url : entry.urls) {
                server->add_urls(url);
            }
            // A server without a user name is listed without a credential either.
            if (!entry.username.empty()) {
                server->set_username(entry.username);
                server->set_credential(entry.credential);
            }
        }
        auto* offer = created->mutable_createofferdescriptionresponse();
        offer->set_status(kOk);
        offer->mutable_sessiondescription()->set_type(kovra::offer);
        // The leg is keyed by the stream id, which EndStream later uses to release it. An empty
        // offer drops the response built so far; nothing has been stored in streams_ yet.
        const std::string sdp = legs_->CreateOffer(streamId, stream.publication, stream.originStreamId);
        if (sdp.empty()) {
            return refuse(kFailed);
        }
        // A playlist is looked up for subscriptions only; a publisher's offer goes out without
        // one.
        const auto playlist = stream.publication ? playlists_.end() : playlists_.find(stream.originStreamId);
        // Takes precedence over a playlist. The leg was made from the real offer all the same and
        // lives until the stream ends.
        if (knobs.brokenOffer) {
            offer->mutable_sessiondescription()->set_sdp("this is no session description");
        } else if (playlist != playlists_.end()) {
            offer->mutable_sessiondescription()->set_sdp(PlaylistOffer::Add(sdp, playlist->second));
        } else {
            offer->mutable_sessiondescription()->set_sdp(sdp);
        }
    }
    if (remote) {
        // The session sends a remote publication's connect options as its tags; the options field holds the
        // stream options ("rtt[http]=...", "detached").
        remotePublications_.push_back(RemotePublication{streamId,
                                                        connection.sessionId,
                                                        create.sourceuri(),
                                                        stream.tags,
                                                        {create.options().begin(), create.options().end()},
                                                        stream.tags,
                                                        claims->capabilities});
        // This is a bounded record of requests, separate from streams_: an entry stays after its
        // stream has ended, and the oldest goes first. With a capacity of 3, the fourth
        // publication pushes out the first.
        while (remotePublications_.size() > settings_.capacity) {
            remotePublications_.pop_front();
        }
    }
    // Copied before the move below empties stream; the room still needs the tags afterwards.
    const std::vector<std::string> connectOptions = remote ? stream.tags : std::vector<std::string>();
    streams_.emplace(streamId, std::move(stream));
    Reply reply{Envelope(request.requestid(), response), {}};
    if (remote) {
        // A remote publication whose connect options name a room joins the publisher to it.
        rooms_->AddPublishedStream(connection.sessionId, connectOptions, streamId, &reply.pushes);
    }
    return reply;
}

// A stream of another session and one without a leg get the same "not-found" as an unknown id. On
// success the client's description is sent back to it.
SignallingHandlers::Reply SignallingHandlers::SetRemoteDescription(const Connection& connection,
                                                                   const mq::Request& request) {
    kovra::SetRemoteDescription message;
    if (!message.ParseFromString(request.payload())) {
        return Reply{Error(request.requestid(), "invalid-request"), {}};
    }
    kovra::SetRemoteDescriptionResponse response;
    const auto found = streams_.find(message.streamid());
    if (found == streams_.end() || found->second.sessionId != connection.sessionId || !found->second.hasLeg) {
        // The type is tested before ApplyAnswer, so a description that is not an answer never
        // reaches the leg.
        response.set_status(kNotFound);
    } else if (message.sessiondescription().type() != kovra::answer ||
               !legs_->ApplyAnswer(message.streamid(), message.sessiondescription().sdp())) {
        response.set_status("invalid-description");
    } else {
        response.set_status(kOk);
        *response.mutable_sessiondescription() = message.sessiondescription();
    }
    return Reply{Envelope(request.requestid(), response), {}};
}

// Expects the mutex to be held. An unknown id is passed over without a push, so callers may work
// through a list of ids collected earlier.
void SignallingHandlers::EndStream(const std::string& streamId, const std::string& reason, std::vector<Push>* pushes) {
    const auto found = streams_.find(streamId);
    if (found == streams_.end()) {
        return;
    }
    if (found->second.hasLeg) {
        legs_->Release(streamId);
    }
    kovra::StreamEnded ended;
    ended.set_extratext1("");
    ended.set_streamid(streamId);
    ended.set_reason(reason);
    // The notice goes to the session that owns the stream, which need not be the one whose request
    // ended it. It is built before the erase, which invalidates found.
    pushes->push_back(Push{found->second.sessionId, Envelope("", ended)});
    streams_.erase(found);
}

// Only the owning session can end a stream this way; others get "not-found". The owner receives
// the response and, among the pushes, the end notice of the stream as well.
SignallingHandlers::Reply SignallingHandlers::DestroyStream(const Connection& connection, const mq::Request& request,
                                                            const FaultKnobs& knobs) {
    kovra::DestroyStream message;
    if (!message.ParseFromString(request.payload())) {
        return Reply{Error(request.requestid(), "invalid-request"), {}};
    }
    const auto found = streams_.find(message.streamid());
    if (found == streams_.end() || found->second.sessionId != connection.sessionId) {
        return Reply{Status<kovra::DestroyStreamResponse>(request.requestid(), kNotFound), {}};
    }
    Reply reply{Status<kovra::DestroyStreamResponse>(request.requestid(), kOk), {}};
    // The client's reason goes to its own stream, while subscribers are told the general "ended".
    // A reason set in the knobs replaces both.
    EndWithSubscriptions(message.streamid(), knobs.endReason.value_or(message.reason()),
                         knobs.endReason.value_or(kSignallingEndReason), &reply.pushes);
    return reply;
}

// Gives the stream and its subscriptions the same reason, for ends that no client asked for.
void SignallingHandlers::EndWithSubscriptions(const std::string& streamId, const std::string& reason,
                                              std::vector<Push>* pushes) {
    EndWithSubscriptions(streamId, reason, reason, pushes);
}

void SignallingHandlers::EndWithSubscriptions(const std::string& streamId, const std::string& reason,
                                              const std::string& subscriptionReason, std::vector<Push>* pushes) {
    // The ids are collected first because EndStream erases from streams_, which must not happen
    // while the loop walks it.
    std::vector<std::string> subscribers;
    for (const auto& entry : streams_) {
        if (entry.second.originStreamId == streamId) {
            subscribers.push_back(entry.first);
        }
    }
    // The origin ends before its subscriptions, so its notice is also the first in pushes. For a
    // subscription the list is empty and it ends alone.
    EndStream(streamId, reason, pushes);
    for (const auto& subscriber : subscribers) {
        EndStream(subscriber, subscriptionReason, pushes);
    }
    // Comes after the streams are gone from the table; the room's own notices are added behind the
    // end notices.
    rooms_->WithdrawEndedStream(streamId, pushes);
}

// Ends a stream regardless of which session owns it and takes the lock itself, so it must not be
// called from a handler. The caller has to deliver the pushes.
bool SignallingHandlers::TryEndStream(const std::string& streamId, const std::string& reason,
                                      std::vector<Push>* pushes) {
    try {
        std::lock_guard<std::mutex> lock(mutex_);
        // EndWithSubscriptions would pass over an unknown id silently; this test is what lets the
        // caller learn that there was no such stream.
        if (streams_.count(streamId) == 0) {
            return false;
        }
        EndWithSubscriptions(streamId, reason, pushes);
        return true;
    } catch (const std::exception&) {
        // A leg that failed to release: the stream is gone from the tables all the same.
        return false;
    }
}

// Ends the subscriptions and leaves the publication running, so clients can subscribe to it again.
// Zero means that nobody was subscribed or that the first release failed.
size_t SignallingHandlers::EndSubscriptions(const std::string& originStreamId, const std::string& reason,
                                            std::vector<Push>* pushes) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> subscribers;
    for (const auto& entry : streams_) {
        // Publications have an empty origin, so without the first test an empty originStreamId
        // would end them too.
        if (!entry.second.publication && entry.second.originStreamId == originStreamId) {
            subscribers.push_back(entry.first);
        }
    }
    size_t ended = 0;
    try {
        for (const auto& subscriber : subscribers) {
            EndStream(subscriber, reason, pushes);
            // Counted only after EndStream has returned, so a subscription whose release throws is
            // not included.
            ++ended;
        }
    } catch (const std::exception&) {
        // A leg that failed to release: the later subscriptions are left as they are.
    }
    return ended;
}

// Affects the offers made from now on, not those already sent. An empty URI withdraws the
// playlist; one that is not accepted as a line value leaves the earlier playlist in place. The
// origin need not exist yet.
bool SignallingHandlers::TryOfferPlaylist(const std::string& originStreamId, const std::string& uri) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (uri.empty()) {
        playlists_.erase(originStreamId);
        return true;
    }
    if (!PlaylistOffer::IsLineValue(uri)) {
        return false;
    }
    playlists_[originStreamId] = uri;
    return true;
}

// Replaces what is left of an earlier queue instead of adding to it. An empty list removes the
// entry, which keeps the rule that a stored queue has a word to take.
void SignallingHandlers::PlaySetupStatuses(const std::string& originStreamId, std::vector<std::string> words) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (words.empty()) {
        setupStatuses_.erase(originStreamId);
        return;
    }
    setupStatuses_[originStreamId] = std::deque<std::string>(words.begin(), words.end());
}

// Returns a copy made under the lock, oldest first, so the caller can read it while requests go
// on.
std::vector<RemotePublication> SignallingHandlers::GetRemotePublications() {
    std::lock_guard<std::mutex> lock(mutex_);
    return {remotePublications_.begin(), remotePublications_.end()};
}

// Needs the application's id and secret, not a session. The "auth" type is what Authenticate looks
// for when a client presents the token without an application id.
SignallingHandlers::Reply SignallingHandlers::IssueAuthenticationToken(const mq::Request& request) {
    kovra::IssueAuthenticationToken message;
    if (!message.ParseFromString(request.payload())) {
        return Reply{Error(request.requestid(), "invalid-request"), {}};
    }
    kovra::IssueAuthenticationTokenResponse response;
    if (!IsApplication(message.applicationid(), message.secret())) {
        response.set_status(kUnauthorized);
    } else {
        TokenClaims claims;
        claims.type = "auth";
        // The lifetime's count is added to milliseconds, so it has to be in milliseconds itself.
        claims.expires = Now() + settings_.tokenLifetime.count();
        claims.capabilities.assign(message.capabilities().begin(), message.capabilities().end());
        response.set_status(kOk);
        response.set_authenticationtoken(tokens_->Mint(claims));
    }
    return Reply{Envelope(request.requestid(), response), {}};
}

// The session must already be known, and an origin, if named, must be a current publication. The
// count test comes before at(), which would throw for an unknown id and turn the answer into
// "invalid-request".
SignallingHandlers::Reply SignallingHandlers::IssueStreamToken(const mq::Request& request) {
    kovra::IssueStreamToken message;
    if (!message.ParseFromString(request.payload())) {
        return Reply{Error(request.requestid(), "invalid-request"), {}};
    }
    kovra::IssueStreamTokenResponse response;
    if (!IsApplication(message.applicationid(), message.secret())) {
        response.set_status(kUnauthorized);
    } else if (sessions_.count(message.sessionid()) == 0 ||
               (message.has_originstreamid() && (streams_.count(message.originstreamid()) == 0 ||
                                                 !streams_.at(message.originstreamid()).publication))) {
        response.set_status(kNotFound);
    } else {
        TokenClaims claims;
        claims.type = "stream";
        claims.sessionId = message.sessionid();
        // Left empty when the request names no origin, and that decides the token's use:
        // SetupStream lets a token without an origin publish and one with an origin subscribe.
        claims.originStreamId = message.originstreamid();
        claims.expires = Now() + settings_.tokenLifetime.count();
        claims.capabilities.assign(message.capabilities().begin(), message.capabilities().end());
        response.set_status(kOk);
        response.set_streamtoken(tokens_->Mint(claims));
    }
    return Reply{Envelope(request.requestid(), response), {}};
}

// Lists the publications of all sessions page by page: the client passes the last id it received
// as the start of the next page. With streams 1, 2 and 3 published, a start of "stream-1" and a
// length of 1 give "stream-2".
SignallingHandlers::Reply SignallingHandlers::ListStreams(const mq::Request& request) {
    kovra::ListStreams message;
    if (!message.ParseFromString(request.payload())) {
        return Reply{Error(request.requestid(), "invalid-request"), {}};
    }
    kovra::ListStreamsResponse response;
    if (!IsApplication(message.applicationid(), message.secret())) {
        response.set_status(kUnauthorized);
        return Reply{Envelope(request.requestid(), response), {}};
    }
    std::vector<std::pair<uint64_t, std::string>> publications;
    for (const auto& entry : streams_) {
        if (entry.second.publication) {
            publications.emplace_back(entry.second.order, entry.first);
        }
    }
    // Sorts by the creation number, the first of the pair, because the map holds the ids in text
    // order.
    std::sort(publications.begin(), publications.end());
    // The list goes on after the stream named by `start`.
    auto from = publications.begin();
    if (message.has_start() && !message.start().empty()) {
        from = std::find_if(publications.begin(), publications.end(),
                            [&](const auto& entry) { return entry.second == message.start(); });
        // A start that is no longer published gives an empty list, not the first page; the test
        // also keeps the iterator from moving past the end.
        from = from == publications.end() ? from : from + 1;
    }
    response.set_status(kOk);
    // The length is an upper limit, and a length of 0 lists nothing while the status is still
    // "ok".
    for (; from != publications.end() && static_cast<uint32_t>(response.streams_size()) < message.length(); ++from) {
        response.add_streams()->set_streamid(from->second);
    }
    return Reply{Envelope(request.requestid(), response), {}};
}

// The payload only has to parse; its contents do not influence the answer, and no session or
// secret is asked for.
SignallingHandlers::Reply SignallingHandlers::PingService(const mq::Request& request) {
    cluster::PingService message;
    if (!message.ParseFromString(request.payload())) {
        return Reply{Error(request.requestid(), "invalid-request"), {}};
    }
    return Reply{Status<cluster::PingServiceResponse>(request.requestid(), kOk), {}};
}

}  // namespace testbackend
}  // namespace tavrin
