#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/ITimeProvider.h"
#include "Media/Stream/Switching/Groups/IGroupSwitchSynchronizerFactory.h"
#include "Stream/Switching/BaseSwitchingStreamStrategy.h"
#include "Stream/Switching/Groups/GroupContextInternal.h"
#include "Stream/Switching/Groups/GroupTimeStampCalculationStrategy.h"
#include "Stream/Switching/Groups/GroupsInputData.h"
#include "Stream/Switching/Groups/IGroupSwitchSynchronizer.h"

#include <boost/optional.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {

class GroupTimeStampCalculationStrategyFactory;

// Feeds one output from several groups of inputs, one group at a time: the live group of highest
// priority (lowest identifier) that has not failed or ended its content, overlap groups on one
// timeline, insertion groups spliced in behind the last output. Switches go through a synchronizer
// that waits for the group left to be cleared; output sequence numbers and time stamps run on
// across every switch. The strategy made for a switching stream origin only answers queries; each
// subscription's clone does the switching, its groups delivering on their own threads.
class GroupsStrategy final : public BaseSwitchingStreamStrategy, public std::enable_shared_from_this<GroupsStrategy> {
public:
    enum class Mode : uint32_t {
        kWorking = 0,
        kInitial = 1,
        kSwitching = 2,
    };

    struct Services : CommonServices {
        std::shared_ptr<const IGroupSwitchSynchronizerFactory> groupSwitchSynchronizerFactory;
    };

    struct GroupsDataInternal {
        std::shared_ptr<protocol::sdp::Sdp> sdp;
        uint32_t outputSsrc = 0;
        std::map<Identifier, std::unique_ptr<GroupContextInternal>> groupContexts;
        std::chrono::microseconds streamFailureTimeout{0};
        bool isAudioStream = false;
        bool isUsedAsOrigin = false;
    };

    struct PayloadProcessingResult {
        GroupTimeStampCalculationStrategy::TimePoint timestamp;
        uint64_t rtpTimestamp = 0;
        uint64_t sequenceNumber = 0;
        boost::optional<OriginSequenceNumberInfo> originSequenceNumberInfo;
    };

    static constexpr std::chrono::microseconds kDefaultStreamFailureTimeout{200000};

    // Builds the strategy; Initialize must follow once it is owned by a shared pointer.
    GroupsStrategy(const GroupsInputData& inputData, const Services& services,
                   const std::shared_ptr<const GroupTimeStampCalculationStrategyFactory>& timeStampFactory,
                   const std::set<system::BitsPerSecond>& bitRateThresholds,
                   const std::shared_ptr<logging::Logger>& logger);
    GroupsStrategy(GroupsDataInternal&& data, const Services& services,
                   const std::shared_ptr<GroupTimeStampCalculationStrategy>& timeStampStrategy,
                   const std::set<system::BitsPerSecond>& bitRateThresholds,
                   const std::shared_ptr<logging::Logger>& logger);
    ~GroupsStrategy() override = default;

    static GroupsDataInternal TransformToInternalData(const GroupsInputData& inputData);

    void Initialize(bool wasCloned);

    std::shared_ptr<webrtc::ISwitchingStreamStrategy> CloneSwitchingStreamStrategy(
        const boost::uuids::uuid& mediaStreamId, const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<logging::Logger>& logger) const override;
    void CreateBitRateController(
        const std::shared_ptr<webrtc::IStreamOrigin>& output,
        const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher) const override;
    void ProcessTmmbn(
        const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) override;
    void RequestKeyFrame() override;
    std::shared_ptr<protocol::sdp::Sdp> GetSdp() const override { return groupsData_.sdp; }
    std::pair<system::BitsPerSecond, system::BitsPerSecond> GetBitRateRange() const override;

    // The payload path of one group's payload, on that group's thread.
    void ProcessPayloads(GroupContextInternal* group, const std::shared_ptr<pipeline::Payload>& payload);

    std::string ToString(const GroupsDataInternal& data) const;
    Mode GetMode() const;
    Identifier GetCurrentGroupId() const;

protected:
    void CloseInternal() override;
    webrtc::StreamMuteState GetMuteStateInternal() const override;
    void RegisterOnEventsOfStreams() override;

private:
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

    bool IsFailed(const TimePoint& now, const GroupContextInternal& group) const;
    GroupContextInternal* GetHighestPriorityNonInsertionGroup() const;
    boost::optional<GroupContextInternal*> TryToChangeCurrentGroupToNonFailedAndNotSuspendedGroup(const TimePoint& now);
    void SwitchTo(GroupContextInternal* target);
    void ChooseCurrentGroup(const TimePoint& now);
    void TrackSuspension(GroupContextInternal* group, const pipeline::Payload& payload, const TimePoint& now);
    void SetMode(const Mode& mode);
    void UpdateTimeStampBasesIfNecessary(GroupContextInternal* group,
                                         const std::shared_ptr<pipeline::Payload>& payload);
    PayloadProcessingResult GeneratePayloadProcessingResult(GroupContextInternal* group,
                                                            const std::shared_ptr<pipeline::Payload>& payload);
    void ProcessSenderReport(GroupContextInternal* group,
                             const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report);
    bool IsCurrent(const GroupContextInternal* group) const;

    const Services services_;
    const std::shared_ptr<GroupTimeStampCalculationStrategy> groupTimeStampCalculationStrategy_;
    const std::set<system::BitsPerSecond> bitRateThresholds_;
    disposable::DisposableList disposables_;
    mutable std::mutex mutex_;
    GroupsDataInternal groupsData_;
    std::string logPrefix_;
    std::shared_ptr<IGroupSwitchSynchronizer> groupSwitchSynchronizer_;
    GroupContextInternal* highestPriorityGroup_ = nullptr;
    GroupContextInternal* currentGroup_ = nullptr;
    GroupContextInternal* previousGroup_ = nullptr;
    Mode currentMode_ = Mode::kInitial;
    std::atomic<uint64_t> lastNotifiedBitRate_{0};
    std::atomic<GroupContextInternal*> keyFrameRequestGroup_{nullptr};
    // The first group put out, plus one; 0 until then. Read before the lock by the insertion discard.
    std::atomic<uint64_t> firstGroupIdPlusOne_{0};
    uint64_t senderReportBaseNtpTimestamp_ = 0;
    uint32_t senderReportBaseRtpTimestamp_ = 0;
};

std::ostream& operator<<(std::ostream& stream, GroupsStrategy::Mode mode);

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
