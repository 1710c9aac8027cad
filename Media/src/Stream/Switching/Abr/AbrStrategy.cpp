/*
 * Forwards one of several bit-rate layers of a stream as a single output and changes layers as the
 * target bit rate moves or layers fall silent. Each payload may first trigger a new selection,
 * which only nominates a main and an on-demand layer; mode_ then decides whether the payload goes
 * out. A nominated layer normally takes over with a key frame, and until then the previous layer
 * fills the gap. Bit-rate notifications do not select anything themselves: they leave their value
 * in an atomic that the next payload reads.
 */
#include "Stream/Switching/Abr/AbrStrategy.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Common/Threading/Thread.h"
#include "Media/ProcessedStreamFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "Webrtc/ThreadDispatchedStreamManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>
#include <utility>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace abr {
namespace {

constexpr uint8_t kKeyFrameFragMarker = 4;
constexpr std::chrono::seconds kFailedLayersLogWindow{10};
constexpr std::chrono::seconds kSelectionLogWindow{2};

using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

// The layer of the list that a target bit rate selects: the lowest reaching it, or the one below
// when it is above the target and cannot be asked for less; the highest when none reaches it.
StreamContextInternal* FindCandidate(const std::vector<std::reference_wrapper<StreamContextInternal>>& list,
                                     system::BitsPerSecond target, size_t* index) {
    // An empty list leaves *index as it was, so the caller may use it only when the result is not
    // null.
    if (list.empty()) {
        return nullptr;
    }
    // The binary search needs the list in ascending order of bit rate, which holds because the
    // working lists are filled by walking the sorted contexts.
    const auto found = std::lower_bound(list.begin(), list.end(), target,
                                        [](const StreamContextInternal& context, system::BitsPerSecond value) {
                                            return context.bitRateInBitsPerSecond.GetValue() < value.GetValue();
                                        });
    size_t position = static_cast<size_t>(found - list.begin());
    // With fixed layers of 500, 1000 and 2000 kbps, a target of 1200 finds 2000 and steps back to
    // 1000, 1000 matches and stays, 300 stays at 500 because nothing lies below, and 3000 runs off
    // the end and takes 2000. If the 2000 layer has a variable bit rate, a target of 1200 keeps
    // it, since it can be asked to send less.
    if (found == list.end()) {
        position = list.size() - 1;
    } else if (!found->get().variableBitRate && found->get().bitRateInBitsPerSecond != target && position > 0) {
        --position;
    }
    *index = position;
    return &list[position].get();
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, AbrStrategy::Mode mode) {
    switch (mode) {
        case AbrStrategy::Mode::kMainStream:
            return stream << "MainStream";
        case AbrStrategy::Mode::kMainStreamCorrupted:
            return stream << "MainStreamCorrupted";
        case AbrStrategy::Mode::kOnDemandKeyFrameStream:
            return stream << "OnDemandKeyFrameStream";
        case AbrStrategy::Mode::kInitial:
            return stream << "Initial";
        case AbrStrategy::Mode::kSwitching:
            return stream << "Switching";
    }
    return stream << "Unknown";
}

// The strategy has to live in a shared_ptr because registering for events calls shared_from_this.
// Nothing is subscribed here: payloads arrive only after RegisterOnEventsOfStreams.
std::shared_ptr<AbrStrategy> AbrStrategy::Create(const AbrInputData& inputData, const Services& services,
                                                 const std::shared_ptr<logging::Logger>& logger) {
    auto strategy = std::make_shared<AbrStrategy>(TransformToInternalData(inputData), services, logger);
    strategy->Initialize(false);
    return strategy;
}

bool AbrStrategy::StreamsContextsComparator(const std::unique_ptr<StreamContextInternal>& first,
                                            const std::unique_ptr<StreamContextInternal>& second) {
    return first->bitRateInBitsPerSecond.GetValue() < second->bitRateInBitsPerSecond.GetValue();
}

AbrDataInternal AbrStrategy::TransformToInternalData(const AbrInputData& inputData) {
    // Checked this early because the constructor takes the maximum bit rate from the last context,
    // which must exist.
    TAVRIN_CHECK(!inputData.contexts.empty(), "List of streams must not be empty");
    auto lists = std::make_unique<StreamContextLists>();
    lists->contexts.reserve(inputData.contexts.size());
    for (const auto& input : inputData.contexts) {
        auto context = std::make_unique<StreamContextInternal>();
        context->origin = input->origin;
        context->subscription = input->subscription;
        context->bitRateInBitsPerSecond = input->bitRateInBitsPerSecond;
        context->constantKeyFramePeriod = input->constantKeyFramePeriod;
        context->dynamicLayer = input->dynamicLayer;
        context->variableBitRate = input->variableBitRate;
        lists->contexts.push_back(std::move(context));
    }
    // Much of the class relies on this order: the search in FindCandidate, the range made of front
    // and back, and the use of the last context as the highest layer. Layers with equal bit rates
    // may end up in either order.
    std::sort(lists->contexts.begin(), lists->contexts.end(), StreamsContextsComparator);
    // The working lists hold references to the contexts, which are allocated one by one and so
    // keep their addresses. They can never grow past the number of layers, so with this capacity
    // refilling them for a payload needs no allocation.
    lists->nonFailedContexts.reserve(lists->contexts.size());
    lists->onDemandContexts.reserve(lists->contexts.size());

    pipeline::MediaType common = pipeline::MediaType::kUndefined;
    for (const auto& context : lists->contexts) {
        const pipeline::MediaType current = GetMediaType(context->origin->GetSdp());
        TAVRIN_CHECK(common == pipeline::MediaType::kUndefined || current == common,
                     "All streams must have the same media type, commonMediaType ["
                         << common << "], currentMediaType: [" << current << "]");
        if (common == pipeline::MediaType::kUndefined) {
            common = current;
        }
    }

    AbrDataInternal data;
    data.description = inputData.description;
    data.outputSsrc = inputData.outputSsrc;
    data.clockRate = GetFirstClockRate(inputData.description);
    data.contexts = std::move(lists);
    data.streamFailureTimeout = inputData.streamFailureTimeout
                                    ? std::chrono::microseconds(*inputData.streamFailureTimeout)
                                    : kDefaultStreamFailureTimeout;
    data.bitRateDecreaseThreshold = inputData.bitRateDecreaseThreshold
                                        ? std::chrono::microseconds(*inputData.bitRateDecreaseThreshold)
                                        : kDefaultBitRateDecreaseThreshold;
    data.bitRateIncreaseThreshold = inputData.bitRateIncreaseThreshold
                                        ? std::chrono::microseconds(*inputData.bitRateIncreaseThreshold)
                                        : kDefaultBitRateIncreaseThreshold;
    data.isAudioStream = common == pipeline::MediaType::kAudio;
    data.usedAsOrigin = inputData.isUsedAsOrigin;
    return data;
}

// The parameter is moved into data_, so everything after that reads data_ instead. maximumBitRate_
// is computed from data_, which therefore has to be declared before it in the class, as members
// are initialized in order of declaration.
AbrStrategy::AbrStrategy(AbrDataInternal&& data, const Services& services,
                         const std::shared_ptr<logging::Logger>& logger)
    : BaseSwitchingStreamStrategy(services.eventHandlerFactory, services.payloadFactory, services.rewriter,
                                  services.fecOptions, services.bufferFactory, logger),
      services_(services),
      data_(std::move(data)),
      maximumBitRate_(data_.contexts->contexts.back()->bitRateInBitsPerSecond) {
    std::ostringstream prefix;
    prefix << "AbrStrategy [this=" << static_cast<const void*>(this) << ", outputSsrc=" << data_.outputSsrc
           << ", isUsedAsOrigin=" << (data_.usedAsOrigin ? 1 : 0) << "]";
    logPrefix_ = prefix.str();
}

void AbrStrategy::Initialize(bool wasCloned) {
    TAVRIN_LOG(logger_, Info) << logPrefix_ << ": Initializing with contexts (was cloned: ["
                              << (wasCloned ? "true" : "false") << "]): [" << ToString(data_) << "]";
}

// The comparison is strict: with a timeout of 2 s, a layer silent for exactly 2 s still counts as
// alive. Nothing marks a layer as failed permanently, so its next payload revives it.
bool AbrStrategy::IsFailed(const StreamContextInternal& context, const TimePoint& now) const {
    return now - context.lastPayloadTime > data_.streamFailureTimeout;
}

// Reads the clock anew, so the failed flag in a log line can differ from the decision being logged
// if the timeout ran out in between.
std::string AbrStrategy::ToString(const StreamContextInternal& context) const {
    std::ostringstream text;
    text << "StreamContextInternal[bitRateInBitsPerSecond=" << context.bitRateInBitsPerSecond
         << ", constantKeyFramePeriod=" << (context.constantKeyFramePeriod ? 1 : 0)
         << ", dynamicLayer=" << (context.dynamicLayer ? 1 : 0)
         << ", variableBitRate=" << (context.variableBitRate ? 1 : 0) << "]"
         << ": failed: [" << (IsFailed(context, services_.timeProvider->GetSteadyClockTimePoint()) ? 1 : 0) << "]";
    return text.str();
}

std::string AbrStrategy::ToString(const AbrDataInternal& data) const {
    std::ostringstream text;
    text << "outputSsrc: [" << data.outputSsrc << "], ";
    for (size_t index = 0; index < data.contexts->contexts.size(); ++index) {
        text << "[Context [" << index << "]: [" << ToString(*data.contexts->contexts[index]) << "]], ";
    }
    text << "Options: [streamFailureTimeout: [" << data.streamFailureTimeout.count() << "us], "
         << "bitRateDecreaseThreshold: [" << data.bitRateDecreaseThreshold.count() << "us], "
         << "bitRateIncreaseThreshold: [" << data.bitRateIncreaseThreshold.count() << "us]], "
         << "isAudioStream: [" << (data.isAudioStream ? 1 : 0) << "], usedAsOrigin: [" << (data.usedAsOrigin ? 1 : 0)
         << "]";
    return text.str();
}

// Rebuilds both lists from the sorted contexts, which keeps them in ascending order. An on-demand
// candidate goes into both lists, so it can be chosen for either role.
void AbrStrategy::UpdateNonFailedStreamContextsLists(const TimePoint& now) {
    StreamContextLists& lists = *data_.contexts;
    lists.nonFailedContexts.clear();
    lists.onDemandContexts.clear();
    for (const auto& context : lists.contexts) {
        if (IsFailed(*context, now)) {
            continue;
        }
        if (context->IsOnDemandCandidate()) {
            lists.onDemandContexts.emplace_back(*context);
        }
        lists.nonFailedContexts.emplace_back(*context);
    }
    if (lists.nonFailedContexts.size() < lists.contexts.size()) {
        TAVRIN_LOG_THROTTLED(logger_, Info, kFailedLayersLogWindow)
            << logPrefix_ << ": Have failed ABR layers, layers count: [" << lists.contexts.size()
            << "], active count: [" << lists.nonFailedContexts.size() << "], contexts: [" << ToString(data_) << "], ";
    }
}

StreamContextSelection AbrStrategy::SelectCurrentStreamContexts(system::BitsPerSecond targetBitRate,
                                                                const TimePoint& now,
                                                                const ContextChangedReason& reason) {
    // Remembers the layer whose payloads are being forwarded before the roles are reassigned.
    // While already switching it is left alone: if A is being forwarded, B was nominated, and C
    // replaces B before B's key frame came, the layer that must go on filling the gap is still A,
    // not B.
    switch (mode_) {
        case Mode::kMainStream:
        case Mode::kMainStreamCorrupted:
            previousContext_ = mainContext_;
            break;
        case Mode::kOnDemandKeyFrameStream:
            previousContext_ = onDemandContext_;
            break;
        case Mode::kInitial:
            previousContext_ = nullptr;
            break;
        case Mode::kSwitching:
            break;
    }
    UpdateNonFailedStreamContextsLists(now);
    const StreamContextLists& lists = *data_.contexts;

    StreamContextInternal* main = nullptr;
    size_t index = 0;
    if (StreamContextInternal* candidate = FindCandidate(lists.nonFailedContexts, targetBitRate, &index)) {
        main = candidate;
        // Walks down from the candidate to the nearest static layer and takes it as main; without
        // one the candidate itself stays. The decrement inside the condition lets the unsigned
        // index reach 0 and stop: for index 2 the body sees 2, 1 and 0.
        for (size_t at = index + 1; at-- > 0;) {
            if (lists.nonFailedContexts[at].get().IsStatic()) {
                main = &lists.nonFailedContexts[at].get();
                break;
            }
        }
    }
    const bool mainChanged = main != mainContext_;
    mainContext_ = main;
    // Searched in its own list, so the on-demand layer may be the main layer or a different one.
    // Overwriting index does no harm, because main has been settled by now.
    StreamContextInternal* onDemand = FindCandidate(lists.onDemandContexts, targetBitRate, &index);
    const bool onDemandChanged = onDemand != onDemandContext_;
    onDemandContext_ = onDemand;

    // Published as an atomic because ProcessTmmbn needs to know whether a layer is selected but
    // must not read the context pointers from another thread.
    hasSelectedContext_.store(mainContext_ != nullptr || onDemandContext_ != nullptr);
    const bool changed = mainChanged || onDemandChanged;
    // In kInitial there is no previous layer to fill a gap, so the mode stays, and a key frame of
    // either nominated layer can start the output.
    if (changed && mode_ != Mode::kInitial) {
        SetMode(Mode::kSwitching);
    }
    // On-demand layers are a subset of the non-failed ones, so when main is null the on-demand
    // layer is null too.
    if (mainContext_ == nullptr) {
        TAVRIN_LOG_THROTTLED(logger_, Warn, kSelectionLogWindow)
            << logPrefix_ << ": Not able to select current main context, maybe all contexts failed: ["
            << ToString(data_) << "]";
    }
    // Filled in even when the roles did not change, since the caller still has to pass a new
    // target on to a layer with a variable bit rate.
    StreamContextSelection selection;
    selection.targetBitRate = targetBitRate;
    selection.changed = changed;
    selection.reason = changed ? reason : ContextChangedReason::kNone;
    selection.main = mainContext_;
    selection.onDemand = onDemandContext_;
    selection.previous = previousContext_;
    return selection;
}

// Sets the mode and, for modes in which a nominated layer supplies the output, announces that
// layer's configured bit rate. Switching and a corrupted main stream announce nothing, as the
// layer being forwarded stays the same. The context pointers must be up to date before the call,
// because the announced rate is read from them.
void AbrStrategy::SetMode(const Mode& mode) {
    mode_ = mode;
    const bool notify = mode == Mode::kMainStream || mode == Mode::kOnDemandKeyFrameStream || mode == Mode::kInitial;
    TAVRIN_LOG(logger_, Info) << logPrefix_ << ": Mode changed to [" << mode
                              << "]. Will notify of potential bitrate change [" << (notify ? 1 : 0) << "]";
    if (!notify) {
        return;
    }
    // Each mode prefers its own layer and falls back to the other role when that one is empty;
    // with both empty no event is raised.
    const StreamContextInternal* forwarded = nullptr;
    if (mode == Mode::kOnDemandKeyFrameStream) {
        forwarded = onDemandContext_ != nullptr ? onDemandContext_ : mainContext_;
    } else {
        forwarded = mainContext_ != nullptr ? mainContext_ : onDemandContext_;
    }
    if (forwarded != nullptr) {
        bitRateChangedEvent_->Trigger(forwarded->bitRateInBitsPerSecond);
    }
}

// Names the layer that stands for the output right now. While switching that is the previous
// layer, since its payloads are still the ones going out; before the first key frame it is the
// on-demand layer if there is one. In the remaining cases it is the main layer, with the on-demand
// layer as fallback. The result is empty when neither role is filled.
boost::optional<StreamContextInternal&> AbrStrategy::TryGetCurrentContext() const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    StreamContextInternal* current = mainContext_ != nullptr ? mainContext_ : onDemandContext_;
    if (current == nullptr) {
        return boost::none;
    }
    if ((mode_ == Mode::kOnDemandKeyFrameStream || mode_ == Mode::kInitial) && onDemandContext_ != nullptr) {
        current = onDemandContext_;
    } else if (mode_ == Mode::kSwitching && previousContext_ != nullptr) {
        current = previousContext_;
    }
    return *current;
}

void AbrStrategy::LogSelectedStreamContextChange(const StreamContextInternal& context,
                                                 system::BitsPerSecond targetBitRate, const ContextType& type,
                                                 const ContextChangedReason& reason) const {
    TAVRIN_LOG(logger_, Info) << logPrefix_ << ": Changed context for [" << type << "] to [" << ToString(context)
                              << "], for target BR: [" << targetBitRate << "bps], because of [" << reason << "]";
}

// Any audio payload can start a layer, so audio switches at once. For video the marker is tested
// as a bit: 6 & 4 is 4 and passes, 3 & 4 is 0 and does not. A RED packet is refused even with the
// bit set.
bool AbrStrategy::IsKeyFrameStart(const pipeline::Payload& payload) const {
    return data_.isAudioStream || ((payload.GetFragMarker() & kKeyFrameFragMarker) != 0 && !IsRedPacket(payload));
}

// Processes a video payload and, if it starts a key frame, runs the payloads that directly follow
// it once more. This serves reordered input: if 101 and 102 come before 100 while a key frame is
// awaited, they are not forwarded at first, then 100 switches the layer and 101 and 102 follow it
// out in order.
void AbrStrategy::ProcessVideoPayload(StreamContextInternal* context,
                                      const std::shared_ptr<pipeline::Payload>& payload) {
    if (!context->firstPayloadLogged) {
        TAVRIN_LOG(logger_, Debug) << "On thread ["
                                   << threading::Thread::GetThreadNameWithId(std::this_thread::get_id())
                                   << "], passing the following Payload through [" << logPrefix_ << "] for ["
                                   << ToString(*context) << "]: " << *payload;
    }
    const uint64_t sequenceNumber = payload->GetSequenceNumber();
    // Stored before processing, in a ring indexed by sequence number, where a newer payload
    // replaces the one a full ring length older.
    context->recentPayloads[sequenceNumber % StreamContextInternal::kRecentPayloadCount] = payload;
    context->firstPayloadLogged = true;
    ProcessPayload(context, payload);
    if (!IsKeyFrameStart(*payload)) {
        return;
    }
    for (uint64_t next = sequenceNumber + 1;; ++next) {
        // Held by value: processing may replace the slot.
        const std::shared_ptr<pipeline::Payload> kept =
            context->recentPayloads[next % StreamContextInternal::kRecentPayloadCount];
        // A slot may be empty or hold a payload from an earlier round, so the number has to match
        // exactly. The run ends at the first gap, at the latest when next comes round to the slot
        // of the key frame itself. With input in order it ends at once.
        if (kept == nullptr || kept->GetSequenceNumber() != next) {
            break;
        }
        ProcessPayload(context, kept);
    }
}

// The order of steps matters. A new selection comes first, so that the payload is judged by the
// new roles; the mode then decides about forwarding; bit-rate and key frame requests follow; and
// the payload is emitted last.
void AbrStrategy::ProcessPayload(StreamContextInternal* context, const std::shared_ptr<pipeline::Payload>& payload) {
    StreamContextLists& lists = *data_.contexts;
    const TimePoint now = services_.timeProvider->GetSteadyClockTimePoint();
    // The first payload of any layer starts the failure timeout for all of them, so a layer that
    // has not sent yet gets the full timeout before it counts as failed.
    if (!lists.firstPayloadReceived.exchange(true)) {
        for (const auto& layer : lists.contexts) {
            layer->lastPayloadTime = now;
        }
    }
    // Set before the failure checks, so the layer that delivered this payload counts as alive in
    // them, and a main layer can only be found failed through the payload of another layer.
    context->lastPayloadTime = now;
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);

    boost::optional<StreamContextSelection> selection;
    if (mainContext_ != nullptr && IsFailed(*mainContext_, now)) {
        TAVRIN_LOG_THROTTLED(logger_, Info, kSelectionLogWindow)
            << "Current stream context failed: [" << ToString(*mainContext_) << "]";
        // A failure or a recovery selects again for the last applied bit rate and leaves
        // lastSelectionTime_ alone, so neither delays a pending change of target.
        selection = SelectCurrentStreamContexts(lastSelectionBitRate_, now, ContextChangedReason::kStreamFailed);
    } else if (mode_ != Mode::kInitial && lists.nonFailedContexts.size() < lists.contexts.size()) {
        // Runs only while the last lists lacked a layer. The count has to be read before the
        // update, which clears and refills the list.
        const size_t before = lists.nonFailedContexts.size();
        UpdateNonFailedStreamContextsLists(now);
        if (lists.nonFailedContexts.size() != before) {
            selection = SelectCurrentStreamContexts(lastSelectionBitRate_, now,
                                                    ContextChangedReason::kPreviouslyFailedStreamRecovered);
        }
    }
    if (!selection) {
        // Zero means that no limit is known, and the highest layer's bit rate is used instead.
        // Relaxed order is enough because no other data are read on the strength of this value.
        const uint64_t tmmbn = tmmbnBitRate_.load(std::memory_order_relaxed);
        const system::BitsPerSecond target = tmmbn != 0 ? system::BitsPerSecond(tmmbn) : maximumBitRate_;
        const std::chrono::microseconds threshold = lastSelectionBitRate_.GetValue() > target.GetValue()
                                                        ? data_.bitRateDecreaseThreshold
                                                        : data_.bitRateIncreaseThreshold;
        // The wait runs from the last change of target, not from the arrival of the new one, and
        // differs by direction. With a decrease threshold of 1 s and the last change at 10 s, a
        // lower target arriving at 10.4 s is applied by the first payload from 11 s on. A target
        // that returns to the old value before then has no effect.
        if (target != lastSelectionBitRate_ && now - lastSelectionTime_ >= threshold) {
            selection = SelectCurrentStreamContexts(target, now, ContextChangedReason::kTargetBitRateChanged);
            lastSelectionBitRate_ = target;
            lastSelectionTime_ = now;
        }
    }

    // Each role the layer plays decides by the mode; the first that forwards ends the dispatch.
    boost::optional<PayloadProcessingResult> result;
    // GeneratePayloadProcessingResult records the layer and RTP time stamp as forwarded, so in the
    // branches below it must be called only for a payload that will go out, and once at most.
    const bool keyFrameStart = IsKeyFrameStart(*payload);
    if (context == mainContext_) {
        if (mode_ == Mode::kMainStream) {
            result = GeneratePayloadProcessingResult(context, payload);
        } else if (mode_ == Mode::kMainStreamCorrupted) {
            // A corrupted main stream keeps flowing without waiting; its next key frame merely
            // restores the normal mode. From the other modes the main layer can take over only
            // with a key frame.
            if (keyFrameStart) {
                SetMode(Mode::kMainStream);
            }
            result = GeneratePayloadProcessingResult(context, payload);
        } else if (keyFrameStart) {
            SetMode(Mode::kMainStream);
            result = GeneratePayloadProcessingResult(context, payload);
        }
    }
    // A layer holding both roles gets here only if its main role did not forward the payload. An
    // on-demand key frame can step in for a corrupted main stream or start the output, and that
    // layer then runs until the main layer has a key frame.
    if (!result && context == onDemandContext_) {
        if (mode_ == Mode::kOnDemandKeyFrameStream) {
            result = GeneratePayloadProcessingResult(context, payload);
        } else if ((mode_ == Mode::kMainStreamCorrupted || mode_ == Mode::kInitial) && keyFrameStart) {
            SetMode(Mode::kOnDemandKeyFrameStream);
            result = GeneratePayloadProcessingResult(context, payload);
        }
    }
    // Keeps the output going until the new main layer has a key frame. If the main layer was being
    // forwarded and only the on-demand role changed, previous and main are the same layer, so its
    // payloads go on without a break.
    if (!result && context == previousContext_ && mode_ == Mode::kSwitching) {
        result = GeneratePayloadProcessingResult(context, payload);
    }

    if (selection) {
        if (selection->main != nullptr) {
            if (selection->changed) {
                LogSelectedStreamContextChange(*selection->main, selection->targetBitRate, ContextType::kMain,
                                               selection->reason);
            }
            // Sent with every selection, changed or not: a variable layer that keeps its role for
            // a target going from 1500 to 1200 kbps still has to hear of the 1200.
            if (selection->main->variableBitRate) {
                PublishTmmbr(selection->main->subscription, selection->targetBitRate);
            }
        }
        if (selection->onDemand != nullptr) {
            if (selection->changed) {
                LogSelectedStreamContextChange(*selection->onDemand, selection->targetBitRate, ContextType::kOnDemand,
                                               selection->reason);
            }
            if (selection->onDemand->variableBitRate) {
                PublishTmmbr(selection->onDemand->subscription, selection->targetBitRate);
            }
            // A layer with a constant key frame period delivers key frames without being asked.
            // The changed flag covers both roles, so a new main layer alone also leads to this
            // request.
            if (selection->changed && !selection->onDemand->constantKeyFramePeriod) {
                RequestKeyFrameFrom(*selection->onDemand);
            }
        }
    }
    if (result) {
        Forward(payload, std::move(*result));
    }
}

boost::optional<PayloadProcessingResult> AbrStrategy::GeneratePayloadProcessingResult(
    StreamContextInternal* context, const std::shared_ptr<pipeline::Payload>& payload) {
    // The old layer's last RTP time stamp has to be saved here, before it is overwritten below.
    // All packets that carry this stamp get the flag, so a whole frame is shifted together: if the
    // old layer ended at 90000, the new layer's packets at 90000 are flagged and those at 93000
    // are not.
    if (context != lastForwardedContext_) {
        rtpTimeStampBeforeSwitch_ = lastForwardedRtpTimeStamp_;
        lastForwardedContext_ = context;
    }
    GeneratedSequenceNumbers numbers =
        GenerateSequenceNumbers(data_.isAudioStream, payload, &context->firstFragmentSequenceNumber,
                                &context->firstFragmentOriginSequenceNumber);
    lastForwardedRtpTimeStamp_ = payload->GetRtpTimeStamp();
    PayloadProcessingResult result;
    result.sequenceNumber = numbers.sequenceNumber;
    result.originSequenceNumberInfo = std::move(numbers.originSequenceNumberInfo);
    result.sameRtpTimeStampAsPreviousLayer = payload->GetRtpTimeStamp() == rtpTimeStampBeforeSwitch_;
    return result;
}

void AbrStrategy::Forward(const std::shared_ptr<pipeline::Payload>& payload, PayloadProcessingResult&& result) {
    pipeline::PayloadBuilder builder;
    UpdateSequenceNumbers(payload, result.sequenceNumber, std::move(result.originSequenceNumberInfo), &builder);
    // All layers leave under the one output SSRC, so a change of layer does not look like a new
    // stream.
    builder.WithPayloadIdentifier(pipeline::PayloadIdentifier(data_.outputSsrc));
    if (result.sameRtpTimeStampAsPreviousLayer) {
        // Two clock ticks later, so that the new layer's first frame does not repeat the old one's.
        // Time stamps that are not set stay so.
        const std::chrono::microseconds shift(std::lround(2000000.0 / static_cast<double>(data_.clockRate)));
        // At a clock rate of 90000 two ticks are 22.2 and round to 22 microseconds; at 48000 they
        // are 41.7 and round to 42. The RTP time stamp counts in ticks, so it takes the 2
        // directly.
        const auto shifted = [&shift](const pipeline::Payload::TimeStamp& timeStamp) {
            return timeStamp == pipeline::Payload::kTimeStampNotSet ? timeStamp : timeStamp + shift;
        };
        builder.WithTimeStamp(shifted(payload->GetTimeStamp()))
            .WithLocalTimeStamp(shifted(payload->GetLocalTimeStamp()))
            .WithSegmentStartTimeStamp(shifted(payload->GetSegmentStartTimeStamp()))
            .WithRtpTimeStamp(payload->GetRtpTimeStamp() + 2);
    }
    rtpMessageEvent_->Trigger(builder.BuildPayloadWithMoving());
}

void AbrStrategy::RequestKeyFrameFrom(const StreamContextInternal& context) const {
    protocol::rtcp::KeyFrameRequest request;
    // The request goes to the sender of the layer, so it names that layer's SSRC and not the
    // output's.
    request.MediaSsrc = GetSsrc(context.subscription->GetSdp());
    context.subscription->PublishKeyFrameRequest(request);
}

// Marks the main stream as corrupted, which lets a key frame of the on-demand layer take over, and
// asks that layer for one unless it sends them periodically. Payloads of the main layer continue
// to be forwarded meanwhile. In other modes the mode stays as it is.
void AbrStrategy::RequestKeyFrame() {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (mode_ == Mode::kMainStream) {
        SetMode(Mode::kMainStreamCorrupted);
    }
    if (onDemandContext_ != nullptr && !onDemandContext_->constantKeyFramePeriod) {
        RequestKeyFrameFrom(*onDemandContext_);
    }
}

void AbrStrategy::ProcessTmmbn(
    const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
    const uint64_t bitRate = notification.BitRateBitsPerSecond;
    // exchange returns the value it replaces, so notifications arriving at once on several threads
    // each compare with the one just before them.
    const uint64_t old = tmmbnBitRate_.exchange(bitRate, std::memory_order_relaxed);
    // If zero was stored, no new value is lower, so the first notification does not count as a
    // decrease. Once the flag is cleared, nothing here sets it again.
    if (bitRate < maximumBitRate_.GetValue() && bitRate < old) {
        bitRateNeverDecreased_.store(false);
    }
    // The layers are confined to the payload thread; a TMMBN may come from any thread.
    if (data_.usedAsOrigin || !hasSelectedContext_.load()) {
        return;
    }
    protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification republished;
    republished.MediaSsrc = data_.outputSsrc;
    republished.BitRateBitsPerSecond = bitRate;
    // With a maximum of 2000 kbps, notifications of 1000 and then 1500 after zero are a mere
    // ramp-up and give None. If 1200 follows, it is a decrease and gives DownloadLimited, as do
    // later values below 2000; at 2000 the reason is None again.
    republished.Reason =
        bitRate < maximumBitRate_.GetValue() && !bitRateNeverDecreased_.load()
            ? protocol::rtcp::parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason::DownloadLimited
            : protocol::rtcp::parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason::None;
    republished.Overhead = notification.Overhead;
    republished.BitRateSource = notification.BitRateSource;
    tmmbnEvent_->Trigger(republished);
}

void AbrStrategy::PublishTmmbr(const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
                               system::BitsPerSecond bitRate) const {
    protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest request;
    request.MediaSsrc = GetSsrc(subscription->GetSdp());
    request.BitRateBitsPerSecond = bitRate.GetValue();
    subscription->PublishTemporaryMaximumMediaStreamBitRate(request);
}

// Reissues a layer's report under the output SSRC, keeping its sender info and report blocks.
void AbrStrategy::ProcessSenderReport(const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report) {
    protocol::rtcp::parsing::RtcpSenderReportPacketBuilder builder;
    builder.WithSenderSsrc(protocol::rtcp::parsing::RtcpSenderSsrc{data_.outputSsrc})
        .WithSenderInfo(report->GetSenderInfo());
    for (const auto& block : report->GetReportBlocks()) {
        builder.AddReportBlock(block);
    }
    senderReportEvent_->Trigger(builder.Build());
}

void AbrStrategy::RegisterOnEventsOfStreams() {
    if (data_.usedAsOrigin) {
        return;
    }
    // Dropping the earlier registrations first means that a repeated call replaces the handlers
    // instead of delivering payloads twice.
    disposables_.Dispose();
    const std::weak_ptr<AbrStrategy> weak = shared_from_this();
    const auto& contexts = data_.contexts->contexts;
    // Only the highest layer's sender reports are used, so the output carries one series of
    // reports and not one for each layer.
    disposables_.AddDisposable(contexts.back()->subscription->RegisterSenderReportHandler(WhileAlive(
        weak, [](AbrStrategy& self, const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report) {
            self.ProcessSenderReport(report);
        })));
    for (const auto& layer : contexts) {
        // The handler below captures this raw pointer. It stays valid because the strategy owns
        // the contexts and the handler works on a living strategy.
        StreamContextInternal* context = layer.get();
        FollowStateAndMuteStateOf(*context->subscription, weak, &disposables_);
        const bool audio = data_.isAudioStream;
        disposables_.AddDisposable(context->subscription->RegisterRtpMessageHandler(
            WhileAlive(weak,
                       [context, audio](AbrStrategy& self, const std::shared_ptr<pipeline::Payload>& payload) {
                           // Audio skips the ring of recent payloads: with any audio payload able
                           // to start a layer, there is nothing to hold back for a key frame.
                           if (audio) {
                               self.ProcessPayload(context, payload);
                           } else {
                               self.ProcessVideoPayload(context, payload);
                           }
                       }),
            "Adaptive BitRate Stream"));
    }
}

// Builds a strategy with the same settings whose layers deliver through the given dispatcher.
// Mode, selection, failure times and the last notified bit rate are not copied, so the clone
// begins from its own initial state.
std::shared_ptr<webrtc::ISwitchingStreamStrategy> AbrStrategy::CloneSwitchingStreamStrategy(
    const boost::uuids::uuid& /*mediaStreamId*/, const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<logging::Logger>& logger) const {
    auto cloneLogger =
        std::make_shared<logging::Logger>(logger_->GetName(), logger->GetKey(), logger->IgnoresKeyReduction());
    const auto& contexts = data_.contexts->contexts;
    TAVRIN_CHECK(!contexts.empty(), "List of streams must not be empty");
    auto lists = std::make_unique<StreamContextLists>();
    // The layers are copied in their sorted order, so the clone needs no sort of its own.
    for (const auto& layer : contexts) {
        auto context = std::make_unique<StreamContextInternal>();
        context->origin = services_.threadDispatchedStreamManager->GetOrCreateThreadDispatchedStreamOrigin(
            layer->origin, dispatcher, cloneLogger);
        context->subscription = services_.threadDispatchedStreamManager->GetOrCreateThreadDispatchedStreamSubscription(
            layer->subscription, dispatcher, cloneLogger);
        context->bitRateInBitsPerSecond = layer->bitRateInBitsPerSecond;
        context->constantKeyFramePeriod = layer->constantKeyFramePeriod;
        context->dynamicLayer = layer->dynamicLayer;
        context->variableBitRate = layer->variableBitRate;
        lists->contexts.push_back(std::move(context));
    }
    lists->nonFailedContexts.reserve(lists->contexts.size());
    lists->onDemandContexts.reserve(lists->contexts.size());
    AbrDataInternal data;
    data.description = data_.description;
    data.outputSsrc = data_.outputSsrc;
    data.clockRate = data_.clockRate;
    data.contexts = std::move(lists);
    data.streamFailureTimeout = data_.streamFailureTimeout;
    data.bitRateDecreaseThreshold = data_.bitRateDecreaseThreshold;
    data.bitRateIncreaseThreshold = data_.bitRateIncreaseThreshold;
    data.isAudioStream = data_.isAudioStream;
    // Cleared even if the source is used as an origin, because otherwise the clone would neither
    // register for the layers' payloads nor republish bit-rate notifications.
    data.usedAsOrigin = false;
    auto clone = std::make_shared<AbrStrategy>(std::move(data), services_, cloneLogger);
    clone->Initialize(true);
    return clone;
}

void AbrStrategy::CreateBitRateController(
    const std::shared_ptr<webrtc::IStreamOrigin>& output,
    const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher) const {
    const auto range = GetBitRateRange();
    std::set<uint64_t> thresholds;
    for (const system::BitsPerSecond threshold : GetBitRateThresholdsOfStaticLayers()) {
        thresholds.insert(threshold.GetValue());
    }
    services_.processedStreamFactory->CreateBitRateController(
        output, nullptr, {range.first.GetValue(), range.second.GetValue()}, thresholds, logger_, dispatcher);
}

// Leaves out dynamic layers. Being a set, the result has one entry for static layers of equal bit
// rate.
std::set<system::BitsPerSecond> AbrStrategy::GetBitRateThresholdsOfStaticLayers() const {
    std::set<system::BitsPerSecond> thresholds;
    for (const auto& context : data_.contexts->contexts) {
        if (!context->dynamicLayer) {
            thresholds.insert(context->bitRateInBitsPerSecond);
        }
    }
    return thresholds;
}

// Front and back are the lowest and highest layer thanks to the sort, and with a single layer both
// ends are equal.
std::pair<system::BitsPerSecond, system::BitsPerSecond> AbrStrategy::GetBitRateRange() const {
    const auto& contexts = data_.contexts->contexts;
    return {contexts.front()->bitRateInBitsPerSecond, contexts.back()->bitRateInBitsPerSecond};
}

// The handlers are still registered while the subscriptions close and are removed afterwards.
void AbrStrategy::CloseInternal() {
    for (const auto& context : data_.contexts->contexts) {
        context->subscription->Close();
    }
    disposables_.Dispose();
}

webrtc::StreamMuteState AbrStrategy::GetMuteStateInternal() const {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    const boost::optional<StreamContextInternal&> current = TryGetCurrentContext();
    // Without a selected layer the output is reported as unmuted.
    return current ? current->subscription->GetMuteState() : webrtc::StreamMuteState::kUnmuted;
}

}  // namespace abr
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
