/*
 * Assembles RTCP receive pipelines, and message handlers that go with them, from the collaborators
 * handed in at construction. On a protected connection a pipeline starts with tag verification and
 * decryption, which share one keychain, followed by index adding; without protection the decoding
 * filter is its one stage. An initial datagram serves to pick among the remote candidates: a
 * keychain and a verifier are built per candidate until one authenticates it. The statistics
 * handler is made after that choice, so the steps of the build have to keep their order. The
 * factory itself keeps no state between calls.
 */
#include "Rtcp/RtcpSourceFactory.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Rtcp/AuthenticationTagVerifyingRtcpSource.h"
#include "Rtcp/DecodingRtcpMessageFilter.h"
#include "Rtcp/DecryptingRtcpSource.h"
#include "Rtcp/PayloadIndexAddingRtcpDestination.h"
#include "Rtcp/StreamOriginFeedingRtcpSource.h"
#include "Rtp/RtpKeychain.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

system::InputDropCounter initialAuthenticationDrops("srtcp-auth-failed");

}  // namespace

RtcpSourceFactory::RtcpSourceFactory(
    std::shared_ptr<const memory::BufferFactory> bufferFactory,
    std::shared_ptr<const pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>> pipelineFactory,
    std::shared_ptr<const PipelinePayloadToRtcpMessageConverter> payloadToMessageConverter,
    std::shared_ptr<const RtcpAuthenticationTagCalculatorFactory> tagCalculatorFactory,
    std::shared_ptr<const rtp::RtpKeyDerivationCalculatorFactory> keyDerivationCalculatorFactory,
    std::shared_ptr<const rtp::RtpPayloadCryptographerFactory> cryptographerFactory,
    std::shared_ptr<const parsing::RtcpEncryptedMessageReader> encryptedMessageReader,
    std::shared_ptr<const parsing::RtcpIndexWriter> indexWriter,
    std::shared_ptr<const environment::ITimeProvider> timeProvider, std::shared_ptr<logging::Logger> logger)
    : bufferFactory_(std::move(bufferFactory)),
      pipelineFactory_(std::move(pipelineFactory)),
      payloadToMessageConverter_(std::move(payloadToMessageConverter)),
      tagCalculatorFactory_(std::move(tagCalculatorFactory)),
      keyDerivationCalculatorFactory_(std::move(keyDerivationCalculatorFactory)),
      cryptographerFactory_(std::move(cryptographerFactory)),
      encryptedMessageReader_(std::move(encryptedMessageReader)),
      indexWriter_(std::move(indexWriter)),
      timeProvider_(std::move(timeProvider)),
      logger_(std::move(logger)) {}

// Makes a new logger on each call. The caller's logger is dereferenced, so it must not be null.
std::shared_ptr<logging::Logger> RtcpSourceFactory::DeriveLogger(const std::shared_ptr<logging::Logger>& caller) const {
    return std::make_shared<logging::Logger>(logger_->GetName(), caller->GetKey(), caller->IgnoresKeyReduction());
}

std::shared_ptr<IRtcpDecryptedCompoundMessageHandler> RtcpSourceFactory::CreateStreamOriginFeedingRtcpSource(
    const std::shared_ptr<const IRtcpSourceRetriever<IRtcpSourceOrigin>>& retriever,
    const std::shared_ptr<logging::Logger>& logger) const {
    return std::make_shared<StreamOriginFeedingRtcpSource>(retriever, DeriveLogger(logger));
}

// The calculators are moved into the new source, so the caller's set is used up. The source runs
// on the same time provider as the picture-loss throttle.
std::shared_ptr<IRtcpDecryptedCompoundMessageHandler> RtcpSourceFactory::CreateStreamSubscriptionFeedingRtcpSource(
    const std::shared_ptr<const IRtcpSourceRetriever<IRtcpSourceSubscription>>& retriever,
    StreamSubscriptionFeedingRtcpSource::Calculators&& calculators,
    const std::shared_ptr<RtcpSubscriptionStatisticsManager>& statistics,
    const std::shared_ptr<logging::Logger>& logger) const {
    return std::make_shared<StreamSubscriptionFeedingRtcpSource>(retriever, std::move(calculators), statistics,
                                                                 timeProvider_, DeriveLogger(logger));
}

// Each call makes a throttle of its own, so pipelines built separately do not share one. The
// followers are moved in and belong to the throttle afterwards.
std::shared_ptr<ThrottlingRtcpMessageHandler> RtcpSourceFactory::CreatePliThrottlingMessageHandler(
    Handlers&& followers) const {
    return std::make_shared<ThrottlingRtcpMessageHandler>(&ThrottlingRtcpMessageHandler::HasPictureLossIndication,
                                                          &ThrottlingRtcpMessageHandler::IsPictureLossIndication,
                                                          kPliMinimumInterval, timeProvider_, std::move(followers));
}

bool RtcpSourceFactory::TryCreateRtcpSourcePipeline(
    const std::optional<memory::Buffer2View<const uint8_t*>>& initialPayload,
    const std::shared_ptr<protocol::crypto::IDtlsContextRetriever>& retriever,
    const std::shared_ptr<IRtcpDecryptedCompoundMessageHandler>& statisticsHandler,
    const std::shared_ptr<logging::Logger>& logger, Handlers&& handlers, std::shared_ptr<Pipeline>* pipeline,
    std::unique_ptr<disposable::IDisposable>* registration) const {
    // Capturing the handler by reference is sound because the maker is called before this call
    // returns and is not stored.
    return TryCreateRtcpSourcePipelineWithStatisticsMaker(
        initialPayload, retriever, [&statisticsHandler] { return statisticsHandler; }, logger, std::move(handlers),
        pipeline, registration);
}

bool RtcpSourceFactory::TryCreateRtcpSourcePipelineWithStatisticsMaker(
    const std::optional<memory::Buffer2View<const uint8_t*>>& initialPayload,
    const std::shared_ptr<protocol::crypto::IDtlsContextRetriever>& retriever,
    const StatisticsHandlerMaker& makeStatisticsHandler, const std::shared_ptr<logging::Logger>& logger,
    Handlers&& handlers, std::shared_ptr<Pipeline>* pipeline,
    std::unique_ptr<disposable::IDisposable>* registration) const {
    const auto derivedLogger = DeriveLogger(logger);
    // Stays empty when protection is off, in which case the builder loop below adds nothing and
    // payloads go straight to decoding.
    std::vector<std::shared_ptr<RtcpPayloadFilter>> protection;
    if (retriever->IsEnabled()) {
        std::vector<protocol::crypto::ProtectionProfileAndCryptoKey> candidates;
        // Without remote keys there is nothing to verify or decrypt with. Returning here comes
        // before the statistics maker is called and before the handlers are moved from.
        if (!retriever->TryGetProtectionProfilesAndCryptoKeys(protocol::crypto::CryptoType::Remote, &candidates)) {
            return false;
        }
        std::shared_ptr<AuthenticationTagVerifyingRtcpSource> verifying;
        std::shared_ptr<rtp::RtpKeychain> keychain;
        // Points into the candidates vector, so it is valid only inside this block.
        const protocol::crypto::ProtectionProfileAndCryptoKey* chosen = nullptr;
        // The verifier and keychain are declared outside the loop because the pair left by the
        // chosen candidate goes on into the pipeline. With three candidates of which the second
        // verifies, the first pair is replaced, the second is kept and the third is never built.
        for (const auto& candidate : candidates) {
            keychain = std::make_shared<rtp::RtpKeychain>(
                keyDerivationCalculatorFactory_->CreateRtpKeyDerivationCalculator(candidate.protectionProfile),
                candidate.protectionProfile, candidate.cryptoKey, rtp::RtpKeychain::kSupportedRtcpKeyLabels, 0,
                derivedLogger);
            // The verifier holds the same keychain that the decrypting stage receives below, so
            // both stages draw on the session keys of a single candidate.
            verifying = std::make_shared<AuthenticationTagVerifyingRtcpSource>(
                encryptedMessageReader_, tagCalculatorFactory_->CreateRtcpAuthenticationTagCalculator(),
                candidate.protectionProfile, keychain, bufferFactory_);
            // With no datagram to test, the first candidate is taken as it stands. The retriever
            // is not told, since nothing has been verified.
            if (!initialPayload) {
                chosen = &candidate;
                break;
            }
            // A match ends the search, so the order of the candidates decides when more than one
            // could verify the datagram. Recording it tells the retriever which remote profile and
            // key proved right.
            if (verifying->AuthenticateBuffer(*initialPayload)) {
                retriever->SetVerifiedProtectionProfileAndCryptoKey(protocol::crypto::CryptoType::Remote, candidate);
                chosen = &candidate;
                break;
            }
        }
        // An empty candidate list ends here as well, because the loop then never sets the pointer.
        if (chosen == nullptr) {
            TAVRIN_DROP_INPUT(initialAuthenticationDrops)
                << "Received an initial RTCP payload that can't be authenticated.";
            return false;
        }
        // The order matters: the tag is checked over the payload as received, so verification must
        // come before decryption. SRTCP authenticates the encrypted form, and decrypting first
        // would leave the verifier with different bytes.
        protection = {
            verifying,
            std::make_shared<DecryptingRtcpSource>(
                bufferFactory_, cryptographerFactory_->CreateRtpPayloadCryptographer(chosen->protectionProfile),
                keychain),
            std::make_shared<PayloadIndexAddingRtcpDestination>(false, bufferFactory_, indexWriter_),
        };
    }
    Handlers decodingHandlers;
    // An empty maker counts as no statistics, as does a maker that returns null. This must stay
    // below the candidate check, since making the handler can register statistics that a refused
    // datagram should not leave behind.
    if (const auto statisticsHandler = makeStatisticsHandler ? makeStatisticsHandler() : nullptr) {
        decodingHandlers.push_back(statisticsHandler);
    }
    // The statistics handler sits beside the throttle, not behind it, so picture-loss indications
    // held back from the caller's handlers still reach the statistics. The caller's handlers are
    // moved from here.
    decodingHandlers.push_back(CreatePliThrottlingMessageHandler(std::move(handlers)));
    const auto builder = pipelineFactory_->CreatePayloadPipelineBuilder(derivedLogger);
    for (const auto& stage : protection) {
        builder->AddFilter(stage);
    }
    // Added last because it turns payloads into messages: the protection stages work on raw
    // payloads and have to run before it.
    builder->AddFilter(
        std::make_shared<DecodingRtcpMessageFilter>(std::move(decodingHandlers), payloadToMessageConverter_));
    *pipeline = builder->BuildPayloadPipeline();
    *registration = std::make_unique<disposable::DisposableList>();
    return true;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
