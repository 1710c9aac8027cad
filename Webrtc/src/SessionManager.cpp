#include "Webrtc/SessionManager.h"

#include "Common/Container/ThreadsafeList.h"
#include "Common/System/Checks.h"
#include "Common/Threading/FutureFactory.h"

#include <atomic>
#include <sstream>
#include <unordered_set>
#include <utility>

namespace tavrin {
namespace webrtc {

namespace {

threading::FutureStatus WaitOnFuture(threading::IFuture<void>& future, const std::chrono::microseconds& timeout) {
    return future.WaitFor(timeout);
}

}  // namespace

SessionManager::SessionManager(const std::shared_ptr<threading::FutureFactory>& futureFactory)
    : SessionManager(futureFactory, WaitOnFuture) {}

SessionManager::SessionManager(const std::shared_ptr<threading::FutureFactory>& futureFactory,
                               ArchiveWaitFunction archiveWait)
    : futureFactory_(futureFactory), archiveWait_(std::move(archiveWait)) {}

SessionManager::~SessionManager() {
    RemoveAllSessions([] {}, [] {}, [] {});
}

void SessionManager::RegisterSession(const std::shared_ptr<Session>& session) {
    std::shared_ptr<Session> previous;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::shared_ptr<Session>& entry = sessions_[session->GetSessionId()];
        previous = std::move(entry);
        entry = session;
    }
    // The replaced session, if nobody else holds it, is destroyed here, outside the lock.
}

bool SessionManager::TryGetSession(uint64_t sessionId, std::shared_ptr<Session>* session) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = sessions_.find(sessionId);
    if (found == sessions_.end()) {
        session->reset();
        return false;
    }
    *session = found->second;
    return true;
}

std::vector<uint64_t> SessionManager::GetSessionIds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<uint64_t> ids;
    ids.reserve(sessions_.size());
    for (const auto& entry : sessions_) {
        ids.push_back(entry.first);
    }
    return ids;
}

void SessionManager::RemoveSession(const uint64_t& sessionId, const std::function<void()>& success,
                                   const std::function<void(const std::string&)>& failure,
                                   const std::function<void()>& completion) {
    std::shared_ptr<Session> session;
    if (!TryGetSession(sessionId, &session)) {
        std::ostringstream message;
        message << "Unable to find session [" << sessionId << "]";
        failure(message.str());
        completion();
        return;
    }

    std::unordered_set<uint64_t> archivedIds;
    std::vector<std::shared_ptr<threading::IFuture<void>>> archiveFutures;
    auto failed = std::make_shared<std::atomic<bool>>(false);
    auto failureMessages = std::make_shared<container::ThreadsafeList<std::string>>();

    session->GetArchivePipelines().Visit(
        [&](const uint64_t& peerConnectionId, const std::shared_ptr<IArchivePipeline>&) {
            std::shared_ptr<threading::IPromise<void>> promise = futureFactory_->CreatePromise<void>("");
            archiveFutures.push_back(promise->GetFuture()->Share());
            session->RemoveArchivePipelineAndPeerConnectionOnArchiveClose(
                peerConnectionId, [] {},
                [failed, failureMessages](const std::string& message) {
                    failed->store(true);
                    failureMessages->PushFront(std::string(message));
                },
                [promise] { promise->Resolve(); });
            archivedIds.insert(peerConnectionId);
        });

    const std::shared_ptr<threading::IFuture<void>> archivesClosed = futureFactory_->Aggregate(archiveFutures);
    const threading::FutureStatus status =
        archiveWait_(*archivesClosed, std::chrono::microseconds(kArchiveCloseTimeoutMicroseconds));
    TAVRIN_DEBUG_ASSERT(status == threading::FutureStatus::Ready,
                        "It took longer than 15 seconds for Archive Pipeline to close");

    session->GetPeerConnections().Visit(
        [&](const uint64_t& peerConnectionId, const std::shared_ptr<IRtcPeerConnection>&) {
            if (archivedIds.count(peerConnectionId) == 0) {
                session->RemovePeerConnection(peerConnectionId);
            }
        });

    {
        // A session registered under the same id meanwhile is not this removal's to erase.
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = sessions_.find(sessionId);
        if (found != sessions_.end() && found->second == session) {
            sessions_.erase(found);
        }
    }

    if (!failed->load()) {
        success();
    } else {
        std::ostringstream joined;
        bool first = true;
        failureMessages->Visit([&](const std::string& message) {
            if (!first) {
                joined << ", ";
            }
            first = false;
            joined << message;
        });
        failure(joined.str());
    }
    completion();
}

void SessionManager::RemoveAllSessions(const std::function<void()>& success, const std::function<void()>& failure,
                                       const std::function<void()>& completion) {
    const std::vector<uint64_t> ids = GetSessionIds();
    if (ids.empty()) {
        success();
        completion();
        return;
    }
    bool anyFailed = false;
    for (const uint64_t id : ids) {
        RemoveSession(
            id, [] {}, [&anyFailed](const std::string&) { anyFailed = true; }, [] {});
    }
    if (anyFailed) {
        failure();
    } else {
        success();
    }
    completion();
}

}  // namespace webrtc
}  // namespace tavrin
