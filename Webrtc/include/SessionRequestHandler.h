/*
 * Serves the requests that create, find, list and delete sessions, and those that add, archive and
 * delete the peer connections inside them. Callers work from the outside in: they resolve an id to
 * a Session, then a connection id within that Session, and pass the resulting objects, not ids, to
 * the archive and delete requests. What outlasts a request lives elsewhere, in the session
 * manager's map and in each session's own tables. The handler itself holds only constant pointers
 * to its collaborators.
 */
#pragma once

#include "Common/Crypto/ITlsCertificateAndRsaKey.h"
#include "Common/Observable/IObservable.h"
#include "Webrtc/ISessionRequestHandler.h"

#include <exception>
#include <memory>

namespace tavrin {
namespace disposable {
// Forward declarations are enough here because these types appear only behind shared_ptr; code
// that calls their members must include the full headers.
class DisposableFactory;
}
namespace environment {
class ITimeProvider;
}
namespace logging {
class Logger;
}
namespace observable {
class ObservableFactory;
}
namespace statistics {
class TimeSeriesBuilderFactory;
class TimeSeriesRegistry;
}  // namespace statistics
namespace webrtc {

class IArchiveRequestHandler;
class IRtcPeerConnectionBuilderFactory;
class SessionFactory;
class SessionManager;

// The session half of the in-process request interface. Keeps no state; session-level requests (create, find,
// list, delete a session) come from one thread at a time.
class SessionRequestHandler : public ISessionRequestHandler {
public:
    using CertificateObservable =
        observable::IObservable<std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>, std::exception>;

    // The registry is the one the time-series builder factory registers into: descendant factories of the
    // connections' sessions register there too.
    SessionRequestHandler(const std::shared_ptr<SessionFactory>& sessionFactory,
                          const std::shared_ptr<const IRtcPeerConnectionBuilderFactory>& builderFactory,
                          const std::shared_ptr<SessionManager>& sessionManager,
                          const std::shared_ptr<CertificateObservable>& certificateObservable,
                          const std::shared_ptr<IArchiveRequestHandler>& archiveRequestHandler,
                          const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
                          const std::shared_ptr<statistics::TimeSeriesRegistry>& timeSeriesRegistry,
                          const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                          const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                          const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                          const std::shared_ptr<logging::Logger>& logger);
    ~SessionRequestHandler() override;

    // Test the returned bool, not the id: SessionFactory numbers from 0, so 0 is an ordinary
    // session id and cannot mean "none". The shared_ptr handed out keeps the Session object alive
    // even after the manager has dropped it.
    bool TryGetSession(const uint64_t& sessionId, std::shared_ptr<Session>* session) const override;
    // Takes the session as well as the id because connections are tabled per session, not in one
    // table for the whole process.
    bool TryGetPeerConnection(const std::shared_ptr<Session>& session, const uint64_t& peerConnectionId,
                              std::shared_ptr<IRtcPeerConnection>* peerConnection) const override;
    bool TryHandleCreateSessionRequest(std::shared_ptr<Session>* session) override;
    // Returns an observable where the other requests return a bool, so callers learn the outcome
    // by subscribing to it.
    std::shared_ptr<PeerConnectionObservable> HandleCreatePeerConnectionRequest(
        const std::shared_ptr<Session>& session, const std::shared_ptr<RtcSocketOptions>& socketOptions,
        const std::shared_ptr<RtcConfiguration>& configuration) override;
    // The two flags are adjacent bools and the directory and file name are both strings, so a
    // swapped pair compiles without complaint. The paths come back as a vector, which leaves room
    // for more than one file per request.
    bool TryHandlePeerConnectionArchiveRequest(const std::shared_ptr<Session>& session,
                                               const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                               bool archiveAudio, bool archiveVideo, const std::string& directory,
                                               const std::string& fileName,
                                               std::vector<std::string>* filePaths) override;
    // SessionManager::RemoveSession takes the same three callbacks and runs them on the calling
    // thread before it returns, so they must not lock a non-recursive mutex the caller already
    // holds. Its limit for closing archives is 15,000,000 microseconds, so allow for a wait of up
    // to 15 seconds.
    bool TryHandleDeleteSession(const std::shared_ptr<Session>& session, const std::function<void()>& success,
                                const std::function<void(const std::string&)>& failure,
                                const std::function<void()>& completion) override;
    // The callbacks match those of the session's
    // RemoveArchivePipelineAndPeerConnectionOnArchiveClose, where the order is fixed: the archive
    // closes first, and only then are the archive and the connection taken out of their tables.
    bool TryHandleDeletePeerConnection(const std::shared_ptr<Session>& session,
                                       const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                       const std::function<void()>& success,
                                       const std::function<void(const std::string&)>& failure,
                                       const std::function<void()>& completion) override;
    // SessionManager::GetSessionIds returns its ids by value in ascending order, so such a list is
    // a snapshot: an id in it may no longer resolve by the time it is looked up.
    bool TryHandleListSessions(const std::shared_ptr<Session>& session, std::vector<uint64_t>* sessionIds) override;

private:
    // Must be the only factory feeding sessionManager_. Ids are unique within one factory, and the
    // manager replaces a session whose id is registered again: two factories would both issue 0,
    // and the second session would push out the first.
    const std::shared_ptr<SessionFactory> sessionFactory_;
    const std::shared_ptr<const IRtcPeerConnectionBuilderFactory> builderFactory_;
    const std::shared_ptr<SessionManager> sessionManager_;
    // A source of certificates rather than one fixed certificate, so do not assume that two
    // connections are given the same one.
    const std::shared_ptr<CertificateObservable> certificateObservable_;
    const std::shared_ptr<IArchiveRequestHandler> archiveRequestHandler_;
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> timeSeriesBuilderFactory_;
    // Not const, unlike the builder factory above, because registering a series changes the
    // registry.
    const std::shared_ptr<statistics::TimeSeriesRegistry> timeSeriesRegistry_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace webrtc
}  // namespace tavrin
