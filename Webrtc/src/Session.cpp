#include "Webrtc/Session.h"

#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Common/System/TavrinException.h"

#include <atomic>
#include <chrono>
#include <sstream>
#include <unordered_set>
#include <utility>

namespace tavrin {
namespace webrtc {

Session::Session(const uint64_t& sessionId, const std::shared_ptr<logging::Logger>& logger)
    : sessionId_(sessionId),
      logger_(logger),
      peerConnections_(kTableBucketCount),
      archivePipelines_(kTableBucketCount) {}

Session::~Session() {
    std::unordered_set<uint64_t> archivedIds;
    archivePipelines_.Visit([this, &archivedIds](const uint64_t& id, const std::shared_ptr<IArchivePipeline>&) {
        archivedIds.insert(id);
        std::shared_ptr<IRtcPeerConnection> peerConnection;
        const bool found = TryGetPeerConnection(id, &peerConnection);
        try {
            TAVRIN_CHECK(found, "A peer connection [" << id << "] needs to exist if removing an archive.");
        } catch (const std::exception&) {
            // Reported; the archive is still closed so that its recording ends.
        }
        std::shared_ptr<IArchivePipeline> pipeline;
        if (TryGetArchivePipeline(id, &pipeline)) {
            pipeline->Close([] {}, [](const std::string&) {},
                            [peerConnection] {
                                if (peerConnection) {
                                    CleanupPeerConnection(peerConnection);
                                }
                            });
            archivePipelines_.RemoveMapping(id);
        }
    });
    peerConnections_.Visit([this, &archivedIds](const uint64_t& id, const std::shared_ptr<IRtcPeerConnection>&) {
        if (archivedIds.count(id) == 0) {
            RemovePeerConnection(id);
        }
    });
}

void Session::AddPeerConnection(const std::shared_ptr<IRtcPeerConnection>& peerConnection) {
    peerConnections_.Insert(peerConnection->GetPeerConnectionId(), peerConnection);
}

bool Session::TryGetPeerConnection(const uint64_t& peerConnectionId,
                                   std::shared_ptr<IRtcPeerConnection>* peerConnection) const {
    if (peerConnections_.TryValueFor(peerConnectionId, peerConnection)) {
        return true;
    }
    peerConnection->reset();
    return false;
}

void Session::RemovePeerConnection(uint64_t peerConnectionId) {
    std::shared_ptr<IRtcPeerConnection> peerConnection;
    if (!TryGetPeerConnection(peerConnectionId, &peerConnection)) {
        return;
    }
    CleanupPeerConnection(peerConnection);
    peerConnections_.RemoveMapping(peerConnectionId);
}

void Session::CleanupPeerConnection(const std::shared_ptr<IRtcPeerConnection>& peerConnection) {
    std::shared_ptr<threading::IFuture<void>> future = peerConnection->Cleanup();
    if (future) {
        const threading::FutureStatus status = future->WaitFor(std::chrono::microseconds(kCleanupTimeoutMicroseconds));
        if (status != threading::FutureStatus::Ready) {
            std::ostringstream connectionText;
            peerConnection->Print(&connectionText);
            std::ostringstream futureText;
            future->Print(&futureText);
            TAVRIN_DEBUG_ASSERT(false, "It took longer than 15 seconds to clean up the peer connection ["
                                           << connectionText.str() << "] waiting on [" << futureText.str() << "]");
        }
    }
    peerConnection->Close();
}

bool Session::TryGetArchivePipeline(const uint64_t& peerConnectionId,
                                    std::shared_ptr<IArchivePipeline>* archivePipeline) const {
    if (archivePipelines_.TryValueFor(peerConnectionId, archivePipeline)) {
        return true;
    }
    archivePipeline->reset();
    return false;
}

void Session::RemoveArchivePipelineAndPeerConnectionOnArchiveClose(
    const uint64_t& peerConnectionId, const std::function<void()>& success,
    const std::function<void(const std::string&)>& failure, const std::function<void()>& completion) {
    std::shared_ptr<Session> self = shared_from_this();
    std::shared_ptr<IArchivePipeline> pipeline;
    if (!TryGetArchivePipeline(peerConnectionId, &pipeline)) {
        RemovePeerConnection(peerConnectionId);
        success();
        completion();
        return;
    }
    const uint64_t id = peerConnectionId;
    // A pipeline that reports completion twice removes and reports once.
    auto completed = std::make_shared<std::atomic<bool>>(false);
    pipeline->Close(success, failure, [self, id, completion, completed] {
        if (completed->exchange(true)) {
            return;
        }
        self->archivePipelines_.RemoveMapping(id);
        self->RemovePeerConnection(id);
        completion();
    });
}

}  // namespace webrtc
}  // namespace tavrin
