/*
 * Merges the payload streams of several groups into one outgoing stream by following one current
 * group, where a lower identifier means a higher priority. A payload enters ProcessPayloads, which
 * tracks suspension and time stamp bases, then under mutex_ chooses the group, asks the switch
 * synchronizer what may leave and assigns new time stamps and sequence numbers, and finally raises
 * the outgoing event without the lock. Sender reports and bit rate changes take side paths that
 * forward the current group's values only. RegisterOnEventsOfStreams connects the inputs; its
 * handlers hold raw pointers into the group map, so the map must not change after construction.
 */
#include "Stream/Switching/Groups/GroupsStrategy.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/Checks.h"
#include "Media/ProcessedStreamFactory.h"
#include "Media/Stream/Switching/Groups/GroupTimeStampCalculationStrategyFactory.h"
#include "Pipeline/Control/ControlPayloadType.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"

#include <boost/container/small_vector.hpp>

#include <limits>
#include <sstream>
#include <utility>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {
namespace {

// A bit mask, not a value to compare with: in ProcessPayloads a marker of 5 passes, since 5 & 4 is
// 4, while a marker of 3 does not.
constexpr uint8_t kKeyFrameFragMarker = 4;
constexpr int64_t kDiscardLogWindowMicroseconds = 2000000;

// One throttle for the discard message of every groups strategy of the process.
struct DiscardThrottle {
    // The lowest value stands for "no message yet"; TryPass tests for it before doing any
    // arithmetic with it.
    std::atomic<int64_t> lastMessage{std::numeric_limits<int64_t>::min()};
    std::atomic<uint64_t> suppressed{0};

    // Returns true when a message may be logged and then hands over the number held back since the
    // last one. The count covers all strategies of the process, so a logged number can include
    // messages of other instances. On false, dropped is left untouched.
    bool TryPass(int64_t now, uint64_t* dropped) {
        int64_t last = lastMessage.load();
        if (last == std::numeric_limits<int64_t>::min()) {
            // Three seconds ago lies outside the two second window, so the very first message
            // passes.
            last = now - 3000000;
        }
        // With a last message at 10000000, a call at 11999999 is held back because 9999999 is
        // below it, while a call at 12000000 passes.
        if (now - kDiscardLogWindowMicroseconds < last) {
            suppressed.fetch_add(1);
            return false;
        }
        lastMessage.store(now);
        *dropped = suppressed.exchange(0);
        return true;
    }
};

DiscardThrottle& Throttle() {
    // Built on first use, and the language makes that initialization thread-safe, so strategies on
    // different threads can share it without a lock of their own.
    static DiscardThrottle throttle;
    return throttle;
}

int64_t MicrosecondsOf(const environment::ITimeProvider::SteadyClockTimePoint& time) {
    return time.time_since_epoch().count();
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, GroupsStrategy::Mode mode) {
    switch (mode) {
        case GroupsStrategy::Mode::kWorking:
            return stream << "Working";
        case GroupsStrategy::Mode::kInitial:
            return stream << "Initial";
        case GroupsStrategy::Mode::kSwitching:
            return stream << "Switching";
    }
    return stream << "Unknown";
}

// Turns the caller's list into the keyed groups the strategy works on and checks that they fit
// together. It only reads the input, which matters because the public constructor passes the same
// group contexts to the time stamp factory in the same call, where the order of evaluation is not
// fixed.
GroupsStrategy::GroupsDataInternal GroupsStrategy::TransformToInternalData(const GroupsInputData& inputData) {
    TAVRIN_CHECK(!inputData.groupContexts.empty(), "List of streams must not be empty");
    GroupsDataInternal data;
    for (const auto& group : inputData.groupContexts) {
        if (data.groupContexts.count(group->groupId) == 0) {
            data.groupContexts.emplace(group->groupId, std::make_unique<GroupContextInternal>(
                                                           group->groupId, group->groupType, group->groupInput));
        }
    }
    // Undefined means "no type seen yet", so the first group with a defined type sets the common
    // one. An audio group followed by a video group fails the check, since one output stream
    // cannot carry both.
    pipeline::MediaType common = pipeline::MediaType::kUndefined;
    for (const auto& entry : data.groupContexts) {
        const pipeline::MediaType type = GetMediaType(entry.second->groupInput->GetSdp());
        if (common == pipeline::MediaType::kUndefined) {
            common = type;
        } else {
            TAVRIN_CHECK(type == common, "All streams must have the same media type, commonMediaType ["
                                             << common << "], currentMediaType: [" << type << "]");
        }
    }
    data.sdp = inputData.sdp;
    data.outputSsrc = inputData.outputSsrc;
    // The option comes in milliseconds but is compared with clock counts in microseconds, so 150
    // ms is kept as 150000.
    data.streamFailureTimeout = inputData.streamFailureTimeout
                                    ? std::chrono::microseconds(*inputData.streamFailureTimeout)
                                    : kDefaultStreamFailureTimeout;
    data.isAudioStream = common == pipeline::MediaType::kAudio;
    data.isUsedAsOrigin = inputData.isUsedAsOrigin;
    return data;
}

// Delegates to the constructor below, which CloneSwitchingStreamStrategy also uses with data that
// is already in internal form.
GroupsStrategy::GroupsStrategy(const GroupsInputData& inputData, const Services& services,
                               const std::shared_ptr<const GroupTimeStampCalculationStrategyFactory>& timeStampFactory,
                               const std::set<system::BitsPerSecond>& bitRateThresholds,
                               const std::shared_ptr<logging::Logger>& logger)
    : GroupsStrategy(TransformToInternalData(inputData), services,
                     timeStampFactory->CreateGroupTimeStampCalculationStrategy(inputData.groupContexts),
                     bitRateThresholds, logger) {}

GroupsStrategy::GroupsStrategy(GroupsDataInternal&& data, const Services& services,
                               const std::shared_ptr<GroupTimeStampCalculationStrategy>& timeStampStrategy,
                               const std::set<system::BitsPerSecond>& bitRateThresholds,
                               const std::shared_ptr<logging::Logger>& logger)
    : BaseSwitchingStreamStrategy(services.eventHandlerFactory, services.payloadFactory, services.rewriter,
                                  services.fecOptions, services.bufferFactory, logger),
      services_(services),
      groupTimeStampCalculationStrategy_(timeStampStrategy),
      bitRateThresholds_(bitRateThresholds),
      groupsData_(std::move(data)) {
    std::ostringstream prefix;
    prefix << "GroupsStrategy[this=" << static_cast<const void*>(this) << ", outputSsrc=" << groupsData_.outputSsrc
           << ", isUsedAsOrigin=" << groupsData_.isUsedAsOrigin << "]";
    // Has to be set before the synchronizer is created, which receives it as an argument.
    logPrefix_ = prefix.str();
    const std::chrono::microseconds timeout = groupsData_.streamFailureTimeout;
    groupSwitchSynchronizer_ = services_.groupSwitchSynchronizerFactory->CreateGroupSwitchSynchronizer(
        [timeout](const TimePoint& now, const GroupContextInternal& group) {
            const auto last = group.lastPayloadReceivedTime.Load();
            return group.groupType != GroupType::kInsertion && last && MicrosecondsOf(now) - *last > timeout.count();
        },
        logPrefix_);
    // The first entry may be an insertion group, whereas the starting group may not, so the two
    // pointers can differ from the beginning.
    highestPriorityGroup_ = groupsData_.groupContexts.begin()->second.get();
    currentGroup_ = GetHighestPriorityNonInsertionGroup();
}

void GroupsStrategy::Initialize(bool wasCloned) {
    // ToString does not take mutex_, so the message can be put together before the lock.
    TAVRIN_LOG(logger_, Info) << logPrefix_ << ": Initializing with groups (was cloned: [" << wasCloned << "]): ["
                              << ToString(groupsData_) << "], ";
    std::lock_guard<std::mutex> lock(mutex_);
    currentGroup_ = GetHighestPriorityNonInsertionGroup();
}

// A group fails by silence: its last payload must be older than the timeout. With 200 ms, a gap of
// 200000 us is still fine and 200001 us is a failure. Insertion groups never fail, and neither
// does a group that has not delivered anything yet, as it has no last time to measure from.
bool GroupsStrategy::IsFailed(const TimePoint& now, const GroupContextInternal& group) const {
    const auto last = group.lastPayloadReceivedTime.Load();
    return group.groupType != GroupType::kInsertion && last &&
           MicrosecondsOf(now) - *last > groupsData_.streamFailureTimeout.count();
}

std::string GroupsStrategy::ToString(const GroupsDataInternal& data) const {
    const TimePoint now = services_.timeProvider->GetSteadyClockTimePoint();
    std::ostringstream text;
    text << "outputSsrc: [" << data.outputSsrc << "], ";
    size_t index = 0;
    for (const auto& entry : data.groupContexts) {
        const GroupContextInternal& group = *entry.second;
        const auto last = group.lastPayloadReceivedTime.Load();
        text << "[Context [" << index++ << "]: [groupId: [" << group.groupId << "], groupType: [" << group.groupType
             << "], timestampBase: [@" << group.timestampBase.load() << "us], rtpTimestampBase: ["
             << group.rtpTimestampBase.load() << "], firstFragmentSequenceNumber: ["
             << group.firstFragmentSequenceNumber << "], suspended: [" << group.suspended.load() << "], failed: ["
             << IsFailed(now, group) << ", durationSinceLastPayloadReceived: [";
        if (last) {
            text << MicrosecondsOf(now) - *last << "us";
        } else {
            text << "N/A";
        }
        text << "]]], ";
    }
    text << "Options: [streamFailureTimeout: [" << data.streamFailureTimeout.count() << "us]], isAudioStream: ["
         << data.isAudioStream << "], isUsedAsOrigin: [" << data.isUsedAsOrigin << "]";
    return text.str();
}

// Finds the group to start with. Insertion groups are passed over because their payloads may not
// open the output; GeneratePayloadProcessingResult checks the same rule. A strategy made only of
// insertion groups is a configuration error and ends in the failure macro.
GroupContextInternal* GroupsStrategy::GetHighestPriorityNonInsertionGroup() const {
    for (const auto& entry : groupsData_.groupContexts) {
        if (entry.second->groupType != GroupType::kInsertion) {
            return entry.second.get();
        }
    }
    TAVRIN_FAIL("Strategy only contains insertion type groups");
    return nullptr;
}

GroupsStrategy::Mode GroupsStrategy::GetMode() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return currentMode_;
}

Identifier GroupsStrategy::GetCurrentGroupId() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return currentGroup_->groupId;
}

// Requires mutex_ to be held, as it reads currentGroup_ and writes currentMode_. The bit rate
// event is raised under that lock, so a handler must not call GetMode or GetCurrentGroupId on the
// same thread.
void GroupsStrategy::SetMode(const Mode& mode) {
    currentMode_ = mode;
    // While switching, payloads of the group being left may still go out, so the new group's bit
    // rate is announced only once the mode turns to working.
    const bool notify = mode != Mode::kSwitching;
    TAVRIN_LOG(logger_, Info) << logPrefix_ << ": Mode changed to [" << mode
                              << "]. Will notify of potential bitrate change [" << (notify ? 1 : 0) << "]";
    if (!notify) {
        return;
    }
    const uint64_t bitRate = currentGroup_->bitRate.load();
    // The exchange records the rate and compares it in one step, so a switch between two groups of
    // equal bit rate raises no event.
    if (lastNotifiedBitRate_.exchange(bitRate) != bitRate) {
        bitRateChangedEvent_->Trigger(system::BitsPerSecond(bitRate));
    }
}

// Makes target the current group; the caller holds mutex_. The group left stays in previousGroup_,
// which lets ProcessPayloads go on putting out its payloads until the target delivers one that can
// open the stream.
void GroupsStrategy::SwitchTo(GroupContextInternal* target) {
    previousGroup_ = currentGroup_;
    currentGroup_ = target;
    // The synchronizer may drop payloads of the group left; should it be current again before the
    // target puts anything out, its numbering must not jump over them.
    StartNewStretch();
    // In the initial mode nothing has been put out yet, so there is no running stream to leave in
    // order. The mode stays initial, and the target's first opening payload changes it to working.
    if (currentMode_ != Mode::kInitial) {
        SetMode(Mode::kSwitching);
        groupSwitchSynchronizer_->PreparePendingSwitch(*previousGroup_, *currentGroup_);
        std::chrono::microseconds delay(0);
        // If the old input can be left at once, the synchronizer is cleared here with the delay
        // the input reports. Otherwise the clearance comes later, through the switch request
        // subscription made in RegisterOnEventsOfStreams.
        if (previousGroup_->groupInput->CanSwitchFromThisStreamNow(&delay)) {
            groupSwitchSynchronizer_->ClearForSwitch(*previousGroup_, delay);
        }
    }
    if (target->groupType == GroupType::kInsertion) {
        // Zero marks the bases as unset, so each new run of an insertion group is measured from
        // its own first payload. Overlap groups keep their bases, because they stay on one shared
        // timeline across switches.
        target->timestampBase.store(0);
        target->rtpTimestampBase.store(0);
    }
}

boost::optional<GroupContextInternal*> GroupsStrategy::TryToChangeCurrentGroupToNonFailedAndNotSuspendedGroup(
    const TimePoint& now) {
    // Takes the first usable group in identifier order. An insertion group can be ruled out only
    // by its suspended flag, since IsFailed never holds for it. If no group qualifies, the current
    // one stays in place even though it is failed or suspended.
    for (const auto& entry : groupsData_.groupContexts) {
        GroupContextInternal* group = entry.second.get();
        if (group->groupId != currentGroup_->groupId && !IsFailed(now, *group) && !group->suspended.load()) {
            TAVRIN_LOG(logger_, Info) << logPrefix_ << ": Switching from failed or suspended group ["
                                      << currentGroup_->groupId << "] to [" << group->groupId << "]";
            SwitchTo(group);
            return group;
        }
    }
    TAVRIN_LOG(logger_, Info) << logPrefix_ << ": Failed to find valid group";
    return boost::none;
}

// Runs under mutex_ for each payload that gets past the early discard, whichever group it came
// from. No timer is involved: a silent current group is noticed when another group delivers.
// Failure and suspension of the current group are handled first, and only a healthy current group
// is compared with those of higher priority.
void GroupsStrategy::ChooseCurrentGroup(const TimePoint& now) {
    if (groupsData_.groupContexts.size() < 2) {
        return;
    }
    GroupContextInternal* current = currentGroup_;
    if (IsFailed(now, *current)) {
        TAVRIN_LOG(logger_, Info) << logPrefix_ << ": Current group failed: [" << current->groupId
                                  << "]. Attempting to switch. Contexts: " << ToString(groupsData_);
        TryToChangeCurrentGroupToNonFailedAndNotSuspendedGroup(now);
        return;
    }
    if (current->suspended.load()) {
        TAVRIN_LOG(logger_, Info) << logPrefix_ << ": Current group suspended: [" << current->groupId
                                  << "]. Attempting to switch. Contexts: " << ToString(groupsData_);
        TryToChangeCurrentGroupToNonFailedAndNotSuspendedGroup(now);
        return;
    }
    if (current->groupId == highestPriorityGroup_->groupId) {
        return;
    }
    // Climbs back to the best usable group above the current one. With groups 1, 2 and 3, current
    // 3 and group 1 suspended, the loop skips 1 and switches to 2. Stopping at the current
    // identifier relies on the map being in ascending order.
    for (const auto& entry : groupsData_.groupContexts) {
        GroupContextInternal* group = entry.second.get();
        if (group->groupId >= current->groupId) {
            break;
        }
        if (!IsFailed(now, *group) && !group->suspended.load()) {
            TAVRIN_LOG(logger_, Info) << logPrefix_ << ": Switching from lower priority group [" << current->groupId
                                      << "] to [" << group->groupId << "]. Contexts: " << ToString(groupsData_);
            SwitchTo(group);
            return;
        }
    }
}

// Keeps the suspended flag and the time of the last payload. A group is suspended by an end of
// stream control payload or by a media payload marked as the last of its segment, and resumes with
// a payload whose time stamp lies beyond the stored one.
void GroupsStrategy::TrackSuspension(GroupContextInternal* group, const pipeline::Payload& payload,
                                     const TimePoint& now) {
    const bool control = payload.GetMediaType() == pipeline::MediaType::kControl;
    const bool suspends = control ? payload.GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
                                        pipeline::control::ControlPayloadType::kEndOfStream
                                  : (static_cast<uint8_t>(payload.GetExtendedMarker()) &
                                     static_cast<uint8_t>(pipeline::ExtendedMediaMarker::kLastPacketInSegment)) != 0;
    if (suspends) {
        TAVRIN_LOG(logger_, Info) << logPrefix_ << ": Detected suspension of group [" << group->groupId
                                  << "], payload: [" << payload << "]";
        group->suspended.store(true);
        if (control) {
            // An end of stream carries no segment boundary to remember, so suspensionTimestamp
            // stays as it was, and lastPayloadReceivedTime is not refreshed either.
            return;
        }
        group->suspensionTimestamp.Store(payload.GetTimeStamp().count());
    }
    group->lastPayloadReceivedTime.Store(MicrosecondsOf(now));
    if (!group->suspended.load()) {
        return;
    }
    // After a last packet at 5000 us the limit is 5000: that packet itself, and late ones at 4000
    // or 5000, leave the group suspended, while 5001 resumes it. Without a stored limit the lowest
    // value is used, so the next payload with an ordinary time stamp resumes the group.
    const int64_t limit = group->suspensionTimestamp.Load().value_or(std::numeric_limits<int64_t>::min());
    if (payload.GetTimeStamp().count() > limit) {
        TAVRIN_LOG(logger_, Info) << logPrefix_ << ": Detected resumption of group [" << group->groupId
                                  << "], payload: [" << payload << "]";
        group->suspended.store(false);
        group->suspensionTimestamp.Store(boost::none);
    }
}

// Fixes the point from which a group's time stamps are measured. An RTP base of zero means unset,
// so a base once taken stays until SwitchTo resets it. Suspended groups are skipped, so that
// leftovers of an ended segment do not become the base of the next one.
void GroupsStrategy::UpdateTimeStampBasesIfNecessary(GroupContextInternal* group,
                                                     const std::shared_ptr<pipeline::Payload>& payload) {
    if (group->suspended.load() || group->rtpTimestampBase.load() != 0) {
        return;
    }
    TAVRIN_LOG(logger_, Debug) << logPrefix_ << ": Setting RTP [" << payload->GetRtpTimeStamp() << "] and Media [@"
                               << payload->GetTimeStamp().count() << "us] timestamp bases for group [" << group->groupId
                               << "]. Payload: [" << *payload << "]";
    group->timestampBase.store(payload->GetTimeStamp().count());
    group->rtpTimestampBase.store(payload->GetRtpTimeStamp());
}

// Computes everything that changes in an outgoing payload. Call it under mutex_, in output order,
// and only for payloads that really leave, since both the time stamp strategy and the sequence
// numbering advance with each call.
GroupsStrategy::PayloadProcessingResult GroupsStrategy::GeneratePayloadProcessingResult(
    GroupContextInternal* group, const std::shared_ptr<pipeline::Payload>& payload) {
    if (firstGroupIdPlusOne_.load() == 0) {
        TAVRIN_CHECK(group->groupType != GroupType::kInsertion,
                     logPrefix_ << ": We should never allow a payload from an insertion group [" << group->groupId
                                << "] to be the first overall payload. This is indicative of a programming error. "
                                   "Payload: ["
                                << *payload << "]");
        GetFirstClockRate(group->groupInput->GetSdp());
        // One is added so that zero can mean "no payload yet" even when the first group has
        // identifier 0, which is stored as 1. ProcessSenderReport subtracts it again.
        firstGroupIdPlusOne_.store(static_cast<uint64_t>(group->groupId) + 1);
    }
    // Repeated although ProcessPayloads has already called it: choosing the group in between may
    // have switched to an insertion group and cleared its bases.
    UpdateTimeStampBasesIfNecessary(group, payload);
    PayloadProcessingResult result;
    const auto stamps = groupTimeStampCalculationStrategy_->CalculateTimeStamps(
        group->groupId, group->groupType, TimePoint(std::chrono::microseconds(group->timestampBase.load())),
        group->rtpTimestampBase.load(), payload);
    result.timestamp = stamps.first;
    result.rtpTimestamp = stamps.second;
    GeneratedSequenceNumbers numbers =
        GenerateSequenceNumbers(groupsData_.isAudioStream, payload, &group->firstFragmentSequenceNumber,
                                &group->firstFragmentOriginSequenceNumber);
    result.sequenceNumber = numbers.sequenceNumber;
    result.originSequenceNumberInfo = std::move(numbers.originSequenceNumberInfo);
    return result;
}

void GroupsStrategy::ProcessPayloads(GroupContextInternal* group, const std::shared_ptr<pipeline::Payload>& payload) {
    // This comes before any tracking, so a discarded payload changes neither the suspension state,
    // the last received time nor the bases of its group. The test needs no lock because
    // firstGroupIdPlusOne_ never returns to zero once it is set.
    if (group->groupType == GroupType::kInsertion && firstGroupIdPlusOne_.load() == 0) {
        uint64_t dropped = 0;
        if (Throttle().TryPass(MicrosecondsOf(services_.timeProvider->GetSteadyClockTimePoint()), &dropped)) {
            TAVRIN_LOG(logger_, Info) << logPrefix_ << ": Discarding payload [" << *payload
                                      << "] because it belongs to an insertion group [" << group->groupId
                                      << "] and therefore cannot be the overall first payload."
                                      << (dropped > 0 ? " -- dropped [" + std::to_string(dropped) +
                                                            "] such message(s) in the past [2s]"
                                                      : std::string());
        }
        return;
    }
    const TimePoint now = services_.timeProvider->GetSteadyClockTimePoint();
    // The order matters. The bases are only taken from a group that is not suspended, and
    // ChooseCurrentGroup must already see a resumption or suspension caused by this very payload.
    TrackSuspension(group, *payload, now);
    UpdateTimeStampBasesIfNecessary(group, payload);

    // Most payloads leave alone or with a few held back by a switch: no allocation for those.
    boost::container::small_vector<std::pair<PayloadProcessingResult, std::shared_ptr<pipeline::Payload>>, 4> results;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ChooseCurrentGroup(now);
        // The synchronizer decides which payloads may leave now, which can be none, this one, or
        // several that a switch had held back.
        const auto& out = groupSwitchSynchronizer_->ProcessPayload(now, *group, payload);
        for (const auto& candidate : out) {
            if (group == currentGroup_) {
                if (currentMode_ != Mode::kWorking) {
                    // Audio can start with any payload. Otherwise the stream may only open with a
                    // payload carrying the key frame bit and, when FEC options are set, one that
                    // is not a RED packet.
                    const bool opens =
                        groupsData_.isAudioStream || ((candidate->GetFragMarker() & kKeyFrameFragMarker) != 0 &&
                                                      !(fecOptions_ && IsRedPacket(*candidate)));
                    if (!opens) {
                        // Skipped before any number is generated, so payloads dropped while
                        // waiting for an opening one leave no gap in the output numbering.
                        continue;
                    }
                    // From here on the previous group's branch below no longer applies, so its
                    // payloads stop going out exactly when the new group starts.
                    SetMode(Mode::kWorking);
                }
                // Numbers are assigned while the lock is held, so payloads of groups arriving on
                // different threads cannot get the same one or mix up the timeline.
                results.emplace_back(GeneratePayloadProcessingResult(group, candidate), candidate);
            } else if (group == previousGroup_ && currentMode_ == Mode::kSwitching) {
                results.emplace_back(GeneratePayloadProcessingResult(group, candidate), candidate);
            }
        }
    }
    // The switch completed handler only leaves the group here; the request is sent once the lock
    // is released. The exchange lets a single thread take it, so one completed switch does not
    // cause two requests.
    if (GroupContextInternal* requested = keyFrameRequestGroup_.exchange(nullptr)) {
        requested->groupInput->RequestKeyFrame();
    }
    // Rebuilding and sending happen outside mutex_, so a handler of the event may call back into
    // the strategy. All payloads leave under the one output SSRC, whichever group they came from.
    for (auto& entry : results) {
        pipeline::PayloadBuilder builder;
        UpdateSequenceNumbers(entry.second, entry.first.sequenceNumber, std::move(entry.first.originSequenceNumberInfo),
                              &builder);
        builder.WithTimeStamp(entry.first.timestamp.time_since_epoch())
            .WithRtpTimeStamp(entry.first.rtpTimestamp)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(groupsData_.outputSsrc));
        rtpMessageEvent_->Trigger(builder.BuildPayloadWithMoving());
    }
}

// Takes mutex_ itself, so it must not be called with the lock held. The answer may be outdated as
// soon as it returns.
bool GroupsStrategy::IsCurrent(const GroupContextInternal* group) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return currentGroup_->groupId == group->groupId;
}

// Moves a group's sender reports onto the timeline of the first group by keeping only their
// distance from that group's first report. Reports are dropped until the base exists, and
// afterwards unless their group is the current one.
void GroupsStrategy::ProcessSenderReport(
    GroupContextInternal* group, const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report) {
    const auto& info = report->GetSenderInfo();
    // Recorded even if the report is dropped below, so the distances are right when the group
    // becomes current later.
    if (group->firstSenderReportNtpTimestamp.load() == 0 && group->firstSenderReportRtpTimestamp.load() == 0) {
        group->firstSenderReportNtpTimestamp.store(info.ntpTimestamp);
        group->firstSenderReportRtpTimestamp.store(info.rtpTimestamp);
    }
    uint64_t ntp = 0;
    uint32_t rtp = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const uint64_t first = firstGroupIdPlusOne_.load();
        if (senderReportBaseNtpTimestamp_ == 0 && senderReportBaseRtpTimestamp_ == 0 && first != 0 &&
            first - 1 == group->groupId) {
            // The first group's own first report, so that its reports leave as they came, on the
            // RTP timeline its payloads keep; a later report as base would shift them by the
            // difference.
            senderReportBaseNtpTimestamp_ = group->firstSenderReportNtpTimestamp.load();
            senderReportBaseRtpTimestamp_ = group->firstSenderReportRtpTimestamp.load();
        }
        if ((senderReportBaseNtpTimestamp_ == 0 && senderReportBaseRtpTimestamp_ == 0) ||
            currentGroup_->groupId != group->groupId) {
            return;
        }
        // With a base of 1000 and a first group report at 5000, a report at 5300 leaves as 1300.
        ntp = senderReportBaseNtpTimestamp_ + info.ntpTimestamp - group->firstSenderReportNtpTimestamp.load();
        // The cast keeps the result within 32 bits across a wrap: base 100, first report
        // 4294967290 and current report 10 give 116.
        rtp = static_cast<uint32_t>(senderReportBaseRtpTimestamp_ + info.rtpTimestamp -
                                    group->firstSenderReportRtpTimestamp.load());
    }
    protocol::rtcp::parsing::SenderInfo sender;
    sender.ntpTimestamp = ntp;
    sender.rtpTimestamp = rtp;
    protocol::rtcp::parsing::RtcpSenderReportPacketBuilder builder;
    builder.WithSenderSsrc(protocol::rtcp::parsing::RtcpSenderSsrc{groupsData_.outputSsrc}).WithSenderInfo(sender);
    for (const auto& block : report->GetReportBlocks()) {
        builder.AddReportBlock(block);
    }
    senderReportEvent_->Trigger(builder.Build());
}

// Connects the strategy to its inputs. It calls shared_from_this, so a shared pointer must already
// own the object, which rules out a call from the constructor. A strategy used as origin
// subscribes to nothing; its clones do the work.
void GroupsStrategy::RegisterOnEventsOfStreams() {
    if (groupsData_.isUsedAsOrigin) {
        return;
    }
    // Drops earlier subscriptions first, so a second call does not deliver each event twice.
    disposables_.Dispose();
    // Handlers hold only a weak pointer, so a subscription does not keep the strategy alive. The
    // raw group pointers are used only while the lock on it succeeds, and the strategy owns the
    // groups.
    const std::weak_ptr<GroupsStrategy> weak = shared_from_this();
    for (const auto& entry : groupsData_.groupContexts) {
        GroupContextInternal* group = entry.second.get();
        const auto& input = group->groupInput;
        FollowStateAndMuteStateOf(*input, weak, &disposables_);
        disposables_.AddDisposable(input->RegisterSenderReportHandler(
            WhileAlive(weak, [group](GroupsStrategy& self,
                                     const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report) {
                self.ProcessSenderReport(group, report);
            })));
        disposables_.AddDisposable(input->RegisterTemporaryMaximumMediaStreamBitRateNotificationHandler(WhileAlive(
            weak, [group](GroupsStrategy& self,
                          const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
                if (self.IsCurrent(group)) {
                    self.tmmbnEvent_->Trigger(notification);
                }
            })));
        disposables_.AddDisposable(input->RegisterStreamBitRateChangedHandler(
            WhileAlive(weak, [group](GroupsStrategy& self, const system::BitsPerSecond& bitRate) {
                // Stored for groups that are not current as well, because SetMode announces the
                // stored rate after a switch.
                group->bitRate.store(bitRate.GetValue());
                if (self.IsCurrent(group)) {
                    // Remembered so that SetMode does not announce the same rate again.
                    self.lastNotifiedBitRate_.store(bitRate.GetValue());
                    self.bitRateChangedEvent_->Trigger(bitRate);
                }
            })));
        disposables_.AddDisposable(input->RegisterRtpMessageHandler(
            WhileAlive(weak,
                       [group](GroupsStrategy& self, const std::shared_ptr<pipeline::Payload>& payload) {
                           self.ProcessPayloads(group, payload);
                       }),
            logPrefix_ + ": Adaptive BitRate Stream"));
        // The observable is optional; an input without one can be cleared only by the check in
        // SwitchTo.
        if (const auto requests = input->GetSwitchRequestObservable()) {
            disposables_.AddDisposable(
                requests->Subscribe(observable::Subscriber<std::chrono::microseconds, std::exception>(
                    [weak, group](const std::chrono::microseconds& delay) {
                        if (const auto self = weak.lock()) {
                            self->groupSwitchSynchronizer_->ClearForSwitch(*group, delay);
                        }
                    })));
        }
    }
    disposables_.AddDisposable(groupSwitchSynchronizer_->GetSwitchCompletedObservable()->Subscribe(
        observable::Subscriber<const GroupContextInternal*, std::exception>([weak](const GroupContextInternal* group) {
            if (const auto self = weak.lock()) {
                // Only the pointer is stored; the next ProcessPayloads call to reach the exchange
                // sends the request. The cast removes a const added by the synchronizer's
                // interface, as the groups themselves are not const.
                self->keyFrameRequestGroup_.store(const_cast<GroupContextInternal*>(group));
            }
        })));
}

// The subscriptions are still in place while the inputs close and are released afterwards.
void GroupsStrategy::CloseInternal() {
    for (const auto& entry : groupsData_.groupContexts) {
        entry.second->groupInput->Close();
    }
    disposables_.Dispose();
}

webrtc::StreamMuteState GroupsStrategy::GetMuteStateInternal() const {
    std::shared_ptr<ISwitchingGroupInputStreamStrategy> input;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copies the shared pointer under the lock and asks the input after releasing it, so
        // foreign code does not run with mutex_ held.
        input = currentGroup_->groupInput;
    }
    return input->GetMuteState();
}

// Asks every group and not just the current one, so a group that is switched to can also have a
// key frame ready to open with.
void GroupsStrategy::RequestKeyFrame() {
    for (const auto& entry : groupsData_.groupContexts) {
        entry.second->groupInput->RequestKeyFrame();
    }
}

void GroupsStrategy::ProcessTmmbn(
    const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
    for (const auto& entry : groupsData_.groupContexts) {
        entry.second->groupInput->ProcessTmmbn(notification);
    }
}

// Spans all groups: the lowest minimum and the highest maximum, so 100 to 500 and 300 to 900 give
// 100 to 900. The first flag keeps the default start values out of the comparison.
std::pair<system::BitsPerSecond, system::BitsPerSecond> GroupsStrategy::GetBitRateRange() const {
    bool first = true;
    std::pair<system::BitsPerSecond, system::BitsPerSecond> range{system::BitsPerSecond(), system::BitsPerSecond()};
    for (const auto& entry : groupsData_.groupContexts) {
        const auto group = entry.second->groupInput->GetBitRateRange();
        if (first || group.first < range.first) {
            range.first = group.first;
        }
        if (first || group.second > range.second) {
            range.second = group.second;
        }
        first = false;
    }
    return range;
}

void GroupsStrategy::CreateBitRateController(
    const std::shared_ptr<webrtc::IStreamOrigin>& output,
    const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher) const {
    const auto range = GetBitRateRange();
    std::set<uint64_t> thresholds;
    for (const system::BitsPerSecond threshold : bitRateThresholds_) {
        thresholds.insert(threshold.GetValue());
    }
    services_.processedStreamFactory->CreateBitRateController(
        output, nullptr, {range.first.GetValue(), range.second.GetValue()}, thresholds, logger_, dispatcher);
}

// Makes an independent strategy over clones of the inputs. Identifiers, types and options carry
// over, while suspension, bases, last received times and the output timeline start afresh.
std::shared_ptr<webrtc::ISwitchingStreamStrategy> GroupsStrategy::CloneSwitchingStreamStrategy(
    const boost::uuids::uuid& mediaStreamId, const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<logging::Logger>& logger) const {
    auto cloneLogger =
        std::make_shared<logging::Logger>(logger_->GetName(), logger->GetKey(), logger->IgnoresKeyReduction());
    TAVRIN_CHECK(!groupsData_.groupContexts.empty(), "List of streams must not be empty");
    GroupsDataInternal data;
    for (const auto& entry : groupsData_.groupContexts) {
        const GroupContextInternal& group = *entry.second;
        data.groupContexts.emplace(group.groupId, std::make_unique<GroupContextInternal>(
                                                      group.groupId, group.groupType,
                                                      group.groupInput->CloneSwitchingGroupInputStreamStrategy(
                                                          group.groupId, mediaStreamId, dispatcher, cloneLogger)));
    }
    data.sdp = groupsData_.sdp;
    data.outputSsrc = groupsData_.outputSsrc;
    data.streamFailureTimeout = groupsData_.streamFailureTimeout;
    data.isAudioStream = groupsData_.isAudioStream;
    // Lets the clone subscribe to its inputs, which RegisterOnEventsOfStreams refuses for an
    // origin.
    data.isUsedAsOrigin = false;
    auto clone = std::make_shared<GroupsStrategy>(
        std::move(data), services_, groupTimeStampCalculationStrategy_->Clone(), bitRateThresholds_, cloneLogger);
    clone->Initialize(true);
    return clone;
}

}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
