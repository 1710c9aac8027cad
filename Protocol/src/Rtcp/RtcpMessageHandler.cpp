/*
 * Feeds RTCP datagrams into a pipeline that is built lazily, on the first datagram that arrives
 * once the streams and lookups are ready and that the pipeline factory accepts. Streams register
 * in two maps, and their SSRCs go into two retrievers shared with the pipeline's handlers, so
 * later registrations work on the same objects. Subscriptions bring their SSRCs along, whereas an
 * origin's are learnt from its first valid packet. The second Initialize has to be called before a
 * pipeline can exist. The methods that touch the maps run on one thread.
 */
#include "Rtcp/RtcpMessageHandler.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/Checks.h"
#include "Protocol/Sdp/SdpAccessHelper.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// Shared by the throttled log lines below, which a run of dropped datagrams would otherwise repeat
// for each one.
constexpr std::chrono::seconds kLineInterval{2};

}  // namespace

std::shared_ptr<RtcpMessageHandler> RtcpMessageHandler::CreateRtcpMessageHandler(
    std::shared_ptr<const RtcpBufferToPipelinePayloadConverter> converter,
    std::shared_ptr<const IRtcpDtlsContextRetrieverFactory> retrieverFactory,
    std::shared_ptr<const RtcpSourceFactory> sourceFactory,
    const std::shared_ptr<IFirstValidPacketNotifier>& firstValidPacketNotifier,
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
    std::shared_ptr<const IRtcpStatisticsHandlerFactory> statisticsHandlerFactory,
    std::shared_ptr<const IRtcpReceiverReportExtendedStatisticsCalculatorFactory> calculatorFactory,
    std::shared_ptr<RtcpSubscriptionStatisticsManager> subscriptionStatistics,
    std::shared_ptr<logging::Logger> logger) {
    auto handler = std::make_shared<RtcpMessageHandler>(
        std::move(converter), std::move(retrieverFactory), std::move(sourceFactory), std::move(disposableFactory),
        std::move(statisticsHandlerFactory), std::move(calculatorFactory), std::move(subscriptionStatistics),
        std::move(logger));
    // Registration needs shared_from_this, which works only once make_shared has returned, so it
    // cannot move into the constructor.
    handler->Initialize(firstValidPacketNotifier);
    return handler;
}

RtcpMessageHandler::RtcpMessageHandler(
    std::shared_ptr<const RtcpBufferToPipelinePayloadConverter> converter,
    std::shared_ptr<const IRtcpDtlsContextRetrieverFactory> retrieverFactory,
    std::shared_ptr<const RtcpSourceFactory> sourceFactory,
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
    std::shared_ptr<const IRtcpStatisticsHandlerFactory> statisticsHandlerFactory,
    std::shared_ptr<const IRtcpReceiverReportExtendedStatisticsCalculatorFactory> calculatorFactory,
    std::shared_ptr<RtcpSubscriptionStatisticsManager> subscriptionStatistics, std::shared_ptr<logging::Logger> logger)
    : converter_(std::move(converter)),
      retrieverFactory_(std::move(retrieverFactory)),
      sourceFactory_(std::move(sourceFactory)),
      disposableFactory_(std::move(disposableFactory)),
      statisticsHandlerFactory_(std::move(statisticsHandlerFactory)),
      calculatorFactory_(std::move(calculatorFactory)),
      subscriptionStatistics_(std::move(subscriptionStatistics)),
      logger_(std::move(logger)),
      originRetriever_(std::make_shared<RtcpSourceRetriever<IRtcpSourceOrigin>>()),
      subscriptionRetriever_(std::make_shared<RtcpSourceRetriever<IRtcpSourceSubscription>>()) {}

void RtcpMessageHandler::Initialize(const std::shared_ptr<IFirstValidPacketNotifier>& firstValidPacketNotifier) {
    // Weak, because the handler owns the registration: a strong capture could keep the handler
    // alive through its own callback.
    const std::weak_ptr<RtcpMessageHandler> weakSelf = shared_from_this();
    disposables_.AddDisposable(firstValidPacketNotifier->RegisterFirstValidPacket(
        [weakSelf](rtp::StreamIdentifier stream, const std::optional<rtp::parsing::RtpSsrc>& ssrc) {
            if (const auto self = weakSelf.lock()) {
                self->HandleFirstValidPacket(stream, ssrc);
            }
        }));
}

// Until this has run, keyLookup_ is null and every datagram is dropped. The tool version helper
// may be null; the converters are needed as soon as there is a subscription.
void RtcpMessageHandler::Initialize(std::shared_ptr<const rtp::RtpStatisticsKeyLookup> keyLookup,
                                    std::shared_ptr<const NtpTimeStampConverterCollection> ntpTimeStampConverters,
                                    std::shared_ptr<const sdp::SdpToolVersionHelper> toolVersionHelper) {
    keyLookup_ = std::move(keyLookup);
    ntpTimeStampConverters_ = std::move(ntpTimeStampConverters);
    toolVersionHelper_ = std::move(toolVersionHelper);
}

// The datagram that builds the pipeline is not used up by it: it goes on through the converter and
// the filters like any later one.
void RtcpMessageHandler::HandleMessage(const std::shared_ptr<const memory::IBuffer>& datagram,
                                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "RtcpMessageHandler::HandleMessage");
    if (pipeline_ == nullptr) {
        // Rare: only until the pipeline exists is the datagram needed as a view for the key choice.
        memory::BufferFactory factory;
        // The copy lives to the end of this block, so the view made from it must not be kept; the
        // converter below reads the original datagram.
        const size_t size = datagram->GetSize();
        memory::Buffer2 copy = factory.CreateBuffer2(size, factory.CalculateBufferCapacity(size));
        for (size_t index = 0; index < size; ++index) {
            copy.GetFragment(0).GetBytes()[index] = datagram->GetUInt8(index);
        }
        if (!TryGetOrCreatePipeline(memory::Buffer2View<const uint8_t*>(copy), *addressPair)) {
            return;
        }
    }
    std::shared_ptr<pipeline::Payload> payload;
    // retriever_ is set whenever pipeline_ is, as both are assigned together. A datagram the
    // converter refuses is dropped here.
    if (converter_->TryBuildMessage(datagram, retriever_, addressPair, &payload)) {
        pipeline_->ApplyFilters(payload);
    }
}

void RtcpMessageHandler::HandleMessage(const memory::Buffer2View<const uint8_t*>& datagram,
                                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "RtcpMessageHandler::HandleMessage");
    if (pipeline_ == nullptr && !TryGetOrCreatePipeline(datagram, *addressPair)) {
        return;
    }
    std::shared_ptr<pipeline::Payload> payload;
    if (converter_->TryBuildMessage(datagram, retriever_, addressPair, &payload)) {
        pipeline_->ApplyFilters(payload);
    }
}

bool RtcpMessageHandler::TryGetOrCreatePipeline(const memory::Buffer2View<const uint8_t*>& datagram,
                                                const network::SenderReceiverSocketAddressPair& addressPair) {
    // A description the helpers refuse must not end the socket's dispatch: the datagram is dropped.
    try {
        return TryCreatePipeline(datagram, addressPair);
    } catch (const std::exception& failure) {
        // pipeline_ is still null here, so the next datagram tries again from the start.
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLineInterval)
            << "Unable to get or create an RTCP pipeline for address pair [" << addressPair << "]: " << failure.what();
        return false;
    }
}

// Runs again for each datagram until it succeeds: gather the media and SSRCs, check the lookups,
// make the retriever and handlers, then let the factory judge the datagram. The fields are
// assigned only at the end, so a failed attempt leaves no half-made pipeline.
bool RtcpMessageHandler::TryCreatePipeline(const memory::Buffer2View<const uint8_t*>& datagram,
                                           const network::SenderReceiverSocketAddressPair& addressPair) {
    // The retriever and the pipeline are made together from one view of the registries: a retriever
    // kept from a datagram that came before the streams would leave their media unprotected for good.
    std::vector<std::shared_ptr<sdp::SdpMedia>> media;
    media.reserve(subscriptions_.size() + origins_.size());
    // One SSRC anywhere is enough: a subscription with an SSRC and an origin still waiting for its
    // first packet go ahead, while an origin alone has to wait for that packet.
    bool hasSsrcs = false;
    // Maps a sent SSRC to its clock rate and bandwidth utilisation percentage. emplace keeps the
    // first entry, so an SSRC listed by two subscriptions takes the clock rate of whichever is
    // visited first.
    std::unordered_map<rtp::parsing::RtpSsrc, std::pair<uint32_t, uint64_t>> sentFigures;
    for (const auto& entry : subscriptions_) {
        auto section = entry.second.media.lock();
        // The entries hold their media weakly. One expired section stops the whole attempt, since
        // a retriever made now would lack that section for as long as it is used.
        if (section == nullptr) {
            return false;
        }
        hasSsrcs = hasSsrcs || !entry.second.ssrcs.empty();
        // Without a calculator factory the map stays empty, which also keeps the null factory from
        // being used further down.
        if (calculatorFactory_ != nullptr) {
            // A media section's bit rate only replaces the controls' maximum; the bandwidth estimate
            // uses their utilisation share.
            const uint32_t clockRate = sdp::SdpAccessHelper::GetFirstClockRate(section);
            for (const auto& ssrc : entry.second.ssrcs) {
                sentFigures.emplace(ssrc,
                                    std::make_pair(clockRate, IRtcpReceiverReportExtendedStatisticsCalculatorFactory::
                                                                  kDefaultTargetBandwidthUtilizationPercentage));
            }
        }
        // Moved last, because the clock rate above is read from the section.
        media.push_back(std::move(section));
    }
    for (const auto& entry : origins_) {
        auto section = entry.second.media.lock();
        if (section == nullptr) {
            return false;
        }
        hasSsrcs = hasSsrcs || !entry.second.ssrcs.empty();
        media.push_back(std::move(section));
    }
    if (!hasSsrcs) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLineInterval)
            << "Received an rtcp message on [" << addressPair
            << "] before we have any verified SSRCs for the streams with [" << subscriptions_.size()
            << "] source subscription(s) and [" << origins_.size() << "] source origin(s)";
        return false;
    }
    // The converters are dereferenced for each sent SSRC below, so they must exist; with origins
    // alone they are not used and not required.
    if (!subscriptions_.empty() && ntpTimeStampConverters_ == nullptr) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLineInterval)
            << "Trying to create payload pipeline without having ntp time stamp converters for address pair ["
            << addressPair << "]";
        return false;
    }
    if (keyLookup_ == nullptr) {
        // Checked before the pipeline is made rather than after: a pipeline made only to be dropped
        // would cost the datagram's tag check on every datagram until then.
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLineInterval)
            << "Trying to create payload pipeline without having statistics for address pair [" << addressPair << "]";
        return false;
    }
    const auto retriever = retrieverFactory_->CreateDtlsContextRetriever(media);
    // A kind of stream gets its handler only if one is registered at this moment.
    RtcpSourceFactory::Handlers handlers;
    if (!origins_.empty()) {
        handlers.push_back(sourceFactory_->CreateStreamOriginFeedingRtcpSource(originRetriever_, logger_));
    }
    if (!subscriptions_.empty()) {
        StreamSubscriptionFeedingRtcpSource::Calculators calculators;
        // A missing helper counts as no: the calculators are then told that jitter is not in
        // milliseconds.
        const bool jitterInMilliseconds = toolVersionHelper_ != nullptr && toolVersionHelper_->IsJitterInMilliseconds();
        for (const auto& figures : sentFigures) {
            // A sent stream without a converter yet gets reports without round-trip times.
            std::shared_ptr<const time::INtpTimeStampConverter> converter;
            ntpTimeStampConverters_->TryGetNtpTimeStampConverter(figures.first, &converter);
            calculators.emplace(figures.first, calculatorFactory_->CreateCalculator(figures.first, figures.second.first,
                                                                                    figures.second.second, converter,
                                                                                    jitterInMilliseconds, logger_));
        }
        handlers.push_back(sourceFactory_->CreateStreamSubscriptionFeedingRtcpSource(
            subscriptionRetriever_, std::move(calculators), subscriptionStatistics_, logger_));
    }
    // The statistics are made once the datagram authenticated: each one made for a datagram that
    // did not would stay in the factory's shared retriever, and register its series again at the
    // next authentic packet.
    std::unique_ptr<disposable::IDisposable> statisticsRegistration;
    // Captures a local by reference, so it may only be called while this method is running. The
    // registration comes back through that local when the statistics are made.
    const auto makeStatistics = [this, &statisticsRegistration] {
        return statisticsHandlerFactory_->CreateIncomingStatisticsUpdatingRtcpSource(keyLookup_,
                                                                                     &statisticsRegistration);
    };
    std::shared_ptr<RtcpSourceFactory::Pipeline> pipeline;
    std::unique_ptr<disposable::IDisposable> registration;
    if (!sourceFactory_->TryCreateRtcpSourcePipelineWithStatisticsMaker(
            datagram, retriever, makeStatistics, logger_, std::move(handlers), &pipeline, &registration)) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLineInterval)
            << "Unable to create an RTCP pipeline for address pair [" << addressPair << "]";
        return false;
    }
    // Empty if no registration came back from the maker.
    if (statisticsRegistration) {
        disposables_.AddDisposable(std::move(statisticsRegistration));
    }
    // Nothing can refuse any more from here on. The retriever and the pipeline are stored
    // together, since HandleMessage tests only pipeline_ and then uses both.
    retriever_ = retriever;
    pipeline_ = std::move(pipeline);
    pipelineRegistration_ = std::move(registration);
    return true;
}

bool RtcpMessageHandler::TryAddIStream(const std::shared_ptr<IRtcpSourceOrigin>& origin,
                                       const std::shared_ptr<sdp::SdpMedia>& media,
                                       std::unique_ptr<disposable::IDisposable>* registration) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "RtcpMessageHandler::TryAddIStream origin");
    const auto stream = origin->GetIdentifier();
    if (origins_.count(stream) != 0) {
        TAVRIN_DEBUG_ASSERT(false, "Trying to add a source origin stream with an stream identifier ["
                                       << stream.GetValue() << "] that has already been added.");
        return false;
    }
    // The SSRC set starts empty and is filled by HandleFirstValidPacket; until then the origin has
    // no entry in the retriever.
    origins_.emplace(stream, SourceAndSdpMedia<IRtcpSourceOrigin>{origin, media, {}});
    // A strong reference: the handler lives at least as long as the registration's callback does.
    // Disposing has to happen on the handler's thread, as the removal asserts it.
    const auto self = shared_from_this();
    *registration = disposableFactory_->CreateAnyDisposable([self, stream] { self->RemoveSourceOriginStream(stream); });
    return true;
}

bool RtcpMessageHandler::TryAddIStream(const std::vector<rtp::parsing::RtpSsrc>& ssrcs,
                                       const std::shared_ptr<IRtcpSourceSubscription>& subscription,
                                       const std::shared_ptr<sdp::SdpMedia>& media,
                                       std::unique_ptr<disposable::IDisposable>* registration) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "RtcpMessageHandler::TryAddIStream subscription");
    const auto stream = subscription->GetIdentifier();
    if (subscriptions_.count(stream) != 0) {
        TAVRIN_DEBUG_ASSERT(false, "Trying to add a source subscription stream with a stream identifier ["
                                       << stream.GetValue() << "] that has already been added.");
        return false;
    }
    // The set drops repeats, so SSRCs 5, 5 and 7 give two entries and AddSource runs once for
    // each.
    SourceAndSdpMedia<IRtcpSourceSubscription> entry{subscription, media, {ssrcs.begin(), ssrcs.end()}};
    for (const auto& ssrc : entry.ssrcs) {
        subscriptionRetriever_->AddSource(ssrc, subscription);
    }
    // Moved only after the loop above has read the entry's SSRCs.
    subscriptions_.emplace(stream, std::move(entry));
    const auto self = shared_from_this();
    *registration =
        disposableFactory_->CreateAnyDisposable([self, stream] { self->RemoveSourceSubscriptionStream(stream); });
    return true;
}

void RtcpMessageHandler::RemoveSourceOriginStream(rtp::StreamIdentifier stream) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "RtcpMessageHandler::RemoveSourceOriginStream");
    const auto found = origins_.find(stream);
    // A stream that is already gone is not an error; a second removal does nothing.
    if (found == origins_.end()) {
        return;
    }
    // Done before the erase, which ends the SSRC set and the entry's source reference used here.
    // The pipeline itself is left in place.
    for (const auto& ssrc : found->second.ssrcs) {
        originRetriever_->RemoveSource(ssrc, found->second.source);
    }
    origins_.erase(found);
}

void RtcpMessageHandler::RemoveSourceSubscriptionStream(rtp::StreamIdentifier stream) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "RtcpMessageHandler::RemoveSourceSubscriptionStream");
    const auto found = subscriptions_.find(stream);
    if (found == subscriptions_.end()) {
        return;
    }
    // Walks the same set that registration used, so each AddSource is matched by one RemoveSource.
    for (const auto& ssrc : found->second.ssrcs) {
        subscriptionRetriever_->RemoveSource(ssrc, found->second.source);
    }
    subscriptions_.erase(found);
}

// Ties an SSRC to an origin once a valid packet has shown it. The SSRC also counts for hasSsrcs,
// so for a handler with origins alone this call is what lets a pipeline be made.
void RtcpMessageHandler::HandleFirstValidPacket(rtp::StreamIdentifier stream,
                                                const std::optional<rtp::parsing::RtpSsrc>& ssrc) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "RtcpMessageHandler::HandleFirstValidPacket");
    const auto found = origins_.find(stream);
    if (found == origins_.end()) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to find stream id [" << stream.GetValue() << "]");
        return;
    }
    if (!ssrc) {
        TAVRIN_DEBUG_ASSERT(
            false, "Ssrc must be initialized for the first valid packet of stream [" << stream.GetValue() << "]");
        return;
    }
    // insert reports false for an SSRC already known to this origin, which keeps its statistics
    // and retriever entry from being made twice. A new SSRC on the same stream is added beside the
    // earlier ones.
    if (!found->second.ssrcs.insert(*ssrc).second) {
        return;
    }
    // The SSRC's statistics end with the origin.
    if (auto statistics = statisticsHandlerFactory_->CreateIncomingSsrcStatistics(*ssrc)) {
        found->second.source->AddDisposable(std::move(statistics));
    }
    // The entry stays until RemoveSourceOriginStream takes out all SSRCs of the origin.
    originRetriever_->AddSource(*ssrc, found->second.source);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
