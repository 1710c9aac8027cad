// One compound RTCP message per iteration through a connection's two halves: the send pipeline
// (numbering, PLI throttle, SRTCP protection), then the receive side (conversion, tag check,
// decryption, decoding, dispatch to the feeding sources and the stream they publish on), with
// allocations counted. Compounds: [RR, NACK with 2 entries] (argument 0), [SR, SDES] (1). The
// reference in the same run is libsrtp2 protecting and unprotecting the same bytes.
#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Protocol/Crypto/SrtpCryptoKey.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Protocol/Rtcp/RtcpSourceRetriever.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "Rtcp/RtcpBufferToPipelinePayloadConverter.h"
#include "Rtcp/RtcpDestinationFactory.h"
#include "Rtcp/RtcpMessageToPipelinePayloadConverter.h"
#include "Rtcp/RtcpSourceFactory.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <srtp2/srtp.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace tavrin;
using namespace tavrin::protocol::rtcp;
using RtcpSessionBenchView = memory::Buffer2View<const uint8_t*>;
using Candidate = protocol::crypto::ProtectionProfileAndCryptoKey;

// The first 16 bytes are the AES key and the last 14 the salt. Retriever splits them there, while
// libsrtp2 takes all 30 in one piece, so both benchmarks run under the same key.
constexpr std::array<uint8_t, 30> kKeyAndSalt = {0xe1, 0xf9, 0x7a, 0x0d, 0x3e, 0x01, 0x8b, 0xe0, 0xd6, 0x4f,
                                                 0xa3, 0x2c, 0x06, 0xde, 0x41, 0x39, 0x0e, 0xc6, 0x75, 0xad,
                                                 0x49, 0x8a, 0xfe, 0xeb, 0xb6, 0x96, 0x0b, 0x3a, 0xab, 0xe6};

// Indexed by the benchmark argument. Connection::messages is filled in the same order, so one
// index means the same compound in both benchmarks.
const std::vector<std::vector<uint8_t>> kCompounds = {
    {0x80, 0xc9, 0x00, 0x01, 0x11, 0x22, 0x33, 0x44, 0x81, 0xcd, 0x00, 0x04, 0x11, 0x22,
     0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x00, 0x64, 0x00, 0x02, 0x00, 0xc8, 0x00, 0x00},
    {0x80, 0xc8, 0x00, 0x06, 0x11, 0x22, 0x33, 0x44, 0xe0, 0x20, 0xa2, 0xa9, 0x52, 0xa5, 0x3f,
     0xc0, 0x00, 0x01, 0x5f, 0x90, 0x00, 0x00, 0x00, 0x46, 0x00, 0x00, 0x12, 0x1d, 0x81, 0xca,
     0x00, 0x03, 0x11, 0x22, 0x33, 0x44, 0x01, 0x04, 0x61, 0x62, 0x63, 0x64, 0x00, 0x00},
};

memory::Buffer2 Bytes(const memory::BufferFactory& factory, const uint8_t* data, size_t size) {
    memory::Buffer2 buffer = factory.CreateBuffer2(size, factory.CalculateBufferCapacity(size));
    std::memcpy(buffer.GetFragment(0).GetBytes(), data, size);
    return buffer;
}

// Both directions under one key, as the two ends of a connection see it.
class Retriever final : public protocol::crypto::IDtlsContextRetriever {
public:
    // The split at 16 bytes has to agree with the profile, which uses a 128-bit key and a 14-byte
    // salt.
    explicit Retriever(const memory::BufferFactory& factory) {
        candidate.protectionProfile = protocol::crypto::kSrtpAes128CmSha1_80;
        candidate.cryptoKey = std::make_shared<const protocol::crypto::SrtpCryptoKey>(
            Bytes(factory, kKeyAndSalt.data(), 16), Bytes(factory, kKeyAndSalt.data() + 16, 14));
    }
    void Print(std::ostream* stream) const override { *stream << "Retriever"; }
    bool IsEnabled() const override { return true; }
    // Both lookups ignore the crypto type and yield the one candidate, so what the send pipeline
    // protects can be opened on the receive side.
    bool TryGetProtectionProfilesAndCryptoKeys(protocol::crypto::CryptoType,
                                               std::vector<Candidate>* out) const override {
        out->push_back(candidate);
        return true;
    }
    // Succeeds from the first call on, so a verified key is available without one having been set
    // before. That is also why the setter below can ignore its argument.
    bool TryGetVerifiedProtectionProfileAndCryptoKey(protocol::crypto::CryptoType, Candidate* out) const override {
        *out = candidate;
        return true;
    }
    void SetVerifiedProtectionProfileAndCryptoKey(protocol::crypto::CryptoType, const Candidate&) override {}
    Candidate candidate;
};

// Runs the rest of the pipeline at once: the hop of a pipeline already on its thread.
class SameThreadFilter final : public RtcpPayloadFilter {
public:
    void Print(std::ostream* stream) const override { *stream << "SameThreadFilter[]"; }
    // The sink is called before this returns, so this filter adds no thread hop.
    // ProtectUnprotectDispatch relies on that when it reads the captured payload directly after
    // ApplyFilters.
    void ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) override { sink(payload); }
};

// Keeps the payload that leaves the send pipeline, so that the benchmark can feed its bytes to the
// receive side in place of a network.
class Capture final : public RtcpPayloadFilter {
public:
    void Print(std::ostream* stream) const override { *stream << "Capture[]"; }
    void ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) override {
        // Each message replaces the one before, so the payload must be used before the next send.
        last = payload;
        sink(payload);
    }
    std::shared_ptr<pipeline::Payload> last;
};

// Stands for the stream whose origin reports are published. It only counts, which lets the
// benchmark prove that messages arrived at the end of the path without adding much work to it.
class CountingOrigin final : public IRtcpSourceOrigin {
public:
    void PublishSenderReport(const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>&) override {
        ++events;
    }
    void PublishBye(const std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>&) override { ++events; }
    void PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
        const TavrinTemporaryMaximumMediaStreamBitRateNotification&) override {
        ++events;
    }
    protocol::rtp::StreamIdentifier GetIdentifier() const override { return protocol::rtp::StreamIdentifier(1); }
    void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}
    uint64_t events = 0;
};

// The counterpart for feedback addressed to a subscriber, such as receiver reports and requests to
// resend packets. Its count is added to that of the origin.
class CountingSubscription final : public IRtcpSourceSubscription {
public:
    void Print(std::ostream* stream) const override { *stream << "CountingSubscription[]"; }
    void PublishReceiverReport(const ReceiverReport&) override { ++events; }
    void PublishKeyFrameRequest(const KeyFrameRequest&) override { ++events; }
    void PublishResendPacketRequest(const protocol::rtp::ResendPacketRequest&) override { ++events; }
    void PublishTemporaryMaximumMediaStreamBitRate(const TemporaryMaximumMediaStreamBitRateRequest&) override {
        ++events;
    }
    protocol::rtp::SubscriptionStreamIdentifier GetStreamSubscriptionId() const override {
        return protocol::rtp::SubscriptionStreamIdentifier(7);
    }
    protocol::rtp::StreamIdentifier GetIdentifier() const override { return protocol::rtp::StreamIdentifier(2); }
    void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}
    uint64_t events = 0;
};

class NoStatistics final : public IRtcpStatisticsHandlerFactory {
public:
    std::shared_ptr<IRtcpDecryptedCompoundMessageHandler> CreateStatisticsUpdatingRtcpSource(
        protocol::rtp::StatisticsType, const std::optional<protocol::rtp::parsing::RtpSsrc>&,
        std::unique_ptr<disposable::IDisposable>*) const override {
        // No handler is supplied and the registration is left untouched, so statistics add no work
        // to the measured path.
        return nullptr;
    }
};

class Printable final : public system::IPrintable {
public:
    void Print(std::ostream* stream) const override { *stream << "bench"; }
};

// Both ends of one connection in a single object. The send pipeline ends in capture and the
// receive pipeline in the two counters. All members are initialised before the constructor body
// runs, in the order of declaration, so those built from bufferFactory, logger or the converters
// must stay below them.
struct Connection {
    Connection() {
        // Dispatch looks up its target by SSRC. Both values occur in kCompounds; a compound
        // changed to use others would no longer reach these counters.
        origins->AddSource(protocol::rtp::parsing::RtpSsrc(0x11223344), origin);
        subscriptions->AddSource(protocol::rtp::parsing::RtpSsrc(0x55667788), subscription);
        std::unique_ptr<disposable::IDisposable> registration;
        destinations.TryCreateRtcpDestinationPipeline(
            RtcpDestinationFactory::DestinationPipelineType::kOrigin, std::nullopt, std::make_shared<NoStatistics>(),
            retriever, std::make_shared<SameThreadFilter>(), {}, {capture}, logger, &sendPipeline, &registration);
        // Moving the registration out leaves the pointer empty, ready for the second pipeline.
        registrations.push_back(std::move(registration));
        sources.TryCreateRtcpSourcePipeline(
            std::nullopt, retriever, nullptr, logger,
            {sources.CreateStreamOriginFeedingRtcpSource(origins, logger),
             sources.CreateStreamSubscriptionFeedingRtcpSource(subscriptions, {}, nullptr, logger)},
            &receivePipeline, &registration);
        registrations.push_back(std::move(registration));
        // The compounds are decoded once in advance, so the send half of the benchmark starts from
        // a finished message and does not measure this parsing.
        for (const auto& bytes : kCompounds) {
            const memory::Buffer2 buffer = Bytes(*bufferFactory, bytes.data(), bytes.size());
            std::shared_ptr<protocol::rtcp::parsing::RtcpDecryptedCompoundMessage> message;
            readers.GetDecryptedCompoundMessageReader()->TryBuildMessage(RtcpSessionBenchView(buffer), 0, &message);
            messages.push_back(message);
        }
    }

    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("RtcpSessionBench", boost::none, false);
    protocol::rtcp::parsing::RtcpMessageReaderFactory readers{bufferFactory};
    std::shared_ptr<environment::TimeProvider> clock = std::make_shared<environment::TimeProvider>();
    std::shared_ptr<RtcpMessageToPipelinePayloadConverter> toPayload =
        std::make_shared<RtcpMessageToPipelinePayloadConverter>(readers.GetDecryptedCompoundMessageWriter(), clock);
    std::shared_ptr<PipelinePayloadToRtcpMessageConverter> toMessage =
        std::make_shared<PipelinePayloadToRtcpMessageConverter>(readers.GetDecryptedCompoundMessageReader());
    std::shared_ptr<Retriever> retriever = std::make_shared<Retriever>(*bufferFactory);
    RtcpDestinationFactory destinations{
        std::make_shared<pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>>(logger),
        toMessage,
        toPayload,
        bufferFactory,
        std::make_shared<RtcpAuthenticationTagCalculatorFactory>(bufferFactory),
        std::make_shared<protocol::rtp::RtpKeyDerivationCalculatorFactory>(bufferFactory),
        std::make_shared<protocol::rtp::RtpPayloadCryptographerFactory>(bufferFactory),
        readers.GetIndexWriter(),
        clock,
        logger};
    // Has its own pipeline factory, tag calculators and cryptographers instead of sharing those of
    // the sending side. The message converter, buffer factory and clock are common to both.
    RtcpSourceFactory sources{bufferFactory,
                              std::make_shared<pipeline::PayloadPipelineFactory2<RtcpPayloadFlow>>(logger),
                              toMessage,
                              std::make_shared<RtcpAuthenticationTagCalculatorFactory>(bufferFactory),
                              std::make_shared<protocol::rtp::RtpKeyDerivationCalculatorFactory>(bufferFactory),
                              std::make_shared<protocol::rtp::RtpPayloadCryptographerFactory>(bufferFactory),
                              readers.GetEncryptedMessageReader(),
                              readers.GetIndexWriter(),
                              clock,
                              logger};
    RtcpBufferToPipelinePayloadConverter fromBuffer{
        readers.GetEncryptedMessageReader(), readers.GetDecryptedCompoundMessageReader(), toPayload, bufferFactory};
    std::shared_ptr<const system::IPrintable> source = std::make_shared<Printable>();
    std::shared_ptr<CountingOrigin> origin = std::make_shared<CountingOrigin>();
    std::shared_ptr<CountingSubscription> subscription = std::make_shared<CountingSubscription>();
    std::shared_ptr<RtcpSourceRetriever<IRtcpSourceOrigin>> origins =
        std::make_shared<RtcpSourceRetriever<IRtcpSourceOrigin>>();
    std::shared_ptr<RtcpSourceRetriever<IRtcpSourceSubscription>> subscriptions =
        std::make_shared<RtcpSourceRetriever<IRtcpSourceSubscription>>();
    std::shared_ptr<Capture> capture = std::make_shared<Capture>();
    std::shared_ptr<RtcpDestinationFactory::Pipeline> sendPipeline;
    std::shared_ptr<RtcpSourceFactory::Pipeline> receivePipeline;
    // Declared after the pipelines and therefore destroyed before them, so the registrations are
    // undone while the pipelines still exist.
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    std::vector<std::shared_ptr<protocol::rtcp::parsing::RtcpDecryptedCompoundMessage>> messages;
};

// Takes one message through both halves: converted to a payload, protected by the send pipeline,
// caught by capture, read back from its bytes and passed to the receive pipeline, which ends in
// the counters.
void ProtectUnprotectDispatch(benchmark::State& state) {
    Connection connection;
    const auto& message = connection.messages[state.range(0)];
    const uint64_t before = connection.origin->events + connection.subscription->events;
    // Opened after the connection is built, so that its construction is not part of the count.
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        std::shared_ptr<pipeline::Payload> payload;
        // The payload is made anew from the same message in each iteration.
        connection.toPayload->TryConvertToPayload(message, pipeline::MediaType::kRtcp, &payload);
        connection.sendPipeline->ApplyFilters(payload);
        std::shared_ptr<pipeline::Payload> received;
        // Reads the protected bytes that the send pipeline has just left in capture, as if they
        // had come from the network.
        if (!connection.fromBuffer.TryBuildMessage(RtcpSessionBenchView(connection.capture->last->GetBuffer2()),
                                                   connection.retriever, connection.source, &received)) {
            state.SkipWithError("not read");
            // Leaves the loop, because received has not been filled and must not go into the
            // pipeline below.
            break;
        }
        connection.receivePipeline->ApplyFilters(received);
    }
    const uint64_t events = connection.origin->events + connection.subscription->events - before;
    // The receive pipeline returns no result here, so a message dropped on the way would only make
    // the benchmark look faster. At least one event per iteration is required: 1,000 iterations
    // with 999 events are reported as an error.
    if (events < static_cast<uint64_t>(state.iterations())) {
        state.SkipWithError("events missing");
    }
}

// libsrtp2 protecting and unprotecting the same compound, in place.
void LibsrtpProtectUnprotect(benchmark::State& state) {
    // A static local, so the library is initialised once per process although the benchmark
    // function is called several times.
    static const bool initialized = srtp_init() == srtp_err_status_ok;
    (void)initialized;
    auto create = [](bool outbound) {
        srtp_policy_t policy;
        // Clears the fields that are not set below, including the pointer to a next policy, which
        // must be null to end the list.
        std::memset(&policy, 0, sizeof(policy));
        srtp_crypto_policy_set_aes_cm_128_hmac_sha1_80(&policy.rtp);
        srtp_crypto_policy_set_aes_cm_128_hmac_sha1_80(&policy.rtcp);
        // The wildcard types let a session accept whichever SSRC the compound carries, but each
        // session works in one direction, hence the separate sender and receiver.
        policy.ssrc.type = outbound ? ssrc_any_outbound : ssrc_any_inbound;
        // The policy takes a non-const pointer, so the constant is copied. The copy only has to
        // live until srtp_create returns, as the session keys are derived there.
        std::array<uint8_t, 30> key = kKeyAndSalt;
        policy.key = key.data();
        policy.window_size = 128;
        srtp_t session = nullptr;
        srtp_create(&session, &policy);
        return session;
    };
    srtp_t sender = create(true);
    srtp_t receiver = create(false);
    const auto& compound = kCompounds[state.range(0)];
    // Protection works in place and appends to the packet. With this profile that is a 4-byte
    // index and a 10-byte tag, so the 28 bytes of the first compound grow to 42.
    std::vector<uint8_t> packet(compound.size() + SRTP_MAX_TRAILER_LEN);
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        // The previous round encrypted and decrypted in this buffer, so each iteration starts
        // again from the original bytes.
        std::memcpy(packet.data(), compound.data(), compound.size());
        // Passed in and out: protecting raises it by the trailer and unprotecting lowers it again,
        // so it has to be reset each time.
        int length = static_cast<int>(compound.size());
        srtp_protect_rtcp(sender, packet.data(), &length);
        // The sender's index rises with each packet, so the receiver's replay check accepts the
        // same compound again and again.
        if (srtp_unprotect_rtcp(receiver, packet.data(), &length) != srtp_err_status_ok) {
            state.SkipWithError("not unprotected");
            break;
        }
        benchmark::DoNotOptimize(packet.data());
    }
    srtp_dealloc(sender);
    srtp_dealloc(receiver);
}

// The range must stay within kCompounds, as the argument is used as an index without a check.
BENCHMARK(ProtectUnprotectDispatch)->DenseRange(0, 1);
BENCHMARK(LibsrtpProtectUnprotect)->DenseRange(0, 1);

}  // namespace
