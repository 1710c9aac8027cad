// Per input payload through an adaptive bit-rate clone: three H.264 layers delivered through their
// subscriptions, one forwarded, renumbered and re-stamped, the subscriber's bit rate moving between
// layers every 1000 frames; in ns and allocations per input payload, with and without an "ori-seq"
// element to renumber, against a bare renumbering of the forwarded payload in the same run.
#include "Common/Memory/BufferUtilities.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtp/RenumberingPayloadRewriter.h"
#include "Stream/Switching/Abr/AbrStrategy.h"

#include "Media/SwitchingBenchStreams.h"
#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tavrin;
using media::stream::switching::abr::AbrInputData;
using media::stream::switching::abr::AbrStrategy;
using media::stream::switching::abr::StreamContext;
using pipeline::Payload;

// Compares the cost of an adaptive switching strategy with the least work a forwarder could do on
// the same packets. The fixture builds three input streams, the strategy over them and every
// packet of the run in advance, so the timed loops only deliver or rebuild payloads. The first
// benchmark publishes one packet per layer and frame, changes the allowed bit rate at intervals
// and moves a manual clock on; the second skips streams and strategy and works on the packet list
// directly. The iteration count is fixed to the number of prepared frames, because both loops
// index that list without a bounds check.
constexpr int kFrames = 20000;
constexpr size_t kLayers = 3;

// Holds the inputs, the strategy and the prepared packets of one run. The packet list is flat,
// frame by frame, so layer l of frame f sits at f * 3 + l: frame 2, layer 1 is entry 7. The output
// handler stores a pointer to the fixture, which therefore has to stay where it was built. The
// registration is declared after the strategy and so is destroyed before it.
struct Fixture : tavrin::bench::SwitchingBenchStreams {
    std::vector<std::shared_ptr<webrtc::IStreamOrigin>> layers;
    // Per frame, each layer's packet.
    std::vector<std::shared_ptr<Payload>> packets;
    std::shared_ptr<AbrStrategy> strategy;
    std::unique_ptr<disposable::IDisposable> registration;
    uint64_t forwarded = 0;

    explicit Fixture(bool originSequenceNumbers) : SwitchingBenchStreams("SwitchingBench") {
        AbrInputData input;
        input.description = Read(999);
        // Matches the SSRC in the output description just read. The inputs get 100, 101 and 102,
        // so no input shares the output's number.
        input.outputSsrc = 999;
        // In rising order, and tied to the limits the benchmark announces: 2000000 leaves room for
        // the top layer, while 900000 lies between the middle and the top one.
        const uint64_t bitRates[kLayers] = {300000, 800000, 1500000};
        for (size_t index = 0; index < kLayers; ++index) {
            layers.push_back(streams->CreateStreamOrigin(Read(static_cast<uint32_t>(100 + index))));
            auto context = std::make_unique<StreamContext>();
            context->origin = layers.back();
            context->subscription = streams->CreateStreamSubscription(layers.back());
            context->bitRateInBitsPerSecond = system::BitsPerSecond(bitRates[index]);
            // Agrees with the packets made below, where each layer has a key frame every 50
            // frames.
            context->constantKeyFramePeriod = true;
            input.contexts.push_back(std::move(context));
        }
        AbrStrategy::Services services;
        services.eventHandlerFactory = events;
        services.disposableFactory = disposables;
        services.bufferFactory = buffers;
        services.payloadFactory = std::make_shared<const pipeline::PayloadFactory>();
        services.timeProvider = clock;
        services.rewriter = std::make_shared<const protocol::rtp::RenumberingPayloadRewriter>(buffers);
        strategy = AbrStrategy::Create(input, services, logger);
        registration = strategy->RegisterRtpMessageHandler(
            [this](const std::shared_ptr<Payload>&) {
                ++forwarded;
                return true;
            },
            "bench");

        // An "ori-seq" element in the one-byte form, as the send path writes it, then a 1000-byte slice.
        std::vector<uint8_t> data;
        if (originSequenceNumbers) {
            data = {0xbe, 0xde, 0x00, 0x03, 0x77, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        }
        // Either 16 or 0. It serves both as the offset of the slice's first byte and as the
        // extension size reported with the packet.
        const size_t extension = data.size();
        data.resize(extension + 1000, 0x5a);
        for (int frame = 0; frame < kFrames; ++frame) {
            for (size_t index = 0; index < kLayers; ++index) {
                // Each layer counts from its own start: frame 3 has the numbers 10003, 20003 and
                // 30003. A switch between layers therefore makes the input numbers jump.
                const uint64_t sequenceNumber = 10000 * (index + 1) + static_cast<uint64_t>(frame);
                // Key frames are staggered by seven frames per layer: layer 0 has them at 0, 50,
                // 100, layer 1 at 7, 57, 107 and layer 2 at 14, 64, 114. At no frame do two layers
                // have one together.
                const bool key = frame % 50 == static_cast<int>(index) * 7 % 50;
                data[extension] = key ? 0x67 : 0x41;
                if (originSequenceNumbers) {
                    for (int byte = 0; byte < 8; ++byte) {
                        // Writes the number as eight bytes, highest first, from offset 5 on. For
                        // 10000, which is 0x2710, offsets 5 to 10 stay zero, offset 11 gets 0x27
                        // and offset 12 gets 0x10.
                        data[5 + byte] = static_cast<uint8_t>(sequenceNumber >> (56 - 8 * byte));
                    }
                }
                pipeline::rtp::RtpPayloadInfo info;
                info.type = 96;
                info.extensionHeaderSize = static_cast<uint32_t>(extension);
                // At 90000 ticks per second, 3600 ticks are 40 ms. The microsecond time stamp
                // below is the same instant times 100/9, so one frame adds 40000, the step by
                // which the benchmark moves the clock. The layers of a frame share both stamps.
                const uint64_t rtp = 900000 + static_cast<uint64_t>(frame) * 3600;
                pipeline::PayloadBuilder builder;
                packets.push_back(builder.WithMediaType(pipeline::MediaType::kRtp)
                                      .WithSequenceNumber(sequenceNumber)
                                      .WithRtpTimeStamp(rtp)
                                      .WithTimeStamp(std::chrono::microseconds(static_cast<int64_t>(rtp) * 100 / 9))
                                      .WithMarker(pipeline::MediaMarker::kLastPacketInFrame)
                                      .WithFragMarker(static_cast<uint8_t>(key ? 7 : 3))
                                      .WithMediaData(memory::BufferUtilities::CreateBuffer2WithData(
                                          buffers, data.data(), data.size()))
                                      .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp))
                                      .BuildPayloadWithMoving());
            }
        }
    }
};

// Tells the strategy the subscriber's current bit rate limit by handing it the notification
// directly, with no RTCP packet to parse.
void Tmmbn(AbrStrategy& strategy, uint64_t bitRate) {
    protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification notification;
    notification.BitRateBitsPerSecond = bitRate;
    strategy.ProcessTmmbn(notification);
}

// Each iteration delivers one frame of all three layers. The fixture is built outside the
// allocation scope, so making the 60000 packets is not part of the count.
void BM_AbrClonePerInputPayload(benchmark::State& state) {
    Fixture fixture(state.range(0) != 0);
    int frame = 0;
    {
        tavrin::bench::AllocationScope allocations(state);
        for (auto _ : state) {
            // Frames 0 to 999 run under 2000000, 1000 to 1999 under 900000, and so on in turn.
            // Frame 0 also triggers it, so a limit is announced before the first packet.
            if (frame % 1000 == 0) {
                Tmmbn(*fixture.strategy, (frame / 1000) % 2 == 0 ? 2000000 : 900000);
            }
            for (size_t index = 0; index < kLayers; ++index) {
                fixture.layers[index]->PublishRtpMessage(fixture.packets[static_cast<size_t>(frame) * kLayers + index]);
            }
            // Moves on only after all three layers are published, so packets of one frame are seen
            // at the same clock time.
            fixture.clock->Advance(40000);
            ++frame;
        }
    }
    // Three items per iteration, one for each input packet, whether it was forwarded or not.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLayers));
    // Shows whether switching worked as intended: 1 means that on average one layer's packet left
    // per source frame, and a lower value means that frames were held back.
    state.counters["forwarded/frame"] = static_cast<double>(fixture.forwarded) / static_cast<double>(frame);
    state.SetLabel(state.range(0) != 0 ? "ori-seq renumbered" : "no header extension");
}
BENCHMARK(BM_AbrClonePerInputPayload)->Arg(0)->Arg(1)->Iterations(kFrames);

// What any renumbering forwarder pays at least: the forwarded payload rebuilt with a new number and
// identifier, the two other layers' packets looked at and dropped.
void BM_BareRenumberingPerFrame(benchmark::State& state) {
    // Built without the header extension, so the matching figure is that of the first benchmark
    // with argument 0.
    Fixture fixture(false);
    int frame = 0;
    uint64_t sequenceNumber = 65536;
    {
        tavrin::bench::AllocationScope allocations(state);
        for (auto _ : state) {
            for (size_t index = 0; index < kLayers; ++index) {
                const auto& packet = fixture.packets[static_cast<size_t>(frame) * kLayers + index];
                // The top layer plays the forwarded one throughout. For the other two only a field
                // is read, and DoNotOptimize keeps the compiler from removing that read.
                if (index != kLayers - 1) {
                    benchmark::DoNotOptimize(packet->GetFragMarker());
                    continue;
                }
                pipeline::PayloadBuilder builder(packet);
                auto output = builder.WithSequenceNumber(sequenceNumber++)
                                  .WithPayloadIdentifier(pipeline::PayloadIdentifier(999))
                                  .BuildPayloadWithMoving();
                benchmark::DoNotOptimize(output);
            }
            ++frame;
        }
    }
    // Counts the dropped packets too, so that the time per item has the same base as in the
    // strategy benchmark.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLayers));
}
BENCHMARK(BM_BareRenumberingPerFrame)->Iterations(kFrames);

}  // namespace
