#include "Rtcp/StreamStartingRtcpMessageHandler.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Protocol/Sdp/SdpAccessHelper.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

system::InputDropCounter beforePipelineDrops("rtcp-before-pipeline");

}  // namespace

StreamStartingRtcpMessageHandler::StreamStartingRtcpMessageHandler(
    std::shared_ptr<const RtcpBufferToPipelinePayloadConverter> converter,
    std::shared_ptr<const IRtcpDtlsContextRetrieverFactory> retrieverFactory,
    std::shared_ptr<const RtcpSourceFactory> sourceFactory,
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
    std::shared_ptr<const IRtcpStatisticsHandlerFactory> statisticsHandlerFactory,
    std::shared_ptr<const IRtcpReceiverReportExtendedStatisticsCalculatorFactory> calculatorFactory,
    std::shared_ptr<RtcpSubscriptionStatisticsManager> subscriptionStatistics, std::shared_ptr<logging::Logger> logger,
    std::shared_ptr<rtp::RtpStatisticsKeyLookup> keyLookup,
    std::shared_ptr<const NtpTimeStampConverterCollection> ntpTimeStampConverters)
    : converter_(std::move(converter)),
      retrieverFactory_(std::move(retrieverFactory)),
      sourceFactory_(std::move(sourceFactory)),
      disposableFactory_(std::move(disposableFactory)),
      statisticsHandlerFactory_(std::move(statisticsHandlerFactory)),
      calculatorFactory_(std::move(calculatorFactory)),
      keyLookup_(std::move(keyLookup)),
      subscriptionStatistics_(std::move(subscriptionStatistics)),
      ntpTimeStampConverters_(std::move(ntpTimeStampConverters)),
      logger_(std::move(logger)),
      originRetriever_(std::make_shared<RtcpSourceRetriever<IRtcpSourceOrigin>>()),
      subscriptionRetriever_(std::make_shared<RtcpSourceRetriever<IRtcpSourceSubscription>>()) {}

template <typename T>
bool StreamStartingRtcpMessageHandler::TryAdd(const std::vector<sdp::SdpMediaSsrc>& ssrcs,
                                              const std::shared_ptr<T>& source,
                                              const std::shared_ptr<sdp::SdpMedia>& media,
                                              std::unordered_map<rtp::StreamIdentifier, SourceAndSdpMedia<T>>* table,
                                              RtcpSourceRetriever<T>* retriever, Removal remove,
                                              std::unique_ptr<disposable::IDisposable>* registration) {
    const auto stream = source->GetIdentifier();
    SourceAndSdpMedia<T> entry{source, media, {}};
    for (const auto ssrc : ssrcs) {
        entry.ssrcs.insert(rtp::parsing::RtpSsrc(ssrc));
    }
    for (const auto& ssrc : entry.ssrcs) {
        if (keyLookup_ && !keyLookup_->TryGetKey(ssrc)) {
            keyLookup_->AddSsrc(ssrc, stream);
        }
        retriever->AddSource(ssrc, source);
    }
    table->emplace(stream, std::move(entry));
    const auto self = shared_from_this();
    *registration = disposableFactory_->CreateAnyDisposable([self, stream, remove] { (self.get()->*remove)(stream); });
    return true;
}

bool StreamStartingRtcpMessageHandler::TryAddIStream(const std::vector<sdp::SdpMediaSsrc>& ssrcs,
                                                     const std::shared_ptr<IRtcpSourceOrigin>& origin,
                                                     const std::shared_ptr<sdp::SdpMedia>& media,
                                                     std::unique_ptr<disposable::IDisposable>* registration) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "try add istream");
    const auto stream = origin->GetIdentifier();
    if (origins_.count(stream) != 0) {
        TAVRIN_DEBUG_ASSERT(false, "Trying to add a source origin with a ssrc [" << stream.GetValue()
                                                                                 << "] that has already been added.");
        return false;
    }
    return TryAdd(ssrcs, origin, media, &origins_, originRetriever_.get(),
                  &StreamStartingRtcpMessageHandler::RemoveSourceOriginStream, registration);
}

bool StreamStartingRtcpMessageHandler::TryAddIStream(const std::vector<sdp::SdpMediaSsrc>& ssrcs,
                                                     const std::shared_ptr<IRtcpSourceSubscription>& subscription,
                                                     const std::shared_ptr<sdp::SdpMedia>& media,
                                                     std::unique_ptr<disposable::IDisposable>* registration) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "try add istream");
    const auto stream = subscription->GetIdentifier();
    if (subscriptions_.count(stream) != 0) {
        TAVRIN_DEBUG_ASSERT(false, "Trying to add a source subscription stream with a stream identifier ["
                                       << stream.GetValue() << "] that has already been added.");
        return false;
    }
    return TryAdd(ssrcs, subscription, media, &subscriptions_, subscriptionRetriever_.get(),
                  &StreamStartingRtcpMessageHandler::RemoveSourceSubscriptionStream, registration);
}

bool StreamStartingRtcpMessageHandler::FinishAddingIStreams() {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "finish adding istream");
    if (pipeline_ != nullptr) {
        return false;
    }
    if (origins_.empty() && subscriptions_.empty()) {
        TAVRIN_DEBUG_ASSERT(false, "There are no source subscriptions nor origins");
        return false;
    }
    std::shared_ptr<protocol::crypto::IDtlsContextRetriever> retriever;
    RtcpSourceFactory::Handlers handlers;
    try {
        const auto& media = origins_.empty() ? subscriptions_.begin()->second.media : origins_.begin()->second.media;
        retriever = retrieverFactory_->CreateDtlsContextRetriever({media});
        if (!origins_.empty()) {
            handlers.push_back(sourceFactory_->CreateStreamOriginFeedingRtcpSource(originRetriever_, logger_));
        }
        if (!subscriptions_.empty()) {
            StreamSubscriptionFeedingRtcpSource::Calculators calculators;
            if (calculatorFactory_ != nullptr) {
                for (const auto& entry : subscriptions_) {
                    const uint32_t clockRate = sdp::SdpAccessHelper::GetFirstClockRate(entry.second.media);
                    for (const auto& ssrc : entry.second.ssrcs) {
                        std::shared_ptr<const time::INtpTimeStampConverter> converter;
                        if (ntpTimeStampConverters_ != nullptr) {
                            ntpTimeStampConverters_->TryGetNtpTimeStampConverter(ssrc, &converter);
                        }
                        calculators.emplace(ssrc, calculatorFactory_->CreateCalculator(
                                                      ssrc, clockRate,
                                                      IRtcpReceiverReportExtendedStatisticsCalculatorFactory::
                                                          kDefaultTargetBandwidthUtilizationPercentage,
                                                      converter, false, logger_));
                    }
                }
            }
            handlers.push_back(sourceFactory_->CreateStreamSubscriptionFeedingRtcpSource(
                subscriptionRetriever_, std::move(calculators), subscriptionStatistics_, logger_));
        }
    } catch (const std::exception& failure) {
        // A description the helpers refuse leaves the handler collecting; a later call tries again.
        TAVRIN_DEBUG_ASSERT(false, "Unable to create payload pipeline: " << failure.what());
        return false;
    }
    retriever_ = retriever;
    // The statistics come with the pipeline, so a failed attempt leaves none to be counted twice.
    std::unique_ptr<disposable::IDisposable> statisticsRegistration;
    const auto makeStatistics = [this, &statisticsRegistration] {
        return statisticsHandlerFactory_->CreateStatisticsUpdatingRtcpSource(rtp::StatisticsType::Incoming,
                                                                             std::nullopt, &statisticsRegistration);
    };
    std::shared_ptr<RtcpSourceFactory::Pipeline> pipeline;
    std::unique_ptr<disposable::IDisposable> registration;
    if (!sourceFactory_->TryCreateRtcpSourcePipelineWithStatisticsMaker(
            std::nullopt, retriever, makeStatistics, logger_, std::move(handlers), &pipeline, &registration)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to create payload pipeline");
        return false;
    }
    if (statisticsRegistration) {
        statisticsRegistrations_.AddDisposable(std::move(statisticsRegistration));
    }
    pipeline_ = std::move(pipeline);
    pipelineRegistration_ = std::move(registration);
    return true;
}

void StreamStartingRtcpMessageHandler::HandleRtcpData(const std::shared_ptr<const memory::IBuffer>& data) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "handle rtcp data");
    if (retriever_ == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to get dtls context retriever");
        return;
    }
    std::shared_ptr<pipeline::Payload> payload;
    if (!converter_->TryBuildMessage(data, retriever_, shared_from_this(), &payload)) {
        return;
    }
    if (pipeline_ == nullptr) {
        TAVRIN_DROP_INPUT(beforePipelineDrops)
            << "RTCP pipeline needs to be initialized for rtcp message [" << *payload << "]";
        return;
    }
    pipeline_->ApplyFilters(payload);
}

template <typename T>
void StreamStartingRtcpMessageHandler::Remove(rtp::StreamIdentifier stream,
                                              std::unordered_map<rtp::StreamIdentifier, SourceAndSdpMedia<T>>* table,
                                              RtcpSourceRetriever<T>* retriever) {
    const auto found = table->find(stream);
    if (found == table->end()) {
        return;
    }
    const SourceAndSdpMedia<T> removed = std::move(found->second);
    table->erase(found);
    for (const auto& ssrc : removed.ssrcs) {
        retriever->RemoveSource(ssrc, removed.source);
        // An SSRC that another stream names too passes to that stream.
        for (const auto& entry : *table) {
            if (entry.second.ssrcs.count(ssrc) != 0) {
                retriever->AddSource(ssrc, entry.second.source);
                break;
            }
        }
    }
}

void StreamStartingRtcpMessageHandler::RemoveSourceOriginStream(rtp::StreamIdentifier stream) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "remove source origin stream");
    Remove(stream, &origins_, originRetriever_.get());
}

void StreamStartingRtcpMessageHandler::RemoveSourceSubscriptionStream(rtp::StreamIdentifier stream) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "remove source subscription stream");
    Remove(stream, &subscriptions_, subscriptionRetriever_.get());
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
