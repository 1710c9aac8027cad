/*
 * Declares the request interface through which sessions and their peer connections are managed.
 * Control runs from the outside in: a session is created or looked up first, and the resulting
 * object, not its number, is then passed to the calls that concern its connections. Most
 * operations answer with a bool and deliver results through pointer parameters, while creating a
 * connection answers with an observable carrying either the connection or an error text.
 */
#pragma once

#include "Common/Observable/IObservable.h"
#include "Webrtc/IRtcPeerConnection.h"
#include "Webrtc/Session.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {

// A declaration is enough here because the type appears only inside a shared pointer; code that
// builds a configuration needs the full definition.
class RtcConfiguration;
class RtcSocketOptions;

// Creates, finds and deletes sessions and the peer connections they hold.
class ISessionRequestHandler {
public:
    using PeerConnectionObservable = observable::IObservable<std::shared_ptr<IRtcPeerConnection>, std::string>;

    virtual ~ISessionRequestHandler() = default;

    // Check the result before using the pointer; on success the caller shares ownership of the
    // session.
    virtual bool TryGetSession(const uint64_t& sessionId, std::shared_ptr<Session>* session) const = 0;
    // The identifier is looked up within the given session, so resolve the session first.
    virtual bool TryGetPeerConnection(const std::shared_ptr<Session>& session, const uint64_t& peerConnectionId,
                                      std::shared_ptr<IRtcPeerConnection>* peerConnection) const = 0;
    virtual bool TryHandleCreateSessionRequest(std::shared_ptr<Session>* session) = 0;
    // Cold: nothing is built before a subscription, and every subscription builds again.
    virtual std::shared_ptr<PeerConnectionObservable> HandleCreatePeerConnectionRequest(
        const std::shared_ptr<Session>& session, const std::shared_ptr<RtcSocketOptions>& socketOptions,
        const std::shared_ptr<RtcConfiguration>& configuration) = 0;
    // The two flags are independent, and the paths come back as a list, so callers should not
    // assume a single file.
    virtual bool TryHandlePeerConnectionArchiveRequest(const std::shared_ptr<Session>& session,
                                                       const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                                       bool archiveAudio, bool archiveVideo,
                                                       const std::string& directory, const std::string& fileName,
                                                       std::vector<std::string>* filePaths) = 0;
    // The callbacks arrive by const reference: an implementation that calls them after returning
    // must keep copies. Only failure carries a text.
    virtual bool TryHandleDeleteSession(const std::shared_ptr<Session>& session, const std::function<void()>& success,
                                        const std::function<void(const std::string&)>& failure,
                                        const std::function<void()>& completion) = 0;
    virtual bool TryHandleDeletePeerConnection(const std::shared_ptr<Session>& session,
                                               const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                               const std::function<void()>& success,
                                               const std::function<void(const std::string&)>& failure,
                                               const std::function<void()>& completion) = 0;
    // The identifiers have the type that TryGetSession takes, so each can be passed back to it.
    virtual bool TryHandleListSessions(const std::shared_ptr<Session>& session, std::vector<uint64_t>* sessionIds) = 0;
};

}  // namespace webrtc
}  // namespace tavrin
