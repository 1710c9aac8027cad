// Per input payload through a groups clone on the road of a subscriber's clone: two overlap groups of
// one H.264 layer each, every layer delivered through its subscription to an adaptive bit-rate clone
// inside a group input (re-timed by the SDK's sender-report synchronisation), then chosen, switched,
// re-stamped and renumbered by the groups strategy. The first group falls silent for 100 of every
// 1000 frames, so the output moves to the second group and back (two switches, each at a key frame).
// In ns and allocations per input payload; BM_BareRenumberingPerFrame of the same binary is the
// renumbering any forwarder pays.
#include "Common/Memory/BufferUtilities.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Media/Stream/Switching/Groups/GroupSwitchStateFactory.h"
#include "Media/Stream/Switching/Groups/GroupSwitchSynchronizerFactory.h"
#include "Media/Stream/Switching/Groups/GroupTimeStampCalculationStrategyFactory.h"
#include "Media/Stream/Switching/Groups/SwitchingGroupInputStreamRegistry.h"
#include "MediaTest/SenderReportSynchronizationFactory.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "Protocol/Rtp/RenumberingPayloadRewriter.h"
#include "Stream/Switching/Abr/AbrStrategy.h"
#include "Stream/Switching/Groups/GroupsStrategy.h"

#include "Media/SwitchingBenchStreams.h"
#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace tavrin;
using media::stream::switching::abr::AbrInputData;
using media::stream::switching::abr::AbrStrategy;
using media::stream::switching::abr::StreamContext;
using media::stream::switching::groups::GroupContext;
using media::stream::switching::groups::GroupsInputData;
using media::stream::switching::groups::GroupsStrategy;
using media::stream::switching::groups::GroupType;
using pipeline::Payload;

// Both the number of frames prepared in the fixture and the fixed number of iterations, one frame
// each.
constexpr int kFrames = 20000;
constexpr size_t kGroups = 2;
constexpr uint32_t kOutputSsrc = 999;
// Key frames every 10 frames, the second group's five frames after the first's.
constexpr int kKeyFramePhases[kGroups] = {0, 5};

// Only the first group pauses, in frames 500 to 599 of each 1000. Frame 1550 is silent for it,
// frame 1600 is not. At 40 ms a frame the gap lasts 4 s, and 20,000 frames contain 20 such gaps.
bool Silent(size_t group, int frame) {
    return group == 0 && frame % 1000 >= 500 && frame % 1000 < 600;
}

// Builds the whole clone and all its input before timing starts. The member initialisers use the
// factories, clock and logger of the base class and some of the members above them, so the order
// of declaration matters: the registry needs observables and payloads to exist already. The
// message handler captures this, so a fixture has to stay where it was constructed.
struct Fixture : tavrin::bench::SwitchingBenchStreams {
    std::shared_ptr<observable::ObservableFactory> observables = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables), disposables);
    std::shared_ptr<pipeline::PayloadFactory> payloads = std::make_shared<pipeline::PayloadFactory>();
    std::shared_ptr<const protocol::rtp::RenumberingPayloadRewriter> rewriter =
        std::make_shared<const protocol::rtp::RenumberingPayloadRewriter>(buffers);
    std::shared_ptr<media::stream::switching::groups::SwitchingGroupInputStreamRegistry> registry =
        std::make_shared<media::stream::switching::groups::SwitchingGroupInputStreamRegistry>(
            std::make_shared<media::test::SenderReportSynchronizationFactory>(clock), events, observables,
            std::make_shared<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(logger), payloads,
            nullptr, logger);
    // The origins that the benchmark publishes into, indexed by group; each is also the origin
    // held by that group's only layer.
    std::vector<std::shared_ptr<webrtc::IStreamOrigin>> layers;
    // Per frame, each group's packet.
    std::vector<std::shared_ptr<Payload>> packets;
    std::shared_ptr<GroupsStrategy> strategy;
    std::unique_ptr<disposable::IDisposable> registration;
    uint64_t forwarded = 0;

    Fixture() : SwitchingBenchStreams("GroupsBench") {
        GroupsInputData input;
        input.sdp = Read(kOutputSsrc);
        input.outputSsrc = kOutputSsrc;
        for (size_t group = 0; group < kGroups; ++group) {
            // Gives 100 and 101. PublishSenderReports computes the same values again, and the two
            // must agree for a report to name the stream of its layer.
            const auto ssrc = static_cast<uint32_t>(100 + group);
            layers.push_back(streams->CreateStreamOrigin(Read(ssrc)));
            AbrInputData layer;
            layer.description = Read(ssrc);
            // The inner clone is set up with the layer's own SSRC as its output; 999 is given only
            // to the groups strategy.
            layer.outputSsrc = ssrc;
            auto context = std::make_unique<StreamContext>();
            context->origin = layers.back();
            context->subscription = streams->CreateStreamSubscription(layers.back());
            context->bitRateInBitsPerSecond = system::BitsPerSecond(800000);
            context->constantKeyFramePeriod = true;
            // The context is moved into the layer, so its origin, subscription and bit rate have
            // to be filled in before this line.
            layer.contexts.push_back(std::move(context));
            AbrStrategy::Services abr;
            abr.eventHandlerFactory = events;
            abr.disposableFactory = disposables;
            abr.bufferFactory = buffers;
            abr.payloadFactory = payloads;
            abr.timeProvider = clock;
            abr.rewriter = rewriter;
            auto groupContext = std::make_unique<GroupContext>();
            // Ids start at 1 while indexes start at 0, so the "current group" counter reads 1 for
            // the first group and 2 for the second.
            groupContext->groupId = static_cast<uint32_t>(group + 1);
            groupContext->groupType = GroupType::kOverlap;
            // The bit-rate clone is not used directly: the registry wraps it as a group input,
            // which is what the groups strategy receives.
            groupContext->groupInput =
                registry->Register(AbrStrategy::Create(layer, abr, logger),
                                   "GroupId:" + std::to_string(group + 1) + "-MediaStreamId:bench");
            input.groupContexts.push_back(std::move(groupContext));
        }
        const auto groupLogger = std::make_shared<logging::Logger>("Switching:Group", boost::none, false);
        GroupsStrategy::Services services;
        services.eventHandlerFactory = events;
        services.disposableFactory = disposables;
        services.bufferFactory = buffers;
        services.payloadFactory = payloads;
        services.timeProvider = clock;
        services.rewriter = rewriter;
        services.groupSwitchSynchronizerFactory =
            std::make_shared<media::stream::switching::groups::GroupSwitchSynchronizerFactory>(
                observables, std::make_shared<media::stream::switching::groups::GroupSwitchStateFactory>(),
                groupLogger);
        strategy = std::make_shared<GroupsStrategy>(
            input, services,
            std::make_shared<media::stream::switching::groups::GroupTimeStampCalculationStrategyFactory>(groupLogger),
            std::set<system::BitsPerSecond>{}, groupLogger);
        // Runs after every group has been added to the input, and before the handler is registered
        // and the first packet is published.
        strategy->Initialize(false);
        // Counts what leaves the clone. The registration is declared after the strategy and so is
        // released before it.
        registration = strategy->RegisterRtpMessageHandler(
            [this](const std::shared_ptr<Payload>&) {
                ++forwarded;
                return true;
            },
            "bench");

        std::vector<uint8_t> data(1000, 0x5a);
        for (int frame = 0; frame < kFrames; ++frame) {
            for (size_t group = 0; group < kGroups; ++group) {
                // With phases 0 and 5 the first group has key frames at 0, 10, 20 and the second
                // at 5, 15, 25. A switch that waits for a key frame of either group waits less
                // than ten frames.
                const bool key = frame % 10 == kKeyFramePhases[group];
                // In H.264 the low five bits of this byte are the NAL unit type: 7, a sequence
                // parameter set, for a key frame and 1, a non-IDR slice, otherwise. The fragment
                // marker below makes the same distinction with 7 and 3, so the two have to change
                // together.
                data[0] = key ? 0x67 : 0x41;
                pipeline::rtp::RtpPayloadInfo info;
                info.type = 96;
                // At 90 kHz, 3600 ticks are 40 ms, the step by which the benchmark advances the
                // clock. Both groups have the same RTP time for the same frame. The time stamp
                // below is that time in microseconds: 900000 * 100 / 9 is 10,000,000, and the next
                // frame gives 10,040,000.
                const uint64_t rtp = 900000 + static_cast<uint64_t>(frame) * 3600;
                pipeline::PayloadBuilder builder;
                // Packets are stored frame by frame, so group g of frame f is at f * kGroups + g:
                // frame 3 of the second group is at 7. Sequence numbers start at 10000 and 20000,
                // which leaves the groups 10,000 apart at every frame, so a switch without
                // renumbering would show as a jump in the output.
                packets.push_back(builder.WithMediaType(pipeline::MediaType::kRtp)
                                      .WithMediaProtocol(pipeline::MediaProtocol::kTavrin)
                                      .WithSequenceNumber(10000 * (group + 1) + static_cast<uint64_t>(frame))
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

    // Every layer's sender report, one wall clock for the first frame's RTP time.
    void PublishSenderReports() const {
        for (size_t group = 0; group < kGroups; ++group) {
            protocol::rtcp::parsing::SenderInfo info;
            // The upper 32 bits of an NTP time are whole seconds and the lower 32 the fraction,
            // here zero. Both layers pair this same instant with RTP time 900000, so their time
            // lines coincide. Every later report repeats the pair, which keeps the mapping
            // constant.
            info.ntpTimestamp = uint64_t{3976214400} << 32;
            info.rtpTimestamp = 900000;
            protocol::rtcp::parsing::RtcpSenderReportPacketBuilder report;
            report.WithSenderSsrc(protocol::rtcp::parsing::RtcpSenderSsrc{static_cast<uint32_t>(100 + group)})
                .WithSenderInfo(info);
            layers[group]->PublishSenderReport(report.Build());
        }
    }
};

void BM_GroupsClonePerInputPayload(benchmark::State& state) {
    Fixture fixture;
    int frame = 0;
    int64_t inputs = 0;
    {
        // The inner block ends this scope before the counters are set and the fixture is torn
        // down, so that neither is counted. The fixture is built before it for the same reason.
        tavrin::bench::AllocationScope allocations(state);
        for (auto _ : state) {
            for (size_t group = 0; group < kGroups; ++group) {
                if (!Silent(group, frame)) {
                    // During a gap the packet is skipped but the frame number moves on, so the
                    // first group resumes as after a loss: sequence number 10499 at frame 499 is
                    // followed by 10600 at frame 600.
                    fixture.layers[group]->PublishRtpMessage(
                        fixture.packets[static_cast<size_t>(frame) * kGroups + group]);
                    ++inputs;
                }
            }
            // The first reports once the groups' synchronisation exists, then every 5 s as senders do.
            if (frame % 125 == 0) {
                fixture.PublishSenderReports();
            }
            // The clone's clock moves only here, by one frame's 40 ms in microseconds, so its
            // timing follows the stream and not the speed of the machine. The 125 frames between
            // reports make 5 s.
            fixture.clock->Advance(40000);
            ++frame;
        }
    }
    // Items are payloads, not frames: two for most frames and one during a gap, which gives 38,000
    // for the 20,000 frames.
    state.SetItemsProcessed(inputs);
    // Two packets arrive for most frames but the output follows one group at a time, so a value
    // near 1 is expected; one near 2 would mean that both groups were passed through.
    state.counters["forwarded/frame"] = static_cast<double>(fixture.forwarded) / static_cast<double>(frame);
    // The last gap ends at frame 19,599, so 400 frames remain for the output to return to the
    // first group before this is read.
    state.counters["current group"] = static_cast<double>(fixture.strategy->GetCurrentGroupId());
}
// The count is fixed because packets are prepared for exactly kFrames frames: the last index used
// is 19999 * 2 + 1 = 39999. Left to choose its own number of iterations, the library could run
// past the end of the vector.
BENCHMARK(BM_GroupsClonePerInputPayload)->Iterations(kFrames);

}  // namespace
