// Per-packet cost of the RTP send path's assembly line (create, initialize, SRTP encrypt, write the
// header, close) and of the NACK filter on the receive path, with allocations per packet. The
// reference in the same run is the least any send path does: one copy of the packet into a buffer
// allocated for it.
#include "Rtp/EncryptingRtpStreamDestination.h"
#include "Rtp/HeaderSerializingRtpStreamDestination.h"
#include "Rtp/IMissingPacketHandler.h"
#include "Rtp/NackingDetectMissingPacketsFilter.h"
#include "Rtp/Parsing/RtpHeaderExtensionWriter.h"
#include "Rtp/Parsing/RtpMessageWriter.h"
#include "Rtp/RtpAssemblyLineClosingFilter.h"
#include "Rtp/RtpAssemblyLineCreatingFilter.h"
#include "Rtp/RtpAssemblyLineInitializingFilter.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <cstring>
#include <memory>
#include <optional>

namespace {

using namespace tavrin;
using namespace tavrin::protocol::rtp;
using pipeline::Payload;
using pipeline::PayloadContainer;
using ContainerSink = pipeline::MediaSinkHandler2<PayloadContainer&&>;
using SharedSink = pipeline::MediaSinkHandler2<const std::shared_ptr<Payload>&>;

// A packet is 1212 bytes: this payload behind a 12-byte RTP header. The copy reference and the
// send path both take their packets from `MakeRtp`, so a change here moves both and keeps them
// comparable.
constexpr size_t kPayloadLength = 1200;
constexpr uint32_t kSsrc = 0x11223344;

// Builds a packet whose buffer has 12 bytes in front for the header. The header's fields are given
// as metadata, not written as bytes. The RTP timestamp follows the sequence number: 2 gives 6000.
std::shared_ptr<Payload> MakeRtp(const std::shared_ptr<const memory::BufferFactory>& factory, uint64_t sequence) {
    memory::Buffer2 data = factory->CreateBuffer2(12 + kPayloadLength, 12 + kPayloadLength);
    pipeline::rtp::RtpPayloadInfo info;
    info.type = 96;
    // Must equal the 12 added to the buffer length above, since it tells the readers of this
    // payload where the media bytes start.
    info.headerSize = 12;
    pipeline::PayloadBuilder builder;
    builder.WithMediaData(std::move(data))
        .WithMediaType(pipeline::MediaType::kRtp)
        .WithSequenceNumber(sequence)
        .WithRtpTimeStamp(sequence * 3000)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(kSsrc))
        .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp));
    return builder.BuildPayloadWithMoving();
}

// Takes a new buffer in each pass and frees it at the end of that pass, so the allocation, the
// copy and the release are all in the figure.
void BM_CopyIntoNewBufferReference(benchmark::State& state) {
    const auto factory = std::make_shared<memory::BufferFactory>();
    const auto packet = MakeRtp(factory, 1);
    const uint8_t* source = packet->GetBuffer2().GetFragment(0).GetBytes();
    // Stands after the set-up and right before the loop, so that the factory and the source packet
    // are made outside its scope. The other benchmarks here keep the same order.
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        // Asks for 1222 bytes: 12 of header, 1200 of payload and 10 more, the length of an 80-bit
        // SRTP tag. The copy below fills the first 1212.
        memory::Buffer2 copy = factory->CreateBuffer2(12 + kPayloadLength + 10, 2048);
        std::memcpy(copy.GetFragment(0).GetBytes(), source, 12 + kPayloadLength);
        // Makes the address of the copy visible to the outside, so that the compiler cannot drop a
        // copy nobody reads.
        benchmark::DoNotOptimize(copy.GetFragment(0).GetBytes());
    }
}
BENCHMARK(BM_CopyIntoNewBufferReference);

// Offers one candidate key through the list call and reports no verified one, so a caller has to
// work from the list. Setting a verified key is ignored, and the answers stay the same for the
// whole run.
class FixedKeyRetriever : public protocol::crypto::IDtlsContextRetriever {
public:
    void Print(std::ostream* stream) const override { *stream << "FixedKeyRetriever"; }
    bool IsEnabled() const override { return true; }
    bool TryGetProtectionProfilesAndCryptoKeys(
        protocol::crypto::CryptoType,
        std::vector<protocol::crypto::ProtectionProfileAndCryptoKey>* out) const override {
        memory::BufferFactory factory;
        // AES-128 takes a 16-byte key, and the SRTP profile named below a 14-byte salt; both
        // lengths have to change together with the profile.
        memory::Buffer2 key = factory.CreateBuffer2(16, 16);
        memory::Buffer2 salt = factory.CreateBuffer2(14, 14);
        out->push_back({protocol::crypto::kSrtpAes128CmSha1_80,
                        std::make_shared<const protocol::crypto::SrtpCryptoKey>(std::move(key), std::move(salt)),
                        boost::none});
        return true;
    }
    bool TryGetVerifiedProtectionProfileAndCryptoKey(protocol::crypto::CryptoType,
                                                     protocol::crypto::ProtectionProfileAndCryptoKey*) const override {
        return false;
    }
    void SetVerifiedProtectionProfileAndCryptoKey(protocol::crypto::CryptoType,
                                                  const protocol::crypto::ProtectionProfileAndCryptoKey&) override {}
};

// Sends ready-made packets through the five filters and counts those that come out. The filters
// are joined by the sinks passed to `ApplyFilter`.
void BM_AssemblyLineSendPath(benchmark::State& state) {
    const auto factory = std::make_shared<memory::BufferFactory>();
    const auto logger = std::make_shared<logging::Logger>("Bench", boost::none, false);
    const auto counter = std::make_shared<RtpRolloverCounter>(0);
    const auto keychain = std::make_shared<RtpKeychain>(
        std::make_shared<RtpKeyDerivationCalculatorFactory>(factory), std::make_shared<FixedKeyRetriever>(),
        RtpKeychain::kSupportedRtpKeyLabels, 0, protocol::sdp::SdpMediaValueType::kVideo, logger);
    RtpAssemblyLineCreatingFilter creator(factory, true, 10);
    RtpAssemblyLineInitializingFilter initializer(RtpAssemblyLineInitializingFilter::CopyExtent::kThroughPayload, false,
                                                  true, true, true, nullptr);
    EncryptingRtpStreamDestination encryptor(nullptr, std::make_shared<RtpPayloadCryptographerFactory>(factory),
                                             counter, factory, keychain, logger);
    HeaderSerializingRtpStreamDestination serializer(nullptr,
                                                     std::make_shared<protocol::rtp::parsing::RtpMessageWriter>(
                                                         factory, protocol::rtp::parsing::RtpHeaderExtensionWriter()));
    RtpAssemblyLineClosingFilter closer;
    size_t sent = 0;
    // The sinks are declared from the last stage to the first because each lambda captures the
    // next one by reference. `end` counts a container only if it still holds a payload.
    const ContainerSink end([&](PayloadContainer&& done) { sent += done.payload != nullptr ? 1 : 0; });
    const ContainerSink close([&](PayloadContainer&& c) { closer.ApplyFilter(std::move(c), end); });
    const ContainerSink serialize([&](PayloadContainer&& c) { serializer.ApplyFilter(std::move(c), close); });
    const ContainerSink encrypt([&](PayloadContainer&& c) { encryptor.ApplyFilter(std::move(c), serialize); });
    const ContainerSink initialize([&](PayloadContainer&& c) { initializer.ApplyFilter(std::move(c), encrypt); });
    // Packets made beforehand: the loop measures the line only.
    std::vector<std::shared_ptr<Payload>> packets;
    // The loop goes round these 1024 packets, so sequence numbers 0 to 1023 come again after 1024
    // passes.
    for (uint64_t n = 0; n < 1024; ++n) {
        packets.push_back(MakeRtp(factory, n));
    }
    // Packet 0 goes through here and again as the first one of the loop, since `next` starts at 0.
    // `sent` therefore counts one packet more than the loop sends.
    creator.ApplyFilter(PayloadContainer(packets[0]), initialize);  // first packet derives the keys
    size_t next = 0;
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        // The container is made from an lvalue, so the vector keeps its own reference and the
        // packet is still there for the next round.
        creator.ApplyFilter(PayloadContainer(packets[next]), initialize);
        next = (next + 1) % packets.size();
    }
    benchmark::DoNotOptimize(sent);
}
BENCHMARK(BM_AssemblyLineSendPath);

// Time stands still unless `RunNack` writes `now`, which makes the timeouts depend on packet
// numbers and not on the speed of the machine. The steady clock is the one that moves; the other
// readings are constant.
class SteadyClock : public environment::ITimeProvider {
public:
    std::time_t GetTime() const override { return 0; }
    boost::posix_time::ptime GetPosixLocalTime() const override { return {}; }
    boost::posix_time::ptime GetPosixUniversalTime() const override { return {}; }
    SteadyClockTimePoint GetSteadyClockTimePoint() const override { return SteadyClockTimePoint(now); }
    SystemClockTimePoint GetSystemClockTimePoint() const override { return {}; }
    std::chrono::microseconds now{1000000000};
};

// Adds up the entries of each map it is given, so a number requested twice counts twice. The
// counter is mutable because the interface's method is const.
class CountingHandler : public IMissingPacketHandler {
public:
    void Print(std::ostream* stream) const override { *stream << "CountingHandler"; }
    void HandleMissingPackets(const std::shared_ptr<Payload>&,
                              std::map<uint64_t, MissingPacketType>&& missing) const override {
        requested += missing.size();
    }
    mutable size_t requested = 0;
};

// Every lossPeriod-th packet is lost (0: none); packets arrive 1 ms apart.
void RunNack(benchmark::State& state, size_t lossPeriod) {
    const auto clock = std::make_shared<SteadyClock>();
    const auto handler = std::make_shared<CountingHandler>();
    NackingDetectMissingPacketsFilter::Parameters parameters;
    // At one packet per millisecond these intervals span 700, 10 and 100 packets. With every
    // twentieth packet lost, 100 ms covers five losses.
    parameters.maxRetransmitPayloadAge.interval = std::chrono::milliseconds(700);
    parameters.initialRetransmitTimeout.interval = std::chrono::milliseconds(10);
    parameters.retryRetransmitTimeout.interval = std::chrono::milliseconds(100);
    parameters.maxRetransmitRequestsPerPacket = 3;
    parameters.maxPendingRetransmitRequests = 10;
    const auto logger = std::make_shared<logging::Logger>("Bench", boost::none, false);
    auto filter = std::make_unique<NackingDetectMissingPacketsFilter>(parameters, clock, handler, logger);
    std::vector<std::shared_ptr<Payload>> packets;
    // Numbers run from 1 to 65536. A loss period of 20 leaves out 3276 of them and so yields 62260
    // packets; the skipped numbers are the gaps the filter has to find.
    for (uint64_t n = 1; n <= 1 << 16; ++n) {
        if (lossPeriod != 0 && n % lossPeriod == 0) {
            continue;
        }
        pipeline::PayloadBuilder builder;
        builder.WithMediaType(pipeline::MediaType::kRtp)
            .WithSequenceNumber(n)
            .WithTimeStamp(Payload::TimeStamp(static_cast<int64_t>(n) * 1000))
            .WithLocalTimeStamp(Payload::TimeStamp(static_cast<int64_t>(n) * 1000));
        packets.push_back(builder.BuildPayloadWithMoving());
    }
    size_t passed = 0;
    const SharedSink sink([&](const std::shared_ptr<Payload>&) { ++passed; });
    size_t next = 0;
    tavrin::bench::AllocationScope allocations(state);
    for (auto _ : state) {
        // A new round needs a new filter, or number 1 would follow 65536 in a filter that has
        // already seen both. The exchange is kept out of the timing. The handler stays, so its
        // count runs on over the rounds.
        if (next == packets.size()) {
            state.PauseTiming();
            next = 0;
            filter = std::make_unique<NackingDetectMissingPacketsFilter>(parameters, clock, handler, logger);
            state.ResumeTiming();
        }
        // The clock is set to the packet's own arrival time before the filter sees it, so that
        // "now" and the packet agree.
        clock->now = packets[next]->GetLocalTimeStamp();
        filter->ApplyFilter(packets[next++], sink);
    }
    // Divides by the packets delivered, not by the numbers sent: one request for each loss at a
    // period of 20 gives 1/19, about 0.053, and not 0.05.
    state.counters["requested/packet"] =
        benchmark::Counter(static_cast<double>(handler->requested), benchmark::Counter::kAvgIterations);
}

void BM_NackInOrder(benchmark::State& state) {
    RunNack(state, 0);
}
void BM_NackFivePercentLoss(benchmark::State& state) {
    // Loses numbers 20, 40, 60 and so on: single packets, with 19 delivered between two losses.
    RunNack(state, 20);
}
BENCHMARK(BM_NackInOrder);
BENCHMARK(BM_NackFivePercentLoss);

}  // namespace
