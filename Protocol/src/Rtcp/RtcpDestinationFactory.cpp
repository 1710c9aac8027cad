/*
 * Assembles the filter chain that outgoing RTCP passes through, and makes the adapter that feeds
 * such chains and the socket stage that ends them. Objects with state of their own, such as the
 * keychain, tag calculator and throttle, are made anew for each pipeline. The index counters are
 * shared instead, and go to each numbering filter together with an identity derived from the key.
 * Filter order is the main rule to keep: throttle, number, encrypt, add the index, then tag.
 */
#include "Rtcp/RtcpDestinationFactory.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/System/Checks.h"
#include "Protocol/Crypto/SrtpCryptoKey.h"
#include "Protocol/Stun/ActiveStunConnectionProvider.h"
#include "Rtcp/AuthenticationTaggingRtcpDestination.h"
#include "Rtcp/DecodingRtcpMessageFilter.h"
#include "Rtcp/EncryptingRtcpDestination.h"
#include "Rtcp/InOrderPacketAssertingRtcpDestination.h"
#include "Rtcp/PayloadIndexAddingRtcpDestination.h"
#include "Rtcp/RtcpPayloadSequenceNumberingFilter.h"
#include "Rtp/InactiveStunConnectionPacketDroppingFilter.h"
#include "Rtp/RtpKeychain.h"

#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// The running hash is carried across fragments and calls, so the same bytes give the same result
// however the buffer is split.
void HashBytes(const memory::Buffer2& buffer, uint64_t* hash) {
    for (size_t fragment = 0; fragment < buffer.GetNumberOfFragments(); ++fragment) {
        const auto& each = buffer.GetFragment(fragment);
        const uint8_t* bytes = each.GetBytes();
        for (uint64_t index = 0; index < each.size; ++index) {
            *hash = (*hash ^ bytes[index]) * 0x100000001b3ull;
        }
    }
}

// FNV-1a over master key and salt; never 0, which stands for the clear.
SrtcpIndexCounters::KeyIdentity IdentifyKey(const protocol::crypto::SrtpCryptoKey& key) {
    uint64_t hash = 0xcbf29ce484222325ull;
    HashBytes(key.GetMasterKey(), &hash);
    HashBytes(key.GetMasterSalt(), &hash);
    return hash == 0 ? 1 : hash;
}

}  // namespace

// Without counters from the caller the factory makes its own set. Factories that protect under the
// same key need to be given one common set, because SRTCP must not use an index twice under one
// key and SSRC.
RtcpDestinationFactory::RtcpDestinationFactory(
    std::shared_ptr<const pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>> pipelineFactory,
    std::shared_ptr<const PipelinePayloadToRtcpMessageConverter> payloadToMessageConverter,
    std::shared_ptr<const RtcpMessageToPipelinePayloadConverter> messageToPayloadConverter,
    std::shared_ptr<const memory::BufferFactory> bufferFactory,
    std::shared_ptr<const RtcpAuthenticationTagCalculatorFactory> tagCalculatorFactory,
    std::shared_ptr<const rtp::RtpKeyDerivationCalculatorFactory> keyDerivationCalculatorFactory,
    std::shared_ptr<const rtp::RtpPayloadCryptographerFactory> cryptographerFactory,
    std::shared_ptr<const parsing::RtcpIndexWriter> indexWriter,
    std::shared_ptr<const environment::ITimeProvider> timeProvider, std::shared_ptr<logging::Logger> logger,
    std::shared_ptr<SrtcpIndexCounters> indexCounters)
    : pipelineFactory_(std::move(pipelineFactory)),
      payloadToMessageConverter_(std::move(payloadToMessageConverter)),
      messageToPayloadConverter_(std::move(messageToPayloadConverter)),
      bufferFactory_(std::move(bufferFactory)),
      tagCalculatorFactory_(std::move(tagCalculatorFactory)),
      keyDerivationCalculatorFactory_(std::move(keyDerivationCalculatorFactory)),
      cryptographerFactory_(std::move(cryptographerFactory)),
      indexWriter_(std::move(indexWriter)),
      timeProvider_(std::move(timeProvider)),
      logger_(std::move(logger)),
      indexCounters_(indexCounters != nullptr ? std::move(indexCounters) : std::make_shared<SrtcpIndexCounters>()) {}

// The name comes from the factory's logger, the key and its reduction setting from the caller's,
// so entries name this component yet stay tied to the caller's key.
std::shared_ptr<logging::Logger> RtcpDestinationFactory::DeriveLogger(
    const std::shared_ptr<logging::Logger>& caller) const {
    return std::make_shared<logging::Logger>(logger_->GetName(), caller->GetKey(), caller->IgnoresKeyReduction());
}

void RtcpDestinationFactory::CreateSocketSendingRtcpDestinations(
    const std::shared_ptr<network::ISocketManager>& socketManager,
    const std::shared_ptr<stun::ActiveStunConnectionSelectionStrategy>& selectionStrategy,
    const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<RtcpPayloadFilter>* droppingFilter,
    std::shared_ptr<SocketSendingRtcpDestination>* destination) const {
    const auto derived = DeriveLogger(logger);
    // ICE uses component 2 for RTCP when it has a transport of its own beside RTP. The filter and
    // the destination must get the same provider, or the one could pass packets for a connection
    // the other doesn't see.
    const auto provider = std::make_shared<stun::ActiveStunConnectionProvider>(
        sdp::SdpCandidateAttributeComponentIdType(2), selectionStrategy, derived);
    *droppingFilter =
        std::make_shared<rtp::InactiveStunConnectionPacketDroppingFilter<RtcpPayloadFlow>>(provider, derived);
    *destination = std::make_shared<SocketSendingRtcpDestination>(socketManager, provider, derived);
}

std::shared_ptr<StreamOriginToRtcpPipelinesAdapter> RtcpDestinationFactory::CreateStreamOriginToRtcpPipelinesAdapter(
    const parsing::RtcpSenderSsrc& senderSsrc, const std::shared_ptr<const RtcpPipelineRetriever>& pipelineRetriever,
    const std::shared_ptr<IRtcpDestinationOrigin>& origin, const std::shared_ptr<ISenderReportResponder>& responder,
    const std::shared_ptr<threading::IDispatcher>& dispatcher, const std::shared_ptr<logging::Logger>& logger) const {
    auto adapter = std::make_shared<StreamOriginToRtcpPipelinesAdapter>(
        senderSsrc, origin, pipelineRetriever, messageToPayloadConverter_, responder, dispatcher, DeriveLogger(logger));
    // Initialize runs once the adapter is owned by a shared pointer, so callers receive it ready
    // and don't call it themselves.
    adapter->Initialize();
    return adapter;
}

// Each call makes a separate throttle, so one pipeline's picture loss messages don't use up the
// interval of another.
std::shared_ptr<ThrottlingRtcpMessageHandler> RtcpDestinationFactory::CreatePliThrottlingMessageHandler() const {
    return std::make_shared<ThrottlingRtcpMessageHandler>(&ThrottlingRtcpMessageHandler::HasPictureLossIndication,
                                                          kPliMinimumInterval, timeProvider_);
}

// Prepares the protection filters first, then the message handlers, and only then fills the
// builder, where the order of the AddFilter calls is the order of the stages. Both out-parameters
// are written at the very end.
bool RtcpDestinationFactory::TryCreateRtcpDestinationPipeline(
    DestinationPipelineType type, const std::optional<rtp::parsing::RtpSsrc>& ssrc,
    const std::shared_ptr<const IRtcpStatisticsHandlerFactory>& statisticsHandlerFactory,
    const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& retriever,
    const std::shared_ptr<RtcpPayloadFilter>& dispatchingFilter,
    std::initializer_list<std::shared_ptr<RtcpPayloadFilter>> firstFilters,
    std::initializer_list<std::shared_ptr<RtcpPayloadFilter>> secondFilters,
    const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<Pipeline>* pipeline,
    std::unique_ptr<disposable::IDisposable>* registration) const {
    const auto derivedLogger = DeriveLogger(logger);
    std::vector<std::shared_ptr<RtcpPayloadFilter>> protection;
    // 0 stays in place when protection is off. IdentifyKey never returns it, so clear traffic
    // can't share an identity with a key.
    SrtcpIndexCounters::KeyIdentity key = 0;
    if (retriever->IsEnabled()) {
        std::vector<protocol::crypto::ProtectionProfileAndCryptoKey> candidates;
        // Local keys, because this side is the sender. The early return comes before any
        // statistics are registered, so there is nothing to undo.
        if (!retriever->TryGetProtectionProfilesAndCryptoKeys(protocol::crypto::CryptoType::Local, &candidates) ||
            candidates.empty()) {
            return false;
        }
        // Only the first candidate is used, so the retriever's order decides which profile
        // protects the pipeline.
        const auto& profile = candidates.front().protectionProfile;
        const auto& cryptoKey = candidates.front().cryptoKey;
        key = IdentifyKey(*cryptoKey);
        // Encryption and tagging share this keychain, so both work from the same master key; its
        // labels are limited to those for RTCP.
        const auto keychain = std::make_shared<rtp::RtpKeychain>(
            keyDerivationCalculatorFactory_->CreateRtpKeyDerivationCalculator(profile), profile, cryptoKey,
            rtp::RtpKeychain::kSupportedRtcpKeyLabels, 0, derivedLogger);
        // The order follows the SRTCP packet layout: the tag covers the encrypted portion and the
        // index word, so tagging must come after both. If it came earlier, the receiver would
        // compute a different tag and reject the packet. The order assertion comes last and sees
        // the finished packets.
        protection = {
            std::make_shared<EncryptingRtcpDestination>(
                bufferFactory_, cryptographerFactory_->CreateRtpPayloadCryptographer(profile), keychain),
            std::make_shared<PayloadIndexAddingRtcpDestination>(true, bufferFactory_, indexWriter_),
            std::make_shared<AuthenticationTaggingRtcpDestination>(
                bufferFactory_, tagCalculatorFactory_->CreateRtcpAuthenticationTagCalculator(), profile, keychain),
            std::make_shared<InOrderPacketAssertingRtcpDestination>(timeProvider_, derivedLogger),
        };
    }
    // This comes after the key lookup, so a Subscription with neither SSRC nor local key returns
    // false instead of failing the check.
    TAVRIN_CHECK(type != DestinationPipelineType::kSubscription || ssrc.has_value(),
                 "RtcpMediaSsrc has to be initialized");
    // Handed out on success even when it holds nothing, so the caller gets a non-null registration
    // without statistics too.
    auto registrations = std::make_unique<disposable::DisposableList>();
    std::unique_ptr<disposable::IDisposable> statisticsRegistration;
    // An Origin pipeline passes no SSRC to the statistics, even if the caller supplied one.
    const auto statistics =
        statisticsHandlerFactory == nullptr
            ? nullptr
            : statisticsHandlerFactory->CreateStatisticsUpdatingRtcpSource(
                  rtp::StatisticsType::Outgoing, type == DestinationPipelineType::kSubscription ? ssrc : std::nullopt,
                  &statisticsRegistration);
    if (statisticsRegistration) {
        registrations->AddDisposable(std::move(statisticsRegistration));
    }
    // The throttle is listed ahead of the statistics; keep it so, as the statistics are there to
    // count what is sent.
    std::vector<std::shared_ptr<IRtcpDecryptedCompoundMessageHandler>> handlers{CreatePliThrottlingMessageHandler()};
    if (statistics != nullptr) {
        handlers.push_back(statistics);
    }
    const auto decoding = std::make_shared<DecodingRtcpMessageFilter>(std::move(handlers), payloadToMessageConverter_);

    const auto builder = pipelineFactory_->CreatePayloadPipelineBuilder(derivedLogger);
    // First, so that the stages behind it, several of them with state of their own, come after the
    // change of thread.
    builder->AddFilter(dispatchingFilter);
    for (const auto& filter : firstFilters) {
        builder->AddFilter(filter);
    }
    // Numbered behind the throttle, so a held-back message leaves no gap in the indexes.
    builder->AddFilter(decoding);
    // Added for clear traffic as well, then with identity 0. It has to precede protection, because
    // encryption and the index word both depend on the number.
    builder->AddFilter(std::make_shared<RtcpPayloadSequenceNumberingFilter>(indexCounters_, key));
    // Empty when protection is off; payloads then go from numbering straight to the second
    // filters.
    for (const auto& filter : protection) {
        builder->AddFilter(filter);
    }
    // These see the final bytes, already encrypted and tagged if protection is on, which makes
    // this the place for a stage that writes to a socket.
    for (const auto& filter : secondFilters) {
        builder->AddFilter(filter);
    }
    *pipeline = builder->BuildPayloadPipeline();
    *registration = std::move(registrations);
    return true;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
