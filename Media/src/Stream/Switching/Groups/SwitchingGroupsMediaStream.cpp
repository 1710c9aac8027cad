/*
 * Ties inputs together so that they share one synchronization service and leave their group in
 * step. Inputs register first; the first request for the service builds it from all of them, picks
 * a switching master and closes registration. From then on inputs store their latest time stamps
 * in their records. When the master asks whether it may switch, those time stamps become one delay
 * for each input: the master gets its own back directly and the others get theirs through the
 * subject. The last deletion calls back to the creator.
 */
#include "Stream/Switching/Groups/SwitchingGroupsMediaStream.h"

#include "Common/Observable/ObservableUtilities.h"
#include "Common/System/Checks.h"
#include "Media/ISynchronizationService.h"
#include "Media/ISynchronizationServiceBuilder.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Stream/Switching/Groups/SwitchingGroupInputStreamStrategy.h"

#include <algorithm>
#include <limits>
#include <sstream>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

SwitchingGroupsMediaStream::SwitchingGroupsMediaStream(
    const std::function<void(const std::shared_ptr<SwitchingGroupsMediaStream>&)>& onLastGroupInputStreamDeleted,
    const std::shared_ptr<SynchronizationServiceBuilderFactory>& synchronizationServiceBuilderFactory,
    const std::shared_ptr<SwitchingGroupInputStreamRegistry>& registry,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>& payloadPipelineFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory)
    : synchronizationServiceBuilderFactory_(synchronizationServiceBuilderFactory),
      registry_(registry),
      eventHandlerFactory_(eventHandlerFactory),
      observableFactory_(observableFactory),
      payloadPipelineFactory_(payloadPipelineFactory),
      payloadFactory_(payloadFactory),
      onLastGroupInputStreamDeleted_(onLastGroupInputStreamDeleted),
      switchRequestSubject_(observableFactory->CreateSubject<SwitchRequests, std::exception>()) {}

// A strategy with one media section gives the input one clear media type, which the choice of the
// master depends on. A null SDP counts as zero sections and is refused too.
std::shared_ptr<ISwitchingGroupInputStreamStrategy> SwitchingGroupsMediaStream::RegisterGroupInputStream(
    const std::shared_ptr<webrtc::ISwitchingStreamStrategy>& strategy) {
    const auto sdp = strategy->GetSdp();
    const size_t sections = sdp == nullptr ? 0 : sdp->GetSdpMedias().size();
    if (sections != 1) {
        std::ostringstream printed;
        if (sdp != nullptr) {
            sdp->Print(&printed);
        }
        TAVRIN_FAIL("Attempting to register a group input stream with ["
                    << sections << "] media sections (expecting 1). SDP: [" << printed.str() << "]");
    }
    const protocol::sdp::SdpMediaValueType mediaType = sdp->GetSdpMedias().front()->GetMediaLineValue()->GetMediaType();
    const auto self = shared_from_this();
    std::lock_guard<std::mutex> lock(mutex_);
    // Counts up even if the check below fails. That leaves a gap but never gives two inputs the
    // same index.
    const uint64_t index = nextGroupInputStreamIndex_++;
    // The service is built from the inputs known at that moment, so a later one would be missing
    // from it.
    TAVRIN_CHECK(synchronizationService_ == nullptr, "Attempting to register a group input stream with media type ["
                                                         << mediaType
                                                         << "] after RTP packets have already been received");
    auto record = std::make_shared<RegisteredGroupInputStream>();
    record->mediaType = mediaType;
    record->index = index;
    record->strategy = strategy;
    auto input = std::make_shared<SwitchingGroupInputStreamStrategy>(
        [record](const environment::ITimeProvider::SteadyClockTimePoint& time) {
            record->lastTimeStamp.store(time.time_since_epoch().count());
        },
        index, strategy, self, registry_, eventHandlerFactory_, payloadPipelineFactory_, payloadFactory_);
    // The move has to follow the lambda above, which took its own copy of the pointer.
    registeredGroupInputStreams_.emplace(index, std::move(record));
    return input;
}

// Called by each input when it builds its pipeline; later calls return the same service. Building
// under mutex_ keeps two inputs from creating a service each and lets no registration slip in
// between.
std::shared_ptr<ISynchronizationService> SwitchingGroupsMediaStream::GetSynchronizationService() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (synchronizationService_ != nullptr) {
        return synchronizationService_;
    }
    TAVRIN_CHECK(!registeredGroupInputStreams_.empty(),
                 "Need to have at least one registered group input stream to determine a switching master");
    const auto builder = synchronizationServiceBuilderFactory_->Create();
    for (const auto& entry : registeredGroupInputStreams_) {
        // The service gets the wrapped strategies, not the inputs around them.
        builder->AddSwitchingStream(entry.second->strategy);
    }
    // If the build throws, neither the service nor the master is set, so the next call starts over
    // and registration stays open.
    synchronizationService_ = builder->WithoutTimeBaseAdjustments().BuildSynchronizationService();
    // Video leads if there is any: with audio at index 0 and video at index 1, the master is 1.
    // The map is unordered, so among several video inputs, or with none at all, the pick doesn't
    // follow the index.
    for (const auto& entry : registeredGroupInputStreams_) {
        if (entry.second->mediaType == protocol::sdp::SdpMediaValueType::kVideo) {
            switchingMaster_ = entry.first;
            break;
        }
    }
    if (!switchingMaster_) {
        switchingMaster_ = registeredGroupInputStreams_.begin()->first;
    }
    return synchronizationService_;
}

// Takes mutex_ itself, so it must not be called with the mutex held.
uint64_t SwitchingGroupsMediaStream::GetSwitchingMaster() const {
    std::lock_guard<std::mutex> lock(mutex_);
    TAVRIN_CHECK(switchingMaster_, "GetSwitchingMaster cannot be called if no RTP packets have been received yet");
    return *switchingMaster_;
}

// For example, with last time stamps of 5,000,000 for input 0, 4,960,000 for master 1 and
// 4,990,000 for input 2, the newest is 5,000,000 and the delays are 0, 40,000 and 10,000
// microseconds. The master gets 40,000 in delay. The lock is released between the master check and
// the calculation, which does no harm because the master doesn't change once chosen.
bool SwitchingGroupsMediaStream::CanSwitchFromGroupInputStream(uint64_t index, std::chrono::microseconds* delay) {
    if (index != GetSwitchingMaster()) {
        return false;
    }
    SwitchRequests requests;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        int64_t newest = std::numeric_limits<int64_t>::min();
        for (const auto& entry : registeredGroupInputStreams_) {
            newest = std::max(newest, entry.second->lastTimeStamp.load());
        }
        for (const auto& entry : registeredGroupInputStreams_) {
            const int64_t last = entry.second->lastTimeStamp.load();
            const bool reported = last != std::numeric_limits<int64_t>::min();
            // An input that hasn't reported gets 0, and testing that first avoids an overflow when
            // the minimum is subtracted. Time stamps are stored without mutex_, so one may have
            // passed newest since the first loop; its negative difference becomes 0 as well.
            requests[entry.first] = std::chrono::microseconds(reported && newest - last > 0 ? newest - last : 0);
        }
        const auto own = requests.find(index);
        // The master no longer registered: no delay of its own.
        *delay = own != requests.end() ? own->second : std::chrono::microseconds(0);
    }
    // Sent without mutex_ held, because the filter in GetSwitchRequestObservable locks it and
    // would deadlock if it ran on this thread.
    switchRequestSubject_->OnNext(requests);
    return true;
}

std::shared_ptr<observable::IObservable<std::chrono::microseconds, std::exception>>
SwitchingGroupsMediaStream::GetSwitchRequestObservable(uint64_t index) const {
    // A subscription that outlives the stream must not keep it alive; once the stream is gone, the
    // filter lets nothing through.
    const std::weak_ptr<const SwitchingGroupsMediaStream> weak = shared_from_this();
    const auto& utilities = observableFactory_->GetUtilities();
    const std::shared_ptr<observable::IObservable<SwitchRequests, std::exception>> source = switchRequestSubject_;
    const auto filtered = utilities->Filter(source, [weak, index](const SwitchRequests&) {
        const auto self = weak.lock();
        if (self == nullptr) {
            return false;
        }
        std::lock_guard<std::mutex> lock(self->mutex_);
        TAVRIN_CHECK(self->switchingMaster_,
                     "Switch request observable is producing an event before we have determined a switching master");
        // The master already has its delay from CanSwitchFromGroupInputStream and would otherwise
        // receive it twice.
        return *self->switchingMaster_ != index;
    });
    // Picks this input's entry from the shared map. In the example of 5,000,000, 4,960,000 and
    // 4,990,000, input 2 receives 10,000 microseconds.
    return utilities->template Map<std::chrono::microseconds>(filtered, [index](const SwitchRequests& requests) {
        // Reported, not thrown into the emitting input's thread: the input follows without a delay.
        const auto found = requests.find(index);
        TAVRIN_DEBUG_ASSERT(found != requests.end(), "No switch request for group input stream [" << index << "]");
        return found != requests.end() ? found->second : std::chrono::microseconds(0);
    });
}

// Called from the input's destructor. The master stays as chosen even if it is the one deleted, so
// no other input takes over its role.
void SwitchingGroupsMediaStream::NotifyOfGroupInputStreamDeletion(uint64_t index) {
    size_t left = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The input's callback still holds the record, so the wrapped strategy isn't destroyed
        // under mutex_.
        registeredGroupInputStreams_.erase(index);
        left = registeredGroupInputStreams_.size();
    }
    if (left == 0) {
        // Runs without mutex_, as the callback may take locks of its own. The dying input still
        // owns the stream, which is what makes shared_from_this() work here.
        onLastGroupInputStreamDeleted_(shared_from_this());
    }
}

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
