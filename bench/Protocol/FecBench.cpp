// ULPFEC in RED: encoding one block of media packets into FEC payloads, and the receive-side decoder
// per packet with one loss per block repaired. The reference in the same run is a plain XOR loop over
// the same bytes (what encoding and recovery must at least do). Allocations are counted per
// iteration. The last benchmarks emulate loss (uniform and bursty) over a long stream and report
// the residual loss after FEC, alone and with one NACK retransmission round, as counters.
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadBuilder.h"
#include "Rtp/Fec/FecDecoder.h"
#include "Rtp/Fec/FecHeaderReader.h"
#include "Rtp/Fec/FecMaskArray.h"
#include "Rtp/Fec/FecMessageReader.h"
#include "Rtp/Fec/FecPayloadSetGenerator.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace tavrin::protocol::rtp::fec;
using tavrin::pipeline::Payload;

constexpr size_t kPacketSize = 1100;

struct Fixture {
    std::shared_ptr<tavrin::memory::BufferFactory> bufferFactory = std::make_shared<tavrin::memory::BufferFactory>();
    std::shared_ptr<const FecMessageReader> reader =
        std::make_shared<FecMessageReader>(std::make_shared<FecHeaderReader>());
    std::shared_ptr<FecPayloadSetGenerator> generator = std::make_shared<FecPayloadSetGenerator>(
        std::make_shared<FecPayloadGenerator>(bufferFactory), bufferFactory,
        FecMaskArrayFactory([] { return 12345u; }).CreateFecMaskArray(), reader);

    std::shared_ptr<Payload> Media(uint64_t sequenceNumber, size_t size) const {
        std::vector<uint8_t> data(size);
        for (size_t index = 0; index < size; ++index) {
            data[index] = static_cast<uint8_t>(index * 31 + sequenceNumber);
        }
        tavrin::pipeline::rtp::RtpPayloadInfo info;
        info.type = 96;
        tavrin::pipeline::PayloadBuilder builder;
        builder.WithMediaData(tavrin::memory::BufferUtilities::CreateBuffer2WithData(bufferFactory, data.data(), size))
            .WithMediaType(tavrin::pipeline::MediaType::kRtp)
            .WithSequenceNumber(sequenceNumber)
            .WithRtpTimeStamp(sequenceNumber / 10 * 3000)
            .WithPayloadInfo(tavrin::pipeline::PayloadInfo(info, tavrin::pipeline::MediaType::kRtp));
        return builder.BuildPayloadWithMoving();
    }

    std::shared_ptr<FecDecoder> Decoder() const {
        return std::make_shared<FecDecoder>(
            116, 117, FecDecoder::kDefaultMaxHoldSize, std::make_shared<FecPayloadWithAssociatePayloadsFactory>(reader),
            std::make_shared<FecBasedPacketRecovery>(std::make_shared<PayloadRecoveryCacheBuilder>(bufferFactory)),
            std::make_shared<RecoveredPayloadPostProcessor>(), FecDecoder::kDefaultPendingFecPayloadCapacity,
            std::make_shared<tavrin::logging::Logger>("FecBench", boost::none, false));
    }
};

const Fixture& GetFixture() {
    static const Fixture fixture;
    return fixture;
}

// One block of `range(0)` packets into `range(1)` FEC payloads, each packet in one of them.
void BM_FecEncodeBlock(benchmark::State& state) {
    const Fixture& fixture = GetFixture();
    const auto blockSize = static_cast<size_t>(state.range(0));
    const auto fecCount = static_cast<uint64_t>(state.range(1));
    std::vector<std::shared_ptr<Payload>> block;
    for (size_t index = 0; index < blockSize; ++index) {
        block.push_back(fixture.Media(1000 + index, kPacketSize));
    }
    FecPayloadSetGenerator::FecPayloads fec;
    {
        tavrin::bench::AllocationScope allocations(state);
        for (auto _ : state) {
            fixture.generator->BuildFecPayloads(block, 116, 117, fecCount, 1, 0, &fec);
            benchmark::DoNotOptimize(fec.data());
            fec.clear();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * blockSize * kPacketSize));
}
BENCHMARK(BM_FecEncodeBlock)->Args({10, 1})->Args({10, 2})->Args({24, 4})->Args({48, 8});

// The reference: XOR of the same bytes into a buffer of the same size from the same factory, per FEC payload.
void BM_PlainXorBlock(benchmark::State& state) {
    const Fixture& fixture = GetFixture();
    const auto blockSize = static_cast<size_t>(state.range(0));
    const auto fecCount = static_cast<size_t>(state.range(1));
    std::vector<std::vector<uint8_t>> block(blockSize, std::vector<uint8_t>(kPacketSize));
    for (size_t index = 0; index < blockSize; ++index) {
        for (size_t at = 0; at < kPacketSize; ++at) {
            block[index][at] = static_cast<uint8_t>(at * 31 + index);
        }
    }
    {
        tavrin::bench::AllocationScope allocations(state);
        for (auto _ : state) {
            for (size_t fec = 0; fec < fecCount; ++fec) {
                tavrin::memory::Buffer2 out = fixture.bufferFactory->CreateBuffer2(kPacketSize, kPacketSize);
                uint8_t* destination = out.GetFragment(0).GetBytes();
                for (size_t index = fec; index < blockSize; index += fecCount) {
                    const uint8_t* source = block[index].data();
                    for (size_t at = 0; at < kPacketSize; ++at) {
                        destination[at] ^= source[at];
                    }
                }
                benchmark::DoNotOptimize(destination);
            }
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * blockSize * kPacketSize));
}
BENCHMARK(BM_PlainXorBlock)->Args({10, 1})->Args({10, 2})->Args({24, 4})->Args({48, 8});

// Steady state per packet fed: blocks of 10 media and 1 FEC payload (all 10), one media packet of
// each block lost and rebuilt. An iteration is one packet.
void BM_FecDecodePerPacket(benchmark::State& state) {
    const Fixture& fixture = GetFixture();
    constexpr size_t kBlock = 10;
    constexpr size_t kBlocks = 64;
    std::vector<std::shared_ptr<Payload>> arrivals;
    uint64_t sequenceNumber = 1000;
    for (size_t blockIndex = 0; blockIndex < kBlocks; ++blockIndex) {
        std::vector<std::shared_ptr<Payload>> block;
        for (size_t index = 0; index < kBlock; ++index) {
            block.push_back(fixture.Media(sequenceNumber++, kPacketSize));
        }
        FecPayloadSetGenerator::FecPayloads fec;
        fixture.generator->BuildFecPayloads(block, 116, 117, 1, 1, 0, &fec);
        ++sequenceNumber;
        for (size_t index = 0; index < kBlock; ++index) {
            if (index != blockIndex % kBlock) {
                arrivals.push_back(block[index]);
            }
        }
        arrivals.push_back(fec[0]);
    }
    size_t passed = 0;
    const tavrin::pipeline::MediaSinkHandler2<FecDecoder::Flow> sink(
        [&passed](const std::shared_ptr<Payload>&) { ++passed; });
    // The stream's numbers repeat each round, so a decoder per round keeps them fresh.
    std::shared_ptr<FecDecoder> decoder = fixture.Decoder();
    size_t next = 0;
    {
        tavrin::bench::AllocationScope allocations(state);
        for (auto _ : state) {
            decoder->ApplyFilter(arrivals[next], sink);
            if (++next == arrivals.size()) {
                state.PauseTiming();
                next = 0;
                decoder = fixture.Decoder();
                state.ResumeTiming();
            }
        }
    }
    state.counters["rebuilt/packet"] = benchmark::Counter(
        static_cast<double>(passed) - static_cast<double>(state.iterations()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FecDecodePerPacket);

// The reference per packet: the XOR that recovering one packet of the same blocks needs, spread over
// the packets of a block (9 XORs of 1100 bytes per 10 packets).
void BM_PlainXorRecoveryPerPacket(benchmark::State& state) {
    const Fixture& fixture = GetFixture();
    constexpr size_t kBlock = 10;
    std::vector<std::vector<uint8_t>> block(kBlock, std::vector<uint8_t>(kPacketSize, 0x5a));
    size_t next = 0;
    tavrin::memory::Buffer2 out;
    {
        tavrin::bench::AllocationScope allocations(state);
        for (auto _ : state) {
            if (next == 0) {
                out = fixture.bufferFactory->CreateBuffer2ForOverwrite(kPacketSize, kPacketSize);
                std::memcpy(out.GetFragment(0).GetBytes(), block[0].data(), kPacketSize);
            } else if (next < kBlock - 1) {
                uint8_t* destination = out.GetFragment(0).GetBytes();
                const uint8_t* source = block[next].data();
                for (size_t at = 0; at < kPacketSize; ++at) {
                    destination[at] ^= source[at];
                }
            }
            benchmark::DoNotOptimize(out.GetTotalSize());
            next = (next + 1) % kBlock;
        }
    }
}
BENCHMARK(BM_PlainXorRecoveryPerPacket);

// Loss over 200000 media packets in blocks of 10 with 2 FEC payloads (each packet in one): uniform
// at p, or bursty (Gilbert-Elliott: bursts of mean length 4 at the same average loss p). Counters:
// loss before FEC, after FEC, and after FEC plus one NACK round (retransmissions lost at the same
// rate). No timing: range(0) is p in tenths of a percent, range(1) 1 for bursty.
void BM_FecRecoveryUnderLoss(benchmark::State& state) {
    const Fixture& fixture = GetFixture();
    const double p = static_cast<double>(state.range(0)) / 1000.0;
    const bool bursty = state.range(1) != 0;
    constexpr size_t kBlock = 10;
    constexpr size_t kBlocks = 20000;
    double lost = 0;
    double residual = 0;
    double residualWithNack = 0;
    double sent = 0;
    for (auto _ : state) {
        std::mt19937 random(99);
        std::uniform_real_distribution<double> uniform(0, 1);
        // Bad state entered with probability a from good, left with 1/4 (mean burst 4): p = a / (a + 1/4).
        const double leave = 0.25;
        const double enter = p * leave / (1 - p);
        bool bad = false;
        auto dropped = [&]() {
            if (!bursty) {
                return uniform(random) < p;
            }
            bad = bad ? uniform(random) >= leave : uniform(random) < enter;
            return bad;
        };
        const auto decoder = fixture.Decoder();
        std::vector<bool> received;
        const tavrin::pipeline::MediaSinkHandler2<FecDecoder::Flow> sink(
            [&received](const std::shared_ptr<Payload>& payload) {
                const uint64_t number = payload->GetSequenceNumber();
                if (number < received.size()) {
                    received[number] = true;
                }
            });
        uint64_t sequenceNumber = 0;
        std::vector<uint64_t> mediaNumbers;
        std::vector<bool> droppedMedia;
        for (size_t blockIndex = 0; blockIndex < kBlocks; ++blockIndex) {
            std::vector<std::shared_ptr<Payload>> block;
            for (size_t index = 0; index < kBlock; ++index) {
                block.push_back(fixture.Media(sequenceNumber, 200));
                mediaNumbers.push_back(sequenceNumber++);
            }
            FecPayloadSetGenerator::FecPayloads fec;
            fixture.generator->BuildFecPayloads(block, 116, 117, 2, 1, 0, &fec);
            sequenceNumber += fec.size();
            received.resize(sequenceNumber, false);
            for (const auto& payload : block) {
                const bool drop = dropped();
                droppedMedia.push_back(drop);
                if (!drop) {
                    decoder->ApplyFilter(payload, sink);
                }
            }
            for (const auto& payload : fec) {
                if (!dropped()) {
                    decoder->ApplyFilter(payload, sink);
                }
            }
        }
        for (size_t index = 0; index < mediaNumbers.size(); ++index) {
            sent += 1;
            lost += droppedMedia[index] ? 1 : 0;
            if (!received[mediaNumbers[index]]) {
                residual += 1;
                residualWithNack += dropped() ? 1 : 0;
            }
        }
    }
    state.counters["loss%"] = 100 * lost / sent;
    state.counters["afterFec%"] = 100 * residual / sent;
    state.counters["afterFecAndNack%"] = 100 * residualWithNack / sent;
}
BENCHMARK(BM_FecRecoveryUnderLoss)
    ->Args({10, 0})
    ->Args({50, 0})
    ->Args({100, 0})
    ->Args({10, 1})
    ->Args({50, 1})
    ->Args({100, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
