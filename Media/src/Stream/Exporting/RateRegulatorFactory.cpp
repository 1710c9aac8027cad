#include "Media/Stream/Exporting/RateRegulatorFactory.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Observable/EmptyObservable.h"
#include "Common/Observable/ObservableFactory.h"
#include "Media/PayloadPipelineParameters.h"
#include "Media/PayloadPipelineParametersFactory.h"
#include "Media/ProcessedStreamFactory.h"
#include "PayloadIdentifierFilter.h"
#include "Pipeline/GenericFilter.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilter.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilder.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"
#include "PlaybackTimeOffsetFilter.h"
#include "ProcessedStreamThrow.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "RateLimitingBufferWorker.h"
#include "Stream/Exporting/RateRegulator.h"
#include "Stream/Exporting/RateRegulatorBufferSizeManager.h"
#include "Stream/Exporting/StageHelper.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamFactory.h"
#include "Webrtc/StreamHelper.h"

#include <atomic>
#include <limits>
#include <optional>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace {

constexpr char kRateRegulatorThreadTag[] = "RateLimiter";
using RateRegulatorTimePoint = std::chrono::time_point<std::chrono::steady_clock, std::chrono::microseconds>;
using RateRegulatorFirstPayloadSubject = observable::ISubject<std::optional<RateRegulatorTimePoint>, std::exception>;
using RateRegulatorOffsetSubject = observable::ISubject<std::chrono::microseconds, std::exception>;

// The first payload's time stamp, written on the pacing thread and emptied from the caller's thread.
class RateRegulatorFirstPayloadTime {
public:
    static constexpr int64_t kEmpty = std::numeric_limits<int64_t>::min();

    void Clear() { value_.store(kEmpty); }
    // True when it was empty and now holds the time stamp.
    bool TrySet(int64_t timeStamp) {
        int64_t expected = kEmpty;
        return value_.compare_exchange_strong(expected, timeStamp);
    }

private:
    std::atomic<int64_t> value_{kEmpty};
};

std::ostream& PrintRateRegulatorTimePoint(std::ostream& stream, int64_t microseconds) {
    return stream << "@" << microseconds << "us";
}

}  // namespace

std::shared_ptr<IRateRegulator> RateRegulatorFactory::Create(const protocol::rtp::StreamIdentifier& input,
                                                             const IRateRegulator::Options& options) const {
    std::shared_ptr<webrtc::IStreamOrigin> inputOrigin;
    if (!streamManager_->TryGetStream(input, &inputOrigin)) {
        TAVRIN_THROW_PROCESSED_STREAM("Couldn't get RateRegulator input stream ID [" << input << "]");
    }
    const auto subscription = streamManager_->SubscribeToStream(inputOrigin);
    const auto outputSsrc = ssrcGenerator_->Generate();
    const auto outputSdp =
        StageHelper::CopyDescriptionWithSsrc(*sdpBuilderFactory_, *sdpAdjuster_, subscription->GetSdp(), outputSsrc);
    const auto origin = processedStreamFactory_->GetStreamFactory()->CreateStreamOrigin(outputSdp);
    // Read after the description's check, which names a stream of other than one section.
    const auto inputSsrc = webrtc::StreamHelper::GetSsrc(subscription);

    const auto firstPayloadSubject =
        observableFactory_->CreateBehaviorSubject<std::optional<RateRegulatorTimePoint>, std::exception>();
    const auto offsetSubject = observableFactory_->CreateBehaviorSubject<std::chrono::microseconds, std::exception>();
    const auto timeProvider = timeProvider_;
    const auto logger = logger_;
    subscription->AddDisposable(
        firstPayloadSubject->Subscribe(observable::Subscriber<std::optional<RateRegulatorTimePoint>, std::exception>(
            [timeProvider, logger, offsetSubject, outputSsrc](const std::optional<RateRegulatorTimePoint>& first) {
                if (!first) {
                    offsetSubject->OnNext(std::chrono::microseconds(0));
                    return;
                }
                const auto offset = timeProvider->GetSteadyClockTimePoint() - *first;
                std::ostringstream line;
                line << "[" << outputSsrc << "] timestamp of first payload is [";
                PrintRateRegulatorTimePoint(line, first->time_since_epoch().count())
                    << "]. Offset is [" << offset.count() << "us"
                    << "]";
                TAVRIN_LOG(logger, Info) << line.str();
                offsetSubject->OnNext(offset);
            })));
    subscription->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(firstPayloadSubject));
    subscription->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(offsetSubject));

    const auto builder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    builder->AddFilter(
        PayloadIdentifierFilter::CreatePayloadIdentifierFilter({pipeline::PayloadIdentifier(inputSsrc)}, logger_));
    if (options.enableReordering) {
        builder->AddFilter(processedStreamFactory_->CreateOrderingFilter(
            payloadPipelineParametersFactory_->CreateFromSubscription(subscription)->orderingBufferDurationSubject,
            false));
    }
    builder->AddFilter(processedStreamFactory_->CreateSsrcChangingFilter(pipeline::PayloadIdentifier(outputSsrc)));

    std::shared_ptr<IRateRegulator::DurationObservable> queuedMediaTime;
    RateRegulator::PlaybackStateHandler handler = [](RateRegulatorPlaybackState) {};
    const auto firstPayloadTime = std::make_shared<RateRegulatorFirstPayloadTime>();
    const auto reportFlag = std::make_shared<std::atomic<bool>>(true);
    if (options.playoutTiming == RateRegulatorPlayoutTiming::kTimestamp) {
        const auto worker =
            std::make_shared<RateLimitingBufferWorker>(timeProvider_, logger_, options.performPeriodicRebasing);
        // Anchor on the first payload ever seen, so that none waits against time bases of 0.
        worker->RebaseOnNextPayload();
        const auto sizeManager = std::make_shared<RateRegulatorBufferSizeManager>(
            observableFactory_->CreateBehaviorSubject<std::chrono::microseconds, std::exception>());
        queuedMediaTime = sizeManager->GetSubject();
        const auto rateLimiter = producerConsumerThreadFilterBuilderFactory_->CreateBuilder()
                                     .SetBufferWorker(worker)
                                     .SetQueueSizeManager(sizeManager)
                                     .SetMaxMessagesToConsumeAtOnce(1)
                                     .SetDroppedPacketLogLevel(logging::LogLevel::Warn)
                                     .AddTag(kRateRegulatorThreadTag)
                                     .BuildFilter();
        builder->AddFilter(rateLimiter);
        const std::weak_ptr<pipeline::threading::ProducerConsumerThreadFilter> weakRateLimiter = rateLimiter;
        handler = [weakRateLimiter, worker, firstPayloadTime, firstPayloadSubject, reportFlag, outputSsrc,
                   logger](RateRegulatorPlaybackState state) {
            const auto limiter = weakRateLimiter.lock();
            switch (state) {
                case RateRegulatorPlaybackState::kPlaying:
                    TAVRIN_LOG(logger, Info) << "[" << outputSsrc << "] rate regulator is starting to play";
                    firstPayloadTime->Clear();
                    firstPayloadSubject->OnNext(std::nullopt);
                    reportFlag->store(true);
                    worker->RebaseOnNextPayload();
                    if (limiter) {
                        limiter->Resume();
                    }
                    break;
                case RateRegulatorPlaybackState::kStopped:
                    TAVRIN_LOG(logger, Info) << "[" << outputSsrc << "] rate regulator is stopping";
                    if (limiter) {
                        limiter->Pause();
                    }
                    break;
                case RateRegulatorPlaybackState::kReset:
                    TAVRIN_LOG(logger, Info) << "[" << outputSsrc << "] rate regulator is resetting";
                    if (limiter) {
                        limiter->Pause();
                        limiter->Reset();
                    }
                    firstPayloadTime->Clear();
                    firstPayloadSubject->OnNext(std::nullopt);
                    break;
            }
        };
    } else {
        queuedMediaTime = std::make_shared<observable::EmptyObservable<std::chrono::microseconds, std::exception>>(
            processedStreamFactory_->GetDisposableFactory(), observableFactory_->GetUtilities());
    }

    builder->AddFilter(std::make_shared<pipeline::GenericFilter>(
        [firstPayloadTime, firstPayloadSubject, reportFlag, outputSsrc, logger](
            pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
            if (payload->GetMediaType() != pipeline::MediaType::kControl) {
                const int64_t timeStamp = payload->GetTimeStamp().count();
                if (firstPayloadTime->TrySet(timeStamp)) {
                    std::ostringstream line;
                    line << "[" << outputSsrc << "] rate regulator setting timestamp of first payload as [";
                    PrintRateRegulatorTimePoint(line, timeStamp) << "]";
                    TAVRIN_LOG(logger, Info) << line.str();
                }
                if (reportFlag->exchange(false)) {
                    firstPayloadSubject->OnNext(RateRegulatorTimePoint(payload->GetTimeStamp()));
                }
            }
            sink(payload);
        },
        "FirstPayloadTimeStampReportingFilter"));
    builder->AddFilter(std::make_shared<PlaybackTimeOffsetFilter>(payloadFactory_, offsetSubject));
    builder->AddFilter(std::make_shared<pipeline::GenericFilter>(
        [](pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
            if (payload->GetMediaType() == pipeline::MediaType::kControl) {
                sink(payload);
                return;
            }
            pipeline::PayloadBuilder copy(payload);
            copy.WithTimeStampRepresentation(pipeline::TimeStampRepresentation::kPresentation);
            sink(copy.BuildPayloadWithMoving());
        },
        "TimeStampRepresentationChangingFilter"));
    builder->AddFilter(processedStreamFactory_->CreateStreamSinkFilter(origin, true));
    StageHelper::AttachPipeline(subscription, builder->BuildPayloadPipeline(), "");
    streamManager_->InsertStream(origin);

    return std::make_shared<RateRegulator>(options, subscription, origin, queuedMediaTime, std::move(handler));
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
