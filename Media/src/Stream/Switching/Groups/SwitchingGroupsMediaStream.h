/*
 * Declares the shared side of a set of group inputs: it numbers them, keeps a record of each and
 * decides when they may switch. It has two phases, an open one in which inputs register and a
 * closed one that begins when the synchronization service is built and the switching master is
 * set. Inputs own the stream, while the stream knows them only by their records.
 */
#pragma once

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Common/Observable/ISubject.h"
#include "Common/Observable/ObservableFactory.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Protocol/Sdp/SdpMediaValueType.h"
#include "Stream/Switching/Groups/ISwitchingGroupsMediaStream.h"

#include <boost/optional.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace tavrin {
namespace media {
class ISynchronizationServiceBuilder;
namespace stream {
namespace switching {
namespace groups {

class SwitchingGroupInputStreamRegistry;

// Must be owned by a shared_ptr, because registering an input, observing switch requests and the
// last deletion use shared_from_this().
class SwitchingGroupsMediaStream final : public ISwitchingGroupsMediaStream,
                                         public std::enable_shared_from_this<SwitchingGroupsMediaStream> {
public:
    using SwitchRequests = std::unordered_map<uint64_t, std::chrono::microseconds>;
    using SynchronizationServiceBuilderFactory = generic::IFactory<ISynchronizationServiceBuilder, meta::TypeList<>>;

    SwitchingGroupsMediaStream(
        const std::function<void(const std::shared_ptr<SwitchingGroupsMediaStream>&)>& onLastGroupInputStreamDeleted,
        const std::shared_ptr<SynchronizationServiceBuilderFactory>& synchronizationServiceBuilderFactory,
        const std::shared_ptr<SwitchingGroupInputStreamRegistry>& registry,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
            payloadPipelineFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory);

    // Fails unless the strategy's SDP has exactly one media section and the service is still
    // unbuilt.
    std::shared_ptr<ISwitchingGroupInputStreamStrategy> RegisterGroupInputStream(
        const std::shared_ptr<webrtc::ISwitchingStreamStrategy>& strategy) override;
    // Builds on first use and needs at least one registered input.
    std::shared_ptr<ISynchronizationService> GetSynchronizationService() override;
    void NotifyOfGroupInputStreamDeletion(uint64_t index) override;
    // Answers true to the master alone and then notifies the other inputs, so each true answer has
    // an effect on them.
    bool CanSwitchFromGroupInputStream(uint64_t index, std::chrono::microseconds* delay) override;
    // May be called before a master is known, as the master is looked up only when a request is
    // emitted.
    std::shared_ptr<observable::IObservable<std::chrono::microseconds, std::exception>> GetSwitchRequestObservable(
        uint64_t index) const override;

private:
    // Shared by the map and the input's time stamp callback, so either may let go of it first.
    struct RegisteredGroupInputStream {
        protocol::sdp::SdpMediaValueType mediaType = protocol::sdp::SdpMediaValueType::kUnknown;
        uint64_t index = 0;
        std::shared_ptr<webrtc::ISwitchingStreamStrategy> strategy;
        // Microseconds of the steady clock; the minimum until the input reports one.
        std::atomic<int64_t> lastTimeStamp{std::numeric_limits<int64_t>::min()};
    };

    // Fails as long as no master has been chosen.
    uint64_t GetSwitchingMaster() const;

    const std::shared_ptr<SynchronizationServiceBuilderFactory> synchronizationServiceBuilderFactory_;
    // Passed on to inputs for cloning. For a stream with an id, the registry's map points back
    // here until the last input is deleted.
    const std::shared_ptr<SwitchingGroupInputStreamRegistry> registry_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    // Called without mutex_ held, with the stream itself as the argument.
    const std::function<void(const std::shared_ptr<SwitchingGroupsMediaStream>&)> onLastGroupInputStreamDeleted_;
    // Carries the delays of all registered inputs at once; each observable picks out its own.
    const std::shared_ptr<observable::ISubject<SwitchRequests, std::exception>> switchRequestSubject_;
    // Guards the members below, except the time stamps inside the records, which are atomic.
    mutable std::mutex mutex_;
    uint64_t nextGroupInputStreamIndex_ = 0;
    // Holds the inputs that are still alive; a deleted one no longer counts towards the newest
    // time stamp.
    std::unordered_map<uint64_t, std::shared_ptr<RegisteredGroupInputStream>> registeredGroupInputStreams_;
    // Null while registration is open.
    std::shared_ptr<ISynchronizationService> synchronizationService_;
    // Set together with the service under one lock and not changed afterwards, even if that input
    // is deleted.
    boost::optional<uint64_t> switchingMaster_;
};

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
