// A subscriber moved between the layers of a multi-bit-rate stream: layer choice by TMMBN bit rate,
// failure and recovery, each change at a key-frame start, and an output whose sequence numbers are
// contiguous and whose time stamps keep running across every change; feedback to the layers (key
// frames, TMMBR) and sender reports under the output SSRC.
#include "Common/Memory/BufferUtilities.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "Stream/Switching/Abr/AbrStrategy.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace abr {
namespace {

using pipeline::Payload;
using system::BitsPerSecond;

// Differs from the layers' SSRCs, which are 100 plus the layer index, so an identifier passed
// through unchanged would be noticed.
constexpr uint32_t kOutputSsrc = 999;
// Deliver puts this value, 6, on key frames and 1 on other frames. The output check looks only at
// the bit with value 4.
constexpr uint8_t kKeyFrameStart = 4 | 2;
// 25 frames per second, one packet per frame, one timeline for all layers.
constexpr int64_t kFrameMicroseconds = 40000;
// Must agree with the frame length above: 1000000 / 40000 = 25. One drives the clock and the other
// the RTP time stamps, and they would drift apart if only one were changed.
constexpr uint64_t kFramesPerSecond = 25;
// Ten seconds at 90 kHz, so frame 0 of a video test has the time stamp 10000000 microseconds.
constexpr uint64_t kFirstRtpTimeStamp = 900000;

// Filled by position, so the order of the fields matters. The first four are copied into the
// strategy's StreamContext; the last one only steers Deliver.
struct LayerSpec {
    uint64_t bitRate;
    bool constantKeyFramePeriod;
    bool dynamicLayer;
    bool variableBitRate;
    // Key frames at frames congruent to this modulo 10 (negative: only when asked).
    int keyFramePhase;
};

// A simulated input layer: the origin that the test publishes to, and a record of the feedback
// that the strategy sends back. The registrations are the last member and so are destroyed first,
// while the vectors that their callbacks write to still exist.
struct Layer {
    LayerSpec spec;
    std::shared_ptr<webrtc::IStreamOrigin> origin;
    std::shared_ptr<webrtc::IStreamSubscription> subscription;
    // The next number for this layer's packets. It counts every delivery, including those the
    // strategy drops.
    uint64_t nextSequenceNumber;
    std::vector<protocol::rtcp::KeyFrameRequest> keyFrameRequests;
    std::vector<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest> tmmbrs;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
};

// What left the output: the layer (first data byte) and the frame it came from, and the payload.
struct Output {
    size_t layer;
    int frame;
    std::shared_ptr<Payload> payload;
};

// Fixture for all strategy tests. Build has to run first, as it creates the layers and the
// strategy; after that a test moves the clock, delivers frames and sets bit rates, and reads the
// recorded outputs, bit rates and notifications.
class AbrStrategyTest : public testing::Test {
protected:
    // Payload type 96 and the 90000 clock are repeated in Deliver and ClockRate, and the audio
    // section's 111 and 48000 likewise, so they have to change together.
    std::string VideoSection(uint32_t ssrc) const {
        return "m=video 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\na=rtpmap:96 H264/90000\na=ssrc:" +
               std::to_string(ssrc) + " cname:abr-test\n";
    }
    std::string AudioSection(uint32_t ssrc) const {
        return "m=audio 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=rtpmap:111 opus/48000/2\na=ssrc:" +
               std::to_string(ssrc) + " cname:abr-test\n";
    }

    // Meant for one call per test, since it appends to layers_ and registrations_. The specs are
    // taken in order, and the position of a layer becomes its index, its SSRC and the first byte
    // of its packets.
    void Build(const std::vector<LayerSpec>& specs, bool audio = false) {
        audio_ = audio;
        AbrInputData input;
        const auto section = [&](uint32_t ssrc) { return audio ? AudioSection(ssrc) : VideoSection(ssrc); };
        input.description = streams_.Read(webrtc::test::StreamTestServices::SessionLines() + section(kOutputSsrc));
        input.outputSsrc = kOutputSsrc;
        for (size_t index = 0; index < specs.size(); ++index) {
            auto layer = std::make_unique<Layer>();
            layer->spec = specs[index];
            // Layer 0 gets SSRC 100, layer 1 gets 101 and so on. Deliver uses the same sum as
            // payload identifier, and the feedback tests expect it as MediaSsrc.
            layer->origin = streams_.streamFactory->CreateStreamOrigin(streams_.Read(
                webrtc::test::StreamTestServices::SessionLines() + section(static_cast<uint32_t>(100 + index))));
            layer->subscription = streams_.streamFactory->CreateStreamSubscription(layer->origin);
            // Layers start at 1000, 2000 and 3000, so the contiguous output numbers from 65536 can
            // only come from renumbering.
            layer->nextSequenceNumber = 1000 * (index + 1);
            // The callbacks keep this plain pointer. It stays valid when the unique_ptr is moved
            // into layers_ and when that vector grows, because the Layer itself does not move.
            Layer* raw = layer.get();
            layer->registrations.push_back(
                layer->origin->RegisterKeyFrameRequestObserver([raw](const protocol::rtcp::KeyFrameRequest& request) {
                    raw->keyFrameRequests.push_back(request);
                    return true;
                }));
            layer->registrations.push_back(layer->origin->RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
                [raw](const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request) {
                    raw->tmmbrs.push_back(request);
                    return true;
                }));
            auto context = std::make_unique<StreamContext>();
            context->origin = layer->origin;
            // The context and the test's layer share the subscription, which lets the selection
            // test tell which layer a selected context belongs to.
            context->subscription = layer->subscription;
            context->bitRateInBitsPerSecond = BitsPerSecond(specs[index].bitRate);
            context->constantKeyFramePeriod = specs[index].constantKeyFramePeriod;
            context->dynamicLayer = specs[index].dynamicLayer;
            context->variableBitRate = specs[index].variableBitRate;
            input.contexts.push_back(std::move(context));
            layers_.push_back(std::move(layer));
        }
        AbrStrategy::Services services;
        services.eventHandlerFactory = streams_.eventHandlerFactory;
        services.disposableFactory = streams_.disposableFactory;
        services.bufferFactory = bufferFactory_;
        services.payloadFactory = std::make_shared<const pipeline::PayloadFactory>();
        // The strategy sees time only through this clock, so its waits pass only when a test
        // advances it.
        services.timeProvider = clock_;
        services.rewriter = std::make_shared<const protocol::rtp::RenumberingPayloadRewriter>(bufferFactory_);
        strategy_ = AbrStrategy::Create(input, services, logger_);
        registrations_.push_back(strategy_->RegisterRtpMessageHandler(
            [this](const std::shared_ptr<Payload>& payload) {
                const auto bytes = tavrin::crypto::test::BytesOf(payload->GetBuffer2());
                // Rebuilds the frame number from the low byte in the packet and the high part kept
                // in frameHigh_: frame 300 travels as 44 with a high part of 1. This needs the
                // handler to run inside PublishRtpMessage, before the next Deliver changes
                // frameHigh_.
                outputs_.push_back({bytes.at(0), bytes.at(1) + 256 * frameHigh_, payload});
                return true;
            },
            "test"));
        registrations_.push_back(strategy_->RegisterStreamBitRateChangedHandler([this](const BitsPerSecond& bitRate) {
            bitRates_.push_back(bitRate.GetValue());
            return true;
        }));
        registrations_.push_back(strategy_->RegisterTemporaryMaximumMediaStreamBitRateNotificationHandler(
            [this](const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
                tmmbns_.push_back(notification);
                return true;
            }));
    }

    uint32_t ClockRate() const { return audio_ ? 48000 : 90000; }
    // One frame is 3600 ticks for video and 1920 for audio. Video frame 40 thus has 900000 + 40 *
    // 3600 = 1044000. Multiplying before dividing keeps the integer result exact.
    uint64_t RtpTimeStampOf(int frame) const {
        return kFirstRtpTimeStamp + static_cast<uint64_t>(frame) * ClockRate() / kFramesPerSecond;
    }
    std::chrono::microseconds MicrosecondsOf(uint64_t rtp) const {
        // Rounds down to whole microseconds, which is why the output check allows a difference of
        // one.
        return std::chrono::microseconds(static_cast<int64_t>(rtp * 1000000 / ClockRate()));
    }

    // The layer's packet of the frame: data = layer index and frame, key frame on its phase.
    void Deliver(size_t index, int frame, bool forceKeyFrame = false) {
        // Publishes one packet that is a whole frame. It does not move the clock, so a test that
        // calls it directly has to advance time itself.
        Layer& layer = *layers_[index];
        // Audio packets all count as key frames. For video, phase 7 gives key frames at 7, 17, 27
        // and so on, while a negative phase gives none unless the caller forces one.
        const bool key =
            audio_ || forceKeyFrame || (layer.spec.keyFramePhase >= 0 && frame % 10 == layer.spec.keyFramePhase);
        const uint8_t data[3] = {static_cast<uint8_t>(index), static_cast<uint8_t>(frame % 256), 0x55};
        pipeline::rtp::RtpPayloadInfo info;
        info.type = audio_ ? 111 : 96;
        pipeline::PayloadBuilder builder;
        const uint64_t rtp = RtpTimeStampOf(frame);
        const auto payload =
            builder.WithMediaType(pipeline::MediaType::kRtp)
                .WithSequenceNumber(layer.nextSequenceNumber++)
                .WithRtpTimeStamp(rtp)
                .WithTimeStamp(MicrosecondsOf(rtp))
                .WithLocalTimeStamp(MicrosecondsOf(rtp))
                .WithMarker(pipeline::MediaMarker::kLastPacketInFrame)
                .WithFragMarker(key ? kKeyFrameStart : 1)
                .WithPayloadIdentifier(pipeline::PayloadIdentifier(100 + index))
                .WithMediaData(memory::BufferUtilities::CreateBuffer2WithData(bufferFactory_, data, sizeof(data)))
                .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp))
                .BuildPayload();
        // Has to be set before publishing, because the output handler reads it during the publish
        // call.
        frameHigh_ = frame / 256;
        layer.origin->PublishRtpMessage(payload);
    }

    // Frames from..to (inclusive), every layer delivering in index order unless silenced.
    void Run(int from, int to, const std::vector<bool>& silent = {}) {
        // The clock moves one frame length before each frame except frame 0, so frame n falls at n
        // * 40 ms and frame 25 at exactly one second. That holds only if each call continues where
        // the previous one ended.
        for (int frame = from; frame <= to; ++frame) {
            clock_->Advance(std::chrono::microseconds(frame == from && from == 0 ? 0 : kFrameMicroseconds));
            for (size_t index = 0; index < layers_.size(); ++index) {
                // The list may be shorter than the number of layers; a layer without an entry
                // delivers as usual.
                if (index < silent.size() && silent[index]) {
                    continue;
                }
                Deliver(index, frame);
            }
        }
    }

    // Stands for a receiver's TMMBN. The media SSRC is left unset, and the strategy supplies it in
    // the notification it passes on.
    void Tmmbn(uint64_t bitRate) {
        protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification notification;
        notification.BitRateBitsPerSecond = bitRate;
        notification.Overhead = 40;
        strategy_->ProcessTmmbn(notification);
    }

    // Runs of consecutive outputs of one layer, as (layer, first frame, last frame).
    std::vector<std::vector<int>> Segments() const {
        std::vector<std::vector<int>> segments;
        for (const Output& output : outputs_) {
            // A new run starts only when the layer changes. Frames missing within one layer do not
            // split a run, so a gap shows only as a jump between the last frame of one run and the
            // first of the next.
            if (segments.empty() || segments.back()[0] != static_cast<int>(output.layer)) {
                segments.push_back({static_cast<int>(output.layer), output.frame, output.frame});
            }
            segments.back()[2] = output.frame;
        }
        return segments;
    }

    // What every output must hold whatever the switches: contiguous sequence numbers from 65536,
    // the output SSRC, strictly increasing RTP time stamps, time stamps that follow them, each run
    // of a layer starting at one of its key frames.
    void ExpectGlitchFreeOutput() const {
        // The fatal check leaves only this helper, and an empty output must not pass as free of
        // glitches.
        ASSERT_FALSE(outputs_.empty());
        for (size_t index = 0; index < outputs_.size(); ++index) {
            const Payload& payload = *outputs_[index].payload;
            // The numbers start at 65536 and rise by one per output, whichever layer a packet came
            // from and however many packets were dropped in between.
            EXPECT_EQ(payload.GetSequenceNumber(), 65536 + index) << "output " << index;
            EXPECT_EQ(payload.GetPayloadIdentifier(), pipeline::PayloadIdentifier(kOutputSsrc));
            const int64_t fromRtp = MicrosecondsOf(payload.GetRtpTimeStamp()).count();
            EXPECT_NEAR(static_cast<double>(payload.GetTimeStamp().count()), static_cast<double>(fromRtp), 1.0)
                << "output " << index;
            // The first output has no predecessor to compare with.
            if (index == 0) {
                continue;
            }
            const Payload& previous = *outputs_[index - 1].payload;
            // Strictly greater, so a frame that leaves twice at a change of layer needs a shifted
            // time stamp for its second copy.
            EXPECT_GT(payload.GetRtpTimeStamp(), previous.GetRtpTimeStamp()) << "output " << index;
            EXPECT_GT(payload.GetTimeStamp(), previous.GetTimeStamp()) << "output " << index;
            // For video, the first packet after a change must be a key frame, as a decoder can't
            // continue from another layer's pictures. Audio may change at any packet and is left
            // out.
            if (!audio_ && outputs_[index].layer != outputs_[index - 1].layer) {
                EXPECT_EQ(payload.GetFragMarker() & 4, 4) << "a change of layer at output " << index;
            }
        }
    }

    webrtc::test::StreamTestServices streams_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    const std::shared_ptr<logging::Logger> logger_ =
        std::make_shared<logging::Logger>("Switching:ABR", boost::none, false);
    // Chooses the SDP section, payload type, clock rate and key-frame rule together, and is set
    // once at the start of Build.
    bool audio_ = false;
    int frameHigh_ = 0;
    std::vector<std::unique_ptr<Layer>> layers_;
    std::shared_ptr<AbrStrategy> strategy_;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations_;
    std::vector<Output> outputs_;
    std::vector<uint64_t> bitRates_;
    std::vector<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification> tmmbns_;
};

// Three static layers with key frames every 10 frames, the middle one's offset. The subscriber's
// bit rate falls, rises, the top layer falls silent for 40 frames and comes back.
TEST_F(AbrStrategyTest, SwitchScriptKeepsTheOutputContinuous) {
    // The middle layer's key frames are at 7, 17, 27, the others' at 0, 10, 20. A change to or
    // from the middle layer therefore falls on a different frame than the decision, and the
    // waiting can be seen in the output.
    Build({{300000, true, false, false, 0}, {800000, true, false, false, 7}, {1500000, true, false, false, 0}});
    // No bit rate has been given yet, and the output starts with the top layer.
    Run(0, 9);
    Tmmbn(900000);  // acted on 1 s after the first selection: frame 25
    Run(10, 39);
    Tmmbn(2000000);  // 250 ms after frame 25: at once
    Run(40, 59);
    Run(60, 99, {false, false, true});  // the top layer silent: failed after 1 s, at frame 85
    Run(100, 119);

    // Layer 2 keeps flowing while layer 1 waits for its key frame (27); at 40 both deliver the
    // frame, layer 2's copy moved two ticks; after the failure nothing flows until layer 1's key
    // frame at 87; the recovered layer 2 takes over at its key frame 100.
    EXPECT_EQ(Segments(),
              (std::vector<std::vector<int>>{{2, 0, 26}, {1, 27, 40}, {2, 40, 59}, {1, 87, 100}, {2, 100, 119}}));
    // Run over the whole script, so it also covers the silent stretch: numbers stay contiguous and
    // time stamps keep rising across the missing frames.
    ExpectGlitchFreeOutput();
    // These are the chosen layers' own bit rates and not the targets: a target of 900000 is
    // reported as 800000. There is one entry per run in the list above.
    EXPECT_EQ(bitRates_, (std::vector<uint64_t>{1500000, 800000, 1500000, 800000, 1500000}));
    for (const auto& layer : layers_) {
        EXPECT_TRUE(layer->keyFrameRequests.empty()) << "static layers make key frames by themselves";
        EXPECT_TRUE(layer->tmmbrs.empty());
    }
    // One notification per Tmmbn call; the failure and recovery of the top layer add none.
    ASSERT_EQ(tmmbns_.size(), 2u);
    EXPECT_EQ(tmmbns_[0].MediaSsrc, kOutputSsrc);
    EXPECT_EQ(tmmbns_[0].BitRateBitsPerSecond, 900000u);
    EXPECT_EQ(tmmbns_[0].Reason, protocol::rtcp::parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason::None);
    EXPECT_EQ(tmmbns_[0].Overhead, 40u);
}

// The shifted copy at a change: frame 40 leaves twice, the second time two 90 kHz ticks (22 us) later.
TEST_F(AbrStrategyTest, FrameRepeatedByTheNewLayerIsMovedTwoTicks) {
    // Same start as the script above, stopped right after the change back to the top layer.
    Build({{300000, true, false, false, 0}, {800000, true, false, false, 7}, {1500000, true, false, false, 0}});
    Run(0, 9);
    Tmmbn(900000);
    Run(10, 39);
    Tmmbn(2000000);
    // At frame 40 layer 1 delivers first and is still the current layer, so its copy leaves. Layer
    // 2 then delivers its key frame 40 and takes over, so the same frame leaves again.
    Run(40, 41);
    // Pointers into outputs_ stay valid because nothing is delivered after this.
    std::vector<const Output*> frame40;
    for (const Output& output : outputs_) {
        if (output.frame == 40) {
            frame40.push_back(&output);
        }
    }
    ASSERT_EQ(frame40.size(), 2u);
    const uint64_t rtp = RtpTimeStampOf(40);
    EXPECT_EQ(frame40[0]->payload->GetRtpTimeStamp(), rtp);
    // The first copy keeps 1044000 and the second gets 1044002, which keeps the RTP time stamps
    // strictly increasing.
    EXPECT_EQ(frame40[1]->payload->GetRtpTimeStamp(), rtp + 2);
    // Two ticks are 2 * 1000000 / 90000 = 22.2 microseconds, cut to 22. The local time stamp has
    // to move by the same amount.
    EXPECT_EQ(frame40[1]->payload->GetTimeStamp() - frame40[0]->payload->GetTimeStamp(), std::chrono::microseconds(22));
    EXPECT_EQ(frame40[1]->payload->GetLocalTimeStamp() - frame40[0]->payload->GetLocalTimeStamp(),
              std::chrono::microseconds(22));
}

// Expected layers are given as indexes into the list; -1 means that no layer is chosen for that
// role.
struct SelectionCase {
    std::string name;
    std::vector<LayerSpec> layers;
    uint64_t target;
    int expectedMain;
    int expectedOnDemand;
};

class AbrSelectionTest : public AbrStrategyTest, public testing::WithParamInterface<SelectionCase> {};

// Calls the selection directly with a target, so the waits that apply to a TMMBN play no part in
// the result.
TEST_P(AbrSelectionTest, MainAndOnDemandLayers) {
    const SelectionCase& c = GetParam();
    Build(c.layers);
    Deliver(0, 0);
    const auto now = clock_->GetSteadyClockTimePoint();
    const StreamContextSelection selection = strategy_->SelectCurrentStreamContexts(
        BitsPerSecond(c.target), now, ContextChangedReason::kTargetBitRateChanged);
    // Finds the layer by its shared subscription pointer. A null context falls through to -1,
    // which is how "no on-demand layer" is compared.
    const auto indexOf = [&](const StreamContextInternal* context) {
        for (size_t index = 0; index < layers_.size(); ++index) {
            if (context != nullptr && context->subscription == layers_[index]->subscription) {
                return static_cast<int>(index);
            }
        }
        return -1;
    };
    EXPECT_EQ(indexOf(selection.main), c.expectedMain);
    EXPECT_EQ(indexOf(selection.onDemand), c.expectedOnDemand);
}

// Layers are given lowest first. {bit rate, constant key-frame period, dynamic, variable, phase}.
const std::vector<LayerSpec> kWorkedExample = {
    {300000, true, false, false, 0}, {800000, false, true, false, -1}, {1500000, true, false, false, 0}};

// In the worked example a target of 1000000 would fit the dynamic 800000 layer, yet the static
// 300000 layer becomes main and the dynamic one is kept on demand. Below all layers the lowest is
// still taken, so there is always a main layer, even one of 500000 for a target of 100000. A
// variable layer of 800000 is taken for 500000, while a layer of fixed rate is not. With only
// dynamic layers, one layer fills both roles. The case names become test names, so they must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Targets, AbrSelectionTest,
    testing::Values(SelectionCase{"BetweenLayersPrefersStaticBelow", kWorkedExample, 1000000, 0, 1},
                    SelectionCase{"AboveAll", kWorkedExample, 2000000, 2, 1},
                    SelectionCase{"EqualToLowest", kWorkedExample, 300000, 0, 1},
                    SelectionCase{"BelowAll", kWorkedExample, 100000, 0, 1},
                    SelectionCase{"VariableLayerAboveTargetIsTaken",
                                  {{300000, true, false, false, 0}, {800000, true, false, true, 0}},
                                  500000,
                                  1,
                                  -1},
                    SelectionCase{"WithoutVariableTheLayerBelow",
                                  {{300000, true, false, false, 0}, {800000, true, false, false, 0}},
                                  500000,
                                  0,
                                  -1},
                    SelectionCase{"OnlyDynamicLayersGiveTheCandidate",
                                  {{300000, false, true, false, -1}, {800000, false, true, false, -1}},
                                  900000,
                                  1,
                                  1},
                    SelectionCase{"OneStaticLayer", {{500000, true, false, false, 0}}, 100000, 0, -1}),
    [](const testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

// An on-demand layer gets a key-frame request when it is chosen and on every downstream request,
// and flows until the main layer's key frame; static layers are never asked.
TEST_F(AbrStrategyTest, OnDemandLayerBridgesToTheMainKeyFrame) {
    // Uses the static, dynamic, static layers of the worked example, where layer 1 makes key
    // frames only when Deliver is told to.
    Build(kWorkedExample);
    Tmmbn(1000000);
    clock_->Advance(std::chrono::seconds(1));
    Deliver(0, 1);  // selects main 0 (static below the target), on-demand 1; no key frame of 0 yet
    // Sent by the selection itself, before any packet of layer 1 has arrived.
    ASSERT_EQ(layers_[1]->keyFrameRequests.size(), 1u);
    EXPECT_EQ(layers_[1]->keyFrameRequests[0].MediaSsrc, 101u);
    EXPECT_FALSE(layers_[1]->keyFrameRequests[0].SenderSsrc);
    // Has to be forced, since the layer's phase is -1. With it layer 1 starts the output, while
    // the main layer still waits for a key frame.
    Deliver(1, 1, true);  // the requested key frame
    Deliver(1, 2);
    // 3 modulo 10 is not the layer's phase 0, so this packet is no key frame and can't take over.
    Deliver(0, 3);  // main, no key frame: dropped
    Deliver(1, 3);
    Deliver(0, 10);  // main key frame takes over
    // Layer 0 has taken over with frame 10, so this packet no longer leaves, and the second run
    // holds frame 10 only once.
    Deliver(1, 10);
    EXPECT_EQ(Segments(), (std::vector<std::vector<int>>{{1, 1, 3}, {0, 10, 10}}));
    EXPECT_EQ(strategy_->GetMode(), AbrStrategy::Mode::kMainStream);

    // A request from downstream marks the main stream as corrupted and goes to the on-demand
    // layer. The static main layer is not asked, as it makes its key frames at its own pace.
    strategy_->RequestKeyFrame();
    EXPECT_EQ(strategy_->GetMode(), AbrStrategy::Mode::kMainStreamCorrupted);
    EXPECT_EQ(layers_[1]->keyFrameRequests.size(), 2u);
    // Repeating the request while already corrupted still sends another one, so the count goes
    // from 2 to 3.
    strategy_->RequestKeyFrame();
    EXPECT_EQ(layers_[1]->keyFrameRequests.size(), 3u);
    EXPECT_TRUE(layers_[0]->keyFrameRequests.empty());
    EXPECT_TRUE(layers_[2]->keyFrameRequests.empty());
    Deliver(0, 11);        // still flows while corrupted
    Deliver(1, 11, true);  // but the on-demand key frame takes over first
    // Dropped, because layer 1 has taken over with its key frame 11 and layer 0 has no key frame
    // at 12.
    Deliver(0, 12);
    Deliver(1, 12);
    EXPECT_EQ(Segments(), (std::vector<std::vector<int>>{{1, 1, 3}, {0, 10, 11}, {1, 11, 12}}));
    // Frame 11 left from both layers, so this also covers the shifted time stamp at a change to
    // the on-demand layer.
    ExpectGlitchFreeOutput();
}

TEST_F(AbrStrategyTest, VariableLayerIsToldTheTargetOnEverySelection) {
    Build({{300000, true, false, false, 0}, {800000, true, false, true, 0}});
    // The target lies below the variable layer's nominal 800000. The layer is selected all the
    // same and is told by TMMBR to send at 500000.
    Tmmbn(500000);
    Deliver(0, 0);
    ASSERT_EQ(layers_[1]->tmmbrs.size(), 1u);
    EXPECT_EQ(layers_[1]->tmmbrs[0].BitRateBitsPerSecond, 500000u);
    EXPECT_EQ(layers_[1]->tmmbrs[0].MediaSsrc, 101u);
    Tmmbn(600000);
    // Without this step the new target would not yet be due when the next packet arrives.
    clock_->Advance(std::chrono::milliseconds(250));
    Deliver(0, 1);  // same layers, new target: told again
    ASSERT_EQ(layers_[1]->tmmbrs.size(), 2u);
    EXPECT_EQ(layers_[1]->tmmbrs[1].BitRateBitsPerSecond, 600000u);
    // Layer 0 is not variable, so it is never told a bit rate.
    EXPECT_TRUE(layers_[0]->tmmbrs.empty());
}

TEST_F(AbrStrategyTest, NotificationReasonsFollowTheLimit) {
    Build({{300000, true, false, false, 0}, {1500000, true, false, false, 0}});
    Tmmbn(1000000);
    // The bit rate is accepted before the first packet but not announced, and it is not made up
    // for later: the four notifications below belong to the four calls in the loop.
    EXPECT_TRUE(tmmbns_.empty()) << "nothing selected yet";
    // Delivers frame 0 on both layers, which leads to the first selection. The clock stays where
    // it is.
    Run(0, 0);
    // Compared with the limit before it, each value is the same, lower, higher and lower. The two
    // that fall are reported as DownloadLimited and the other two as None. No time passes between
    // the calls, so a notification does not wait for a change of layer.
    for (const uint64_t bitRate : {1000000, 600000, 2000000, 900000}) {
        Tmmbn(bitRate);
    }
    using Reason = protocol::rtcp::parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason;
    ASSERT_EQ(tmmbns_.size(), 4u);
    EXPECT_EQ(tmmbns_[0].Reason, Reason::None);
    EXPECT_EQ(tmmbns_[1].Reason, Reason::DownloadLimited);
    EXPECT_EQ(tmmbns_[2].Reason, Reason::None);
    EXPECT_EQ(tmmbns_[3].Reason, Reason::DownloadLimited);
}

TEST_F(AbrStrategyTest, SenderReportsOfTheTopLayerLeaveUnderTheOutputSsrc) {
    Build({{300000, true, false, false, 0}, {1500000, true, false, false, 0}});
    std::vector<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>> reports;
    // The handle must be kept, as it holds the registration. It is declared after the list that
    // the callback writes to, so it is released first.
    auto registration = strategy_->RegisterSenderReportHandler(
        [&](const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report) {
            reports.push_back(report);
            return true;
        });
    protocol::rtcp::parsing::SenderInfo info;
    info.ntpTimestamp = 0x1122334455667788ull;
    info.rtpTimestamp = 900000;
    info.sendersPacketCount = 10;
    info.sendersOctetCount = 1000;
    // Both layers publish a report under their own SSRC, 100 and 101, but a single one may come
    // out; two reports for one output SSRC would give receivers competing time references.
    for (size_t index = 0; index < layers_.size(); ++index) {
        protocol::rtcp::parsing::RtcpSenderReportPacketBuilder builder;
        builder.WithSenderSsrc(protocol::rtcp::parsing::RtcpSenderSsrc{static_cast<uint32_t>(100 + index)})
            .WithSenderInfo(info);
        layers_[index]->origin->PublishSenderReport(builder.Build());
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]->GetSenderSsrc().ssrcIdentifier, kOutputSsrc);
    // Only the sender SSRC is replaced. The pair of NTP and RTP times passes through as it is,
    // since receivers use it to relate the stream to wall-clock time.
    EXPECT_EQ(reports[0]->GetSenderInfo().ntpTimestamp, info.ntpTimestamp);
    EXPECT_EQ(reports[0]->GetSenderInfo().rtpTimestamp, info.rtpTimestamp);
}

TEST_F(AbrStrategyTest, AudioChangesLayerAtItsFirstPayload) {
    // The key-frame phases have no effect here, because Deliver marks every audio packet as a key
    // frame.
    Build({{32000, true, false, false, 0}, {64000, true, false, false, 0}}, true);
    Run(0, 4);
    Tmmbn(40000);  // acted on 1 s after the first selection: frame 25
    Run(5, 40);
    // At frame 25, one second in, layer 0 delivers before layer 1 and takes over at once. Layer
    // 1's copy of that frame is then dropped, so no frame leaves twice, unlike the video change to
    // a higher layer at frame 40.
    EXPECT_EQ(Segments(), (std::vector<std::vector<int>>{{1, 0, 24}, {0, 25, 40}}));
    ExpectGlitchFreeOutput();
}

TEST_F(AbrStrategyTest, ConstructionRefusesNoLayersAndMixedMediaTypes) {
    AbrInputData empty;
    // With no contexts there is no media type to work with, so the input is refused before a
    // strategy exists.
    EXPECT_THROW(AbrStrategy::TransformToInternalData(empty), system::TavrinException);
    AbrInputData mixed;
    for (const std::string& section : {VideoSection(1), AudioSection(2)}) {
        auto context = std::make_unique<StreamContext>();
        context->origin = streams_.streamFactory->CreateStreamOrigin(
            streams_.Read(webrtc::test::StreamTestServices::SessionLines() + section));
        // Index 2 is the first letter after "m=", so video gets 100 and audio 200, which keeps the
        // layers in rising order.
        context->bitRateInBitsPerSecond = BitsPerSecond(section[2] == 'v' ? 100 : 200);
        mixed.contexts.push_back(std::move(context));
    }
    // The description itself is valid and agrees with the first layer, so only the second layer's
    // media type can cause the refusal.
    mixed.description = mixed.contexts[0]->origin->GetSdp();
    try {
        AbrStrategy::TransformToInternalData(mixed);
        FAIL() << "mixed media types accepted";
    } catch (const system::TavrinException& exception) {
        // The first layer sets the common type and the message names the one that differs, so the
        // order of the sections above decides which is video and which is audio here.
        EXPECT_NE(std::string(exception.what())
                      .find("All streams must have the same media type, commonMediaType [video], currentMediaType: "
                            "[audio]"),
                  std::string::npos)
            << exception.what();
    }
}

}  // namespace
}  // namespace abr
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
