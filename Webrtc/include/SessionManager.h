#pragma once

#include "Common/Threading/FutureStatus.h"
#include "Common/Threading/IFuture.h"
#include "Webrtc/Session.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace threading {
class FutureFactory;
}
namespace webrtc {

// The live sessions of the request interface by id. Removals report success or failure, then
// completion, always last, on the calling thread before they return. The map has its own lock,
// never held while a session is called, so any thread may use the manager.
class SessionManager {
public:
    // How the manager waits for a session's archives; tests pass a clock of their own.
    using ArchiveWaitFunction =
        std::function<threading::FutureStatus(threading::IFuture<void>&, const std::chrono::microseconds&)>;

    static constexpr int64_t kArchiveCloseTimeoutMicroseconds = 15000000;

    explicit SessionManager(const std::shared_ptr<threading::FutureFactory>& futureFactory);
    SessionManager(const std::shared_ptr<threading::FutureFactory>& futureFactory, ArchiveWaitFunction archiveWait);
    ~SessionManager();
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    // Stores the session under its id, replacing and releasing any session stored there.
    void RegisterSession(const std::shared_ptr<Session>& session);
    bool TryGetSession(uint64_t sessionId, std::shared_ptr<Session>* session) const;
    // Ascending.
    std::vector<uint64_t> GetSessionIds() const;

    void RemoveSession(const uint64_t& sessionId, const std::function<void()>& success,
                       const std::function<void(const std::string&)>& failure, const std::function<void()>& completion);
    // Removes every session held when called, in ascending id order; then success (or failure if
    // any removal failed) and completion, once.
    void RemoveAllSessions(const std::function<void()>& success, const std::function<void()>& failure,
                           const std::function<void()>& completion);

private:
    const std::shared_ptr<threading::FutureFactory> futureFactory_;
    const ArchiveWaitFunction archiveWait_;
    mutable std::mutex mutex_;
    std::map<uint64_t, std::shared_ptr<Session>> sessions_;
};

}  // namespace webrtc
}  // namespace tavrin
