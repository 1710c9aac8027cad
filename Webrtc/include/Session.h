#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Webrtc/IArchivePipeline.h"
#include "Webrtc/IRtcPeerConnection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace logging {
class Logger;
}
namespace webrtc {

// The peer connections of one client of the request interface, with the archive pipelines that
// record some of them. Always owned by a shared pointer.
class Session : public std::enable_shared_from_this<Session> {
public:
    using PeerConnectionTable = container::ThreadsafeLookupTable<uint64_t, std::shared_ptr<IRtcPeerConnection>>;
    using ArchivePipelineTable = container::ThreadsafeLookupTable<uint64_t, std::shared_ptr<IArchivePipeline>>;

    static constexpr uint32_t kTableBucketCount = 19;
    static constexpr int64_t kCleanupTimeoutMicroseconds = 15000000;

    Session(const uint64_t& sessionId, const std::shared_ptr<logging::Logger>& logger);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    uint64_t GetSessionId() const { return sessionId_; }

    // Adds the connection under its id unless the id is present.
    void AddPeerConnection(const std::shared_ptr<IRtcPeerConnection>& peerConnection);
    bool TryGetPeerConnection(const uint64_t& peerConnectionId,
                              std::shared_ptr<IRtcPeerConnection>* peerConnection) const;
    // Cleans up (waiting up to 15 seconds), closes and removes the connection; nothing without one.
    void RemovePeerConnection(uint64_t peerConnectionId);
    // Cleans the connection up, waits at most 15 seconds and closes it in any case.
    static void CleanupPeerConnection(const std::shared_ptr<IRtcPeerConnection>& peerConnection);

    bool TryGetArchivePipeline(const uint64_t& peerConnectionId,
                               std::shared_ptr<IArchivePipeline>* archivePipeline) const;
    // Closes the connection's archive, if any, and removes the archive and the connection once it
    // has closed. Success or failure, then completion, always last.
    void RemoveArchivePipelineAndPeerConnectionOnArchiveClose(const uint64_t& peerConnectionId,
                                                              const std::function<void()>& success,
                                                              const std::function<void(const std::string&)>& failure,
                                                              const std::function<void()>& completion);

    // Written by the request handler and visited by the session manager.
    PeerConnectionTable& GetPeerConnections() { return peerConnections_; }
    ArchivePipelineTable& GetArchivePipelines() { return archivePipelines_; }

private:
    const uint64_t sessionId_;
    const std::shared_ptr<logging::Logger> logger_;
    PeerConnectionTable peerConnections_;
    ArchivePipelineTable archivePipelines_;
};

}  // namespace webrtc
}  // namespace tavrin
