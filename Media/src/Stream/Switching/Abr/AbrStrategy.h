#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Stream/Switching/Abr/AbrDataInternal.h"
#include "Stream/Switching/Abr/AbrInputData.h"
#include "Stream/Switching/Abr/ContextChangedReason.h"
#include "Stream/Switching/Abr/ContextType.h"
#include "Stream/Switching/BaseSwitchingStreamStrategy.h"

#include <boost/optional.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>

namespace tavrin {
namespace webrtc {
class ThreadDispatchedStreamManager;
}  // namespace webrtc
namespace media {
namespace stream {
namespace switching {
namespace abr {

// What one forwarded payload leaves with.
struct PayloadProcessingResult {
    uint64_t sequenceNumber = 0;
    boost::optional<OriginSequenceNumberInfo> originSequenceNumberInfo;
    // Its RTP time stamp repeats the last one forwarded from the layer served before the change.
    bool sameRtpTimeStampAsPreviousLayer = false;
};

// The outcome of one selection of the main and on-demand layers.
struct StreamContextSelection {
    system::BitsPerSecond targetBitRate;
    bool changed = false;
    ContextChangedReason reason = ContextChangedReason::kNone;
    StreamContextInternal* main = nullptr;
    StreamContextInternal* onDemand = nullptr;
    StreamContextInternal* previous = nullptr;
};

// Forwards one layer of a multi-bit-rate stream at a time: the main layer (static where it can be)
// chosen by the subscriber's TMMBN bit rate, or an on-demand layer that makes key frames on request
// while the main one has none yet. Silent layers count as failed; every change of layer waits for a
// key-frame start, and the output keeps one numbering. The strategy made for a switching stream
// origin only answers queries; each subscription's clone subscribes to the layers and forwards, its
// whole payload path on the clone's dispatcher.
class AbrStrategy final : public BaseSwitchingStreamStrategy, public std::enable_shared_from_this<AbrStrategy> {
public:
    enum class Mode : uint8_t {
        kMainStream = 0,
        kMainStreamCorrupted = 1,
        kOnDemandKeyFrameStream = 2,
        kInitial = 3,
        kSwitching = 4,
    };

    // The services every strategy of one conversion shares; handed on to clones.
    struct Services : CommonServices {
        std::shared_ptr<webrtc::ThreadDispatchedStreamManager> threadDispatchedStreamManager;
    };

    static constexpr std::chrono::microseconds kDefaultStreamFailureTimeout{1000000};
    static constexpr std::chrono::microseconds kDefaultBitRateDecreaseThreshold{1000000};
    static constexpr std::chrono::microseconds kDefaultBitRateIncreaseThreshold{250000};

    // The strategy over the input data, initialised.
    static std::shared_ptr<AbrStrategy> Create(const AbrInputData& inputData, const Services& services,
                                               const std::shared_ptr<logging::Logger>& logger);
    // Layers sorted by bit rate and checked for one media type; throws for no layer or mixed types.
    static AbrDataInternal TransformToInternalData(const AbrInputData& inputData);
    static bool StreamsContextsComparator(const std::unique_ptr<StreamContextInternal>& first,
                                          const std::unique_ptr<StreamContextInternal>& second);

    AbrStrategy(AbrDataInternal&& data, const Services& services, const std::shared_ptr<logging::Logger>& logger);
    ~AbrStrategy() override = default;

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
    std::shared_ptr<protocol::sdp::Sdp> GetSdp() const override { return data_.description; }
    std::pair<system::BitsPerSecond, system::BitsPerSecond> GetBitRateRange() const override;

    // The distinct bit rates of the layers that are not dynamic.
    std::set<system::BitsPerSecond> GetBitRateThresholdsOfStaticLayers() const;

    std::string ToString(const AbrDataInternal& data) const;
    std::string ToString(const StreamContextInternal& context) const;

    // The payload path of one layer's payload, on the strategy's thread.
    void ProcessPayload(StreamContextInternal* context, const std::shared_ptr<pipeline::Payload>& payload);
    // The video listener of one layer: keeps the payload, processes it and, at a key-frame start,
    // offers the layer's later payloads kept before it again.
    void ProcessVideoPayload(StreamContextInternal* context, const std::shared_ptr<pipeline::Payload>& payload);

    StreamContextSelection SelectCurrentStreamContexts(system::BitsPerSecond targetBitRate,
                                                       const environment::ITimeProvider::SteadyClockTimePoint& now,
                                                       const ContextChangedReason& reason);
    void UpdateNonFailedStreamContextsLists(const environment::ITimeProvider::SteadyClockTimePoint& now);
    boost::optional<StreamContextInternal&> TryGetCurrentContext() const;

    Mode GetMode() const { return mode_; }

protected:
    void CloseInternal() override;
    webrtc::StreamMuteState GetMuteStateInternal() const override;
    void RegisterOnEventsOfStreams() override;

private:
    bool IsFailed(const StreamContextInternal& context,
                  const environment::ITimeProvider::SteadyClockTimePoint& now) const;
    bool IsKeyFrameStart(const pipeline::Payload& payload) const;
    void SetMode(const Mode& mode);
    void LogSelectedStreamContextChange(const StreamContextInternal& context, system::BitsPerSecond targetBitRate,
                                        const ContextType& type, const ContextChangedReason& reason) const;
    boost::optional<PayloadProcessingResult> GeneratePayloadProcessingResult(
        StreamContextInternal* context, const std::shared_ptr<pipeline::Payload>& payload);
    void Forward(const std::shared_ptr<pipeline::Payload>& payload, PayloadProcessingResult&& result);
    void RequestKeyFrameFrom(const StreamContextInternal& context) const;
    void PublishTmmbr(const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
                      system::BitsPerSecond bitRate) const;
    void ProcessSenderReport(const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report);

    const Services services_;
    disposable::DisposableList disposables_;
    mutable threading::ThreadAsserter threadAsserter_;
    AbrDataInternal data_;
    std::string logPrefix_;
    system::BitsPerSecond maximumBitRate_;
    std::atomic<uint64_t> tmmbnBitRate_{0};
    std::atomic<bool> bitRateNeverDecreased_{true};
    // Whether a main or on-demand layer is selected, for ProcessTmmbn on other threads.
    std::atomic<bool> hasSelectedContext_{false};
    system::BitsPerSecond lastSelectionBitRate_;
    environment::ITimeProvider::SteadyClockTimePoint lastSelectionTime_{};
    Mode mode_ = Mode::kInitial;
    StreamContextInternal* mainContext_ = nullptr;
    StreamContextInternal* onDemandContext_ = nullptr;
    StreamContextInternal* previousContext_ = nullptr;
    StreamContextInternal* lastForwardedContext_ = nullptr;
    uint64_t lastForwardedRtpTimeStamp_ = 0;
    uint64_t rtpTimeStampBeforeSwitch_ = 0;
};

std::ostream& operator<<(std::ostream& stream, AbrStrategy::Mode mode);

}  // namespace abr
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
