// Received RTCP bytes through a connection's receive path in the clear: conversion, decoding, the
// picture-loss throttle and both feeding sources over streams that own the SSRCs of the seeds.
// Nothing a peer sends may throw or read out of bounds.
#include "Common/Environment/TimeProvider.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Protocol/Rtcp/RtcpSourceRetriever.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "Rtcp/RtcpBufferToPipelinePayloadConverter.h"
#include "Rtcp/RtcpMessageToPipelinePayloadConverter.h"
#include "Rtcp/RtcpSourceFactory.h"

#include <boost/log/core/core.hpp>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

using namespace tavrin;
using namespace tavrin::protocol::rtcp;

// Reports protection as disabled and offers no profiles or keys: both getters return false without
// touching their output. This keeps the receive path in the clear, so input bytes reach the RTCP
// parsers without having to pass authentication first.
class Clear final : public protocol::crypto::IDtlsContextRetriever {
public:
    void Print(std::ostream* stream) const override { *stream << "Clear"; }
    bool IsEnabled() const override { return false; }
    bool TryGetProtectionProfilesAndCryptoKeys(
        protocol::crypto::CryptoType, std::vector<protocol::crypto::ProtectionProfileAndCryptoKey>*) const override {
        return false;
    }
    bool TryGetVerifiedProtectionProfileAndCryptoKey(protocol::crypto::CryptoType,
                                                     protocol::crypto::ProtectionProfileAndCryptoKey*) const override {
        return false;
    }
    void SetVerifiedProtectionProfileAndCryptoKey(protocol::crypto::CryptoType,
                                                  const protocol::crypto::ProtectionProfileAndCryptoKey&) override {}
};

// Stands in for the sending side of a stream and discards what is published to it. The harness
// therefore checks only that getting here neither throws nor reads out of bounds, not which
// reports arrive. Its identifier, 1, differs from the 2 that Subscription returns.
class Origin final : public IRtcpSourceOrigin {
public:
    void PublishSenderReport(const std::shared_ptr<parsing::RtcpSenderReportPacket>&) override {}
    void PublishBye(const std::shared_ptr<parsing::RtcpGoodbyePacket>&) override {}
    void PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
        const TavrinTemporaryMaximumMediaStreamBitRateNotification&) override {}
    protocol::rtp::StreamIdentifier GetIdentifier() const override { return protocol::rtp::StreamIdentifier(1); }
    // The disposable is taken by value and not stored, so it is destroyed once the call is over
    // rather than living as long as the origin.
    void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}
};

// The receiving counterpart of Origin, with the same discarding behaviour. The subscription
// identifier 7 and the stream identifier 2 are fixed, so all instances registered below look like
// the same subscription under different SSRCs.
class Subscription final : public IRtcpSourceSubscription {
public:
    void Print(std::ostream* stream) const override { *stream << "Subscription"; }
    void PublishReceiverReport(const ReceiverReport&) override {}
    void PublishKeyFrameRequest(const KeyFrameRequest&) override {}
    void PublishResendPacketRequest(const protocol::rtp::ResendPacketRequest&) override {}
    void PublishTemporaryMaximumMediaStreamBitRate(const TemporaryMaximumMediaStreamBitRateRequest&) override {}
    protocol::rtp::SubscriptionStreamIdentifier GetStreamSubscriptionId() const override {
        return protocol::rtp::SubscriptionStreamIdentifier(7);
    }
    protocol::rtp::StreamIdentifier GetIdentifier() const override { return protocol::rtp::StreamIdentifier(2); }
    void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}
};

// Gives the converter a printable source to go with each buffer; the text is constant and carries
// no information about the input.
class Printable final : public system::IPrintable {
public:
    void Print(std::ostream* stream) const override { *stream << "fuzz"; }
};

// Holds the whole path from raw buffer to feeding sources. Members are initialised in the order
// they are declared, and several initialisers use earlier members, so that order must be kept:
// sources, for instance, needs bufferFactory, logger, readers and clock to exist already. The
// constructor body runs after all of them and does the wiring.
struct ReceivePath {
    ReceivePath() {
        boost::log::core::get()->set_logging_enabled(false);
        // Each SSRC is registered both as an origin and as a subscription, so a packet naming
        // 0x11223344 can find a match in either feeding source. Seeds have to use one of these
        // three values to get beyond the SSRC lookup; 0 is included as an ordinary entry.
        for (const uint32_t ssrc : {0x11223344u, 0x55667788u, 0u}) {
            origins->AddSource(protocol::rtp::parsing::RtpSsrc(ssrc), std::make_shared<Origin>());
            subscriptions->AddSource(protocol::rtp::parsing::RtpSsrc(ssrc), std::make_shared<Subscription>());
        }
        std::unique_ptr<disposable::IDisposable> registration;
        // Fills pipeline, through which the accepted inputs are later pushed. One feeding source
        // looks up origins and the other subscriptions, in the two retrievers filled just above.
        sources.TryCreateRtcpSourcePipeline(
            std::nullopt, retriever, nullptr, logger,
            {sources.CreateStreamOriginFeedingRtcpSource(origins, logger),
             sources.CreateStreamSubscriptionFeedingRtcpSource(subscriptions, {}, nullptr, logger)},
            &pipeline, &registration);
    }

    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<logging::Logger> logger =
        std::make_shared<logging::Logger>("RtcpReceivePathFuzzer", boost::none, false);
    // Declared before sources and fromBuffer because both take readers and writers from it while
    // they are being initialised.
    parsing::RtcpMessageReaderFactory readers{bufferFactory};
    std::shared_ptr<environment::TimeProvider> clock = std::make_shared<environment::TimeProvider>();
    std::shared_ptr<Clear> retriever = std::make_shared<Clear>();
    RtcpSourceFactory sources{
        bufferFactory,
        std::make_shared<pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>>(logger),
        std::make_shared<PipelinePayloadToRtcpMessageConverter>(readers.GetDecryptedCompoundMessageReader()),
        std::make_shared<RtcpAuthenticationTagCalculatorFactory>(bufferFactory),
        std::make_shared<protocol::rtp::RtpKeyDerivationCalculatorFactory>(bufferFactory),
        std::make_shared<protocol::rtp::RtpPayloadCryptographerFactory>(bufferFactory),
        readers.GetEncryptedMessageReader(),
        readers.GetIndexWriter(),
        clock,
        logger};
    // Turns a raw buffer into a pipeline payload. It uses the same readers object and the same
    // clock as sources, so both halves of the path parse and take time from common objects.
    RtcpBufferToPipelinePayloadConverter fromBuffer{
        readers.GetEncryptedMessageReader(), readers.GetDecryptedCompoundMessageReader(),
        std::make_shared<RtcpMessageToPipelinePayloadConverter>(readers.GetDecryptedCompoundMessageWriter(), clock),
        bufferFactory};
    std::shared_ptr<const system::IPrintable> source = std::make_shared<Printable>();
    std::shared_ptr<RtcpSourceRetriever<IRtcpSourceOrigin>> origins =
        std::make_shared<RtcpSourceRetriever<IRtcpSourceOrigin>>();
    std::shared_ptr<RtcpSourceRetriever<IRtcpSourceSubscription>> subscriptions =
        std::make_shared<RtcpSourceRetriever<IRtcpSourceSubscription>>();
    // Stays null through member initialisation and is set in the constructor body, because
    // building it needs the factory, the retriever and both SSRC tables.
    std::shared_ptr<RtcpSourceFactory::Pipeline> pipeline;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first call and kept, so state held in the pipeline carries over between inputs.
    // An outcome may therefore depend on the inputs that ran before it.
    static ReceivePath path;
    // Leaves before a zero-length block and fragment would be made, so the converter is given at
    // least one byte.
    if (size == 0) {
        return 0;
    }
    // A private block of exactly size bytes lets a memory checker see any read past the datagram.
    // The array deleter matches new[].
    std::shared_ptr<uint8_t> block(new uint8_t[size], std::default_delete<uint8_t[]>());
    std::memcpy(block.get(), data, size);
    const memory::Buffer2 buffer(memory::BufferFragment(block, size, size, 0));
    std::shared_ptr<pipeline::Payload> payload;
    // A refused input ends here without an error. The payload is used only when the converter
    // returns true.
    if (path.fromBuffer.TryBuildMessage(memory::Buffer2View<const uint8_t*>(buffer), path.retriever, path.source,
                                        &payload)) {
        // Nothing is compared afterwards, as the sinks drop what they get. Failures show up as an
        // exception leaving this function, which ends the process, or as a memory checker's
        // report.
        path.pipeline->ApplyFilters(payload);
    }
    return 0;
}
