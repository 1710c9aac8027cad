// Input stream origins set up as one switching stream through the manager: validation, the output
// registered with the stream manager under an SSRC of its own, and a subscriber whose clone moves
// between H.264 layers on its own dispatcher with one continuous output, its key-frame requests and
// TMMBR reaching the inputs and the top layer's sender reports leaving under the output SSRC.
#include "Common/Memory/BufferUtilities.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Media/ProcessedStreamException.h"
#include "Media/ProcessedStreamFactory.h"
#include "Media/Stream/Switching/Groups/GroupSwitchStateFactory.h"
#include "Media/Stream/Switching/Groups/GroupSwitchSynchronizerFactory.h"
#include "Media/Stream/Switching/Groups/GroupTimeStampCalculationStrategyFactory.h"
#include "Media/Stream/Switching/Groups/SwitchingGroupInputStreamRegistry.h"
#include "Media/Stream/Switching/SwitchingStreamOriginFactory.h"
#include "Media/Stream/Switching/SwitchingStreamOriginManager.h"
#include "MediaTest/SenderReportSynchronizationFactory.h"
#include "MediaTest/VideoConversionTestServices.h"
#include "PassThroughSynchronization.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SsrcGenerator.h"

#include <gtest/gtest.h>
#include <boost/uuid/random_generator.hpp>

#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace {

using pipeline::Payload;

using test::PassThroughSynchronizationFactory;

using media::test::SenderReportSynchronizationFactory;

// Fixture that wires real switching objects to the shared test services. Tests make inputs with
// Input and Info, turn them into one output with Convert or FailureOf, feed them with PublishFrame
// and read back from each packet's bytes which input and frame it came from. Time moves for the
// switching code only when a test advances clock_, so the loops are repeatable.
class SwitchingStreamOriginTest : public testing::Test {
protected:
    SwitchingStreamOriginTest() {
        const auto& sdp = services_.streams.sdpSupport.factory;
        // Must exist before Build runs, because Build hands processed_ to the switching factory.
        // It runs on services_.timeProvider, whereas the switching factory gets clock_, so
        // advancing clock_ does not move the time seen here.
        processed_ = std::make_shared<ProcessedStreamFactory>(
            services_.streams.streamFactory, services_.streamAdapterFactory, services_.threading.dispatcherFactory,
            services_.threadDispatchedStreamManager, services_.streams.disposableFactory,
            std::make_shared<protocol::sdp::SdpStringReaderWriter>(sdp.GetReader(), sdp.GetWriter()),
            services_.bitRateControllers, services_.bitRateMonitors, services_.timeProvider, services_.payloadFactory,
            std::make_shared<pipeline::ControlPacketFactory>(services_.bufferFactory, services_.payloadFactory,
                                                             services_.timeProvider),
            services_.payloadPipelineFactory, services_.renderDeviceFactory, services_.codecs, services_.bufferFactory,
            services_.eventHandlerFactory, services_.parameters, services_.observers, services_.threads,
            services_.threading.threadFactory, nullptr, nullptr, nullptr, nullptr, services_.logger);
        // Pass-through synchronisation is the default; a test which needs another service calls
        // Build again with its own factory.
        Build(std::make_shared<PassThroughSynchronizationFactory>());
    }

    // The switching stream factory and manager, the groups' inputs synchronised by the builders of the
    // factory.
    void Build(
        const std::shared_ptr<generic::IFactory<ISynchronizationServiceBuilder, meta::TypeList<>>>& synchronization) {
        // Build replaces factory_ and manager_ together, since the manager keeps the factory it
        // was given. A second call therefore starts with a manager that knows no identifiers,
        // while processed_, the services and the stream manager stay the same.
        const auto groupLogger = std::make_shared<logging::Logger>("Switching:Group", boost::none, false);
        const auto registry = std::make_shared<groups::SwitchingGroupInputStreamRegistry>(
            synchronization, services_.eventHandlerFactory, services_.observables, services_.payloadPipelineFactory,
            services_.payloadFactory, nullptr, groupLogger);
        // clock_ goes in twice, so both of the factory's uses of time follow the same settable
        // clock.
        factory_ = std::make_shared<SwitchingStreamOriginFactory>(
            processed_, services_.streams.streamFactory, services_.threadDispatchedStreamManager,
            services_.eventHandlerFactory, nullptr, services_.streams.disposableFactory, services_.bufferFactory,
            services_.payloadFactory, clock_, nullptr, services_.payloadPipelineFactory, nullptr,
            std::make_shared<protocol::sdp::SsrcGenerator>(), clock_, nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, std::make_shared<groups::GroupTimeStampCalculationStrategyFactory>(groupLogger), registry,
            std::make_shared<groups::GroupSwitchSynchronizerFactory>(
                services_.observables, std::make_shared<groups::GroupSwitchStateFactory>(), groupLogger),
            logger_);
        manager_ = std::make_shared<SwitchingStreamOriginManager>(services_.streams.streamManager, factory_);
    }

    // Media lines for one input with exactly one format and one SSRC. Any media other than "video"
    // gets the Opus format 111. The video format 96 and its 90000 Hz clock must agree with the
    // payload type and the time stamps that H264Packet makes.
    static std::string Section(const std::string& media, uint32_t ssrc) {
        const std::string format = media == "video" ? "96" : "111";
        const std::string rtpmap = media == "video" ? "a=rtpmap:96 H264/90000\n" : "a=rtpmap:111 opus/48000/2\n";
        return "m=" + media + " 9 UDP/TLS/RTP/SAVPF " + format + "\nc=IN IP4 0.0.0.0\n" + rtpmap +
               "a=ssrc:" + std::to_string(ssrc) + " cname:switching-test\n";
    }
    // The SSRC given here is the input's identity in the SDP; a sender report for this input has
    // to carry the same number.
    std::shared_ptr<webrtc::IStreamOrigin> Input(const std::string& media, uint32_t ssrc) const {
        return services_.streams.streamFactory->CreateStreamOrigin(
            services_.streams.Read(webrtc::test::StreamTestServices::SessionLines() + Section(media, ssrc)));
    }
    // With the default group and type, inputs are layers of one overlapping group, between which
    // the bit rate decides. Different group numbers make them separate contents instead, as in the
    // content group test.
    static std::unique_ptr<StreamInfo> Info(const std::shared_ptr<webrtc::IStreamOrigin>& origin, uint64_t bitRate,
                                            groups::Identifier group = 1,
                                            groups::GroupType type = groups::GroupType::kOverlap) {
        auto info = std::make_unique<StreamInfo>();
        info->origin = origin;
        info->groupId = group;
        info->groupType = type;
        info->bitRateInBitsPerSecond = system::BitsPerSecond(bitRate);
        // Declares that key frames come at a steady period without being asked for. PublishFrame
        // keeps to this with one key frame every 10 frames, and the layer test relies on it when
        // it expects no key-frame request at any input.
        info->constantKeyFramePeriod = true;
        return info;
    }

    // One H.264 packet of a frame as the RTP receive road delivers it (media protocol "Tavrin"), a
    // single NAL unit of the type (7 SPS, 8 PPS, 5 IDR, 1 non-IDR slice); the last two bytes say which
    // input and frame it is.
    static std::shared_ptr<Payload> H264Packet(uint64_t sequenceNumber, int frame, uint8_t nalType, uint8_t input) {
        static const auto buffers = std::make_shared<memory::BufferFactory>();
        // The first byte is 0x60 with the type in its low five bits, so an SPS gives 0x67 (0x60 |
        // 7) and an IDR slice 0x65. The tests look for 0x67 at each switch and read the input at
        // index 3 and the frame at index 4. The frame is kept in one byte, so frame numbers must
        // stay below 256.
        const uint8_t nal[] = {static_cast<uint8_t>(0x60 | nalType), 0x88, 0x84, input, static_cast<uint8_t>(frame)};
        pipeline::rtp::RtpPayloadInfo info;
        info.type = 96;
        // 3600 ticks at 90000 Hz are 40 ms, the step by which the tests advance clock_ after each
        // frame. Frame 0 has RTP time 900000, which is 10 s or 10000000 microseconds; frame 1 has
        // 903600, which is 10040000 microseconds.
        const uint64_t rtp = 900000 + static_cast<uint64_t>(frame) * 3600;
        pipeline::PayloadBuilder builder;
        // Only a slice is marked as the last packet of its frame. The SPS and PPS before it share
        // its time stamp but carry no marker, so the three packets of a key frame read as one
        // frame.
        return builder.WithMediaType(pipeline::MediaType::kRtp)
            .WithMediaProtocol(pipeline::MediaProtocol::kTavrin)
            .WithSequenceNumber(sequenceNumber)
            .WithRtpTimeStamp(rtp)
            .WithTimeStamp(std::chrono::microseconds(static_cast<int64_t>(rtp) * 1000000 / 90000))
            .WithMarker(nalType == 7 || nalType == 8 ? pipeline::MediaMarker::kNone
                                                     : pipeline::MediaMarker::kLastPacketInFrame)
            .WithMediaData(memory::BufferUtilities::CreateBuffer2WithData(buffers, nal, sizeof(nal)))
            .WithPayloadInfo(pipeline::PayloadInfo(info, pipeline::MediaType::kRtp))
            .BuildPayloadWithMoving();
    }

    // One frame of an input with key frames where frame % 10 is the phase: SPS, PPS and IDR slice at a
    // key frame, one slice at any other.
    static void PublishFrame(webrtc::IStreamOrigin& input, int frame, int phase, uint8_t index,
                             uint64_t* sequenceNumber) {
        // With phase 7, frames 7, 17 and 27 are key frames of three packets and the others have
        // one. The phase must lie between 0 and 9, otherwise the input would never have a key
        // frame.
        const std::vector<uint8_t> units =
            frame % 10 == phase ? std::vector<uint8_t>{7, 8, 5} : std::vector<uint8_t>{1};
        for (const uint8_t unit : units) {
            // The caller's counter goes up once per packet, by three for a key frame, so each
            // input keeps a gapless numbering from one call to the next.
            input.PublishRtpMessage(H264Packet((*sequenceNumber)++, frame, unit, index));
        }
    }

    // Takes the three manager calls in the order they need: the identifier first, then the inputs,
    // then the output, which exists only once the inputs are accepted. A refusal leaves as an
    // exception and fails the test.
    std::shared_ptr<webrtc::IStreamOrigin> Convert(SwitchingStreamData&& data) {
        const auto identifier = manager_->Create();
        manager_->SetInputData(identifier, std::move(data));
        return manager_->GetOutput(identifier);
    }

    // Gives the text of the refusal for the caller to search. Only ProcessedStreamException is
    // turned into text; another type of exception passes through and fails the test.
    std::string FailureOf(SwitchingStreamData&& data) {
        const auto identifier = manager_->Create();
        try {
            manager_->SetInputData(identifier, std::move(data));
        } catch (const ProcessedStreamException& exception) {
            return exception.what();
        }
        return "";
    }

    // Declared first, so that it is built before the members made from it and destroyed after
    // them.
    media::test::VideoConversionTestServices services_;
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Switching", boost::none, false);
    std::shared_ptr<ProcessedStreamFactory> processed_;
    std::shared_ptr<SwitchingStreamOriginFactory> factory_;
    std::shared_ptr<SwitchingStreamOriginManager> manager_;
};

TEST_F(SwitchingStreamOriginTest, ManagerKeepsStreamsByIdentifierAndRefusesBadOnes) {
    EXPECT_EQ(manager_->Create(), SwitchingStreamIdentifier(1));
    try {
        // Create only issues a number; until SetInputData succeeds there is no output to get, and
        // asking for one throws.
        manager_->GetOutput(SwitchingStreamIdentifier(1));
        // FAIL records the failure and returns from the test rather than throwing, so the catch
        // block below cannot swallow it.
        FAIL();
    } catch (const ProcessedStreamException& exception) {
        EXPECT_NE(std::string(exception.what()).find("id: [1] do not exist"), std::string::npos) << exception.what();
    }

    const auto identifier = manager_->Create();
    EXPECT_EQ(identifier, SwitchingStreamIdentifier(2));
    SwitchingStreamData empty;
    try {
        // A refused set must leave the identifier free: the same identifier 2 is used again below
        // with a valid input and has to be accepted.
        manager_->SetInputData(identifier, std::move(empty));
        FAIL();
    } catch (const ProcessedStreamException& exception) {
        const std::string text = exception.what();
        EXPECT_NE(text.find("Failed to initialize with exception: ["), std::string::npos) << text;
        EXPECT_NE(text.find("List of streams must not be empty"), std::string::npos) << text;
        EXPECT_NE(text.find("], id: [2]"), std::string::npos) << text;
    }
    SwitchingStreamData data;
    const auto input = Input("video", 1111);
    data.streams.push_back(Info(input, 500000));
    manager_->SetInputData(identifier, std::move(data));
    // Reading data after the move is deliberate. SetInputData takes an rvalue reference, so only
    // the manager's own move empties the list, and this checks that it did.
    EXPECT_TRUE(data.streams.empty()) << "taken over";
    ASSERT_EQ(manager_->GetInputData(identifier).streams.size(), 1u);
    EXPECT_EQ(manager_->GetInputData(identifier).streams[0]->origin, input);
    const auto output = manager_->GetOutput(identifier);
    std::shared_ptr<webrtc::IStreamOrigin> registered;
    // The stream manager must hand back the very object that GetOutput returns, not an equal copy.
    ASSERT_TRUE(services_.streams.streamManager->TryGetStream(output->GetStreamId(), &registered));
    EXPECT_EQ(registered, output);
    const auto ssrcs = protocol::sdp::SdpAccessHelper::GetSsrcs(output->GetSdp()->GetSdpMedias().front());
    ASSERT_EQ(ssrcs.size(), 1u);
    EXPECT_NE(ssrcs[0], 1111u) << "the output has an SSRC of its own";

    SwitchingStreamData again;
    again.streams.push_back(Info(input, 500000));
    try {
        // A second set on a live identifier is refused rather than replacing the stream, and the
        // output from before must still be the one returned afterwards.
        manager_->SetInputData(identifier, std::move(again));
        FAIL();
    } catch (const ProcessedStreamException& exception) {
        EXPECT_NE(std::string(exception.what()).find("id: [2] already exist"), std::string::npos);
    }
    EXPECT_EQ(manager_->GetOutput(identifier), output);
    // Delete makes the manager forget the identifier, so a second Delete throws, but it does not
    // close the output. Whoever holds the output has to close it, as happens at the end of the
    // test.
    manager_->Delete(identifier);
    EXPECT_THROW(manager_->Delete(identifier), ProcessedStreamException);
    EXPECT_EQ(output->GetState(), webrtc::StreamStateType::kGathering) << "the output lives on";
    SwitchingStreamData unissued;
    unissued.streams.push_back(Info(input, 500000));
    // SetInputData does not require that the identifier came from Create: 77 was never issued and
    // is still accepted.
    manager_->SetInputData(SwitchingStreamIdentifier(77), std::move(unissued));
    // An output holds its bit-rate controller until it is closed.
    output->Close();
    manager_->GetOutput(SwitchingStreamIdentifier(77))->Close();
}

TEST_F(SwitchingStreamOriginTest, InvalidInputsAreRefusedNamingTheFault) {
    struct Case {
        std::string name;
        // A function rather than the data itself, because the table is copied out of an
        // initialiser list and a std::function can be copied there without copying a
        // SwitchingStreamData. The streams are thus made only when their case runs.
        std::function<SwitchingStreamData()> data;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"MixedMedia",
         [&] {
             // The first stream sets the type the others must match, so with audio first it is the
             // video input that the message names as found.
             SwitchingStreamData data;
             data.streams.push_back(Info(Input("audio", 1), 32000));
             data.streams.push_back(Info(Input("video", 2), 500000));
             return data;
         },
         "Media types for input streams must be consistent. Found [video] when previous type was [audio]"},
        {"NoPayloadTypes",
         [&] {
             // The first input is valid and the second has a media line without formats, so the
             // check has to reach beyond the first stream.
             SwitchingStreamData data;
             data.streams.push_back(Info(Input("video", 1), 500000));
             data.streams.push_back(Info(services_.streams.streamFactory->CreateStreamOrigin(
                                             services_.streams.Read(webrtc::test::StreamTestServices::SessionLines() +
                                                                    "m=video 9 UDP/TLS/RTP/SAVPF\nc=IN IP4 0.0.0.0\n")),
                                         500000));
             return data;
         },
         "Input stream must have at least one payload type"},
        {"NoMediaLine",
         [&] {
             SwitchingStreamData data;
             data.streams.push_back(
                 Info(services_.streams.streamFactory->CreateStreamOrigin(services_.streams.NoMediaSdp()), 500000));
             return data;
         },
         "Input stream must contain media line"},
        {"InconsistentGroupType",
         [&] {
             // Both inputs name group 3. The first one fixes the expected type as Overlap, so the
             // second is reported with Insertion.
             SwitchingStreamData data;
             data.streams.push_back(Info(Input("video", 1), 500000, 3, groups::GroupType::kOverlap));
             data.streams.push_back(Info(Input("video", 2), 900000, 3, groups::GroupType::kInsertion));
             return data;
         },
         "with group id [3] has inconsistent group type [Insertion]. Expected group type [Overlap]"},
    };
    for (const Case& c : cases) {
        const std::string text = FailureOf(c.data());
        EXPECT_NE(text.find(c.message), std::string::npos) << c.name << ": " << text;
        // rfind with position 0 tests whether the name begins with "No". Such cases must mention
        // VerifyInputSdp, the others ConvertStream: "NoMediaLine" expects the former, "MixedMedia"
        // the latter. Renaming a case can therefore change what it expects.
        EXPECT_NE(text.find(c.name.rfind("No", 0) == 0 ? "VerifyInputSdp" : "ConvertStream"), std::string::npos)
            << c.name << ": " << text;
    }
}

// Three H.264 layers with key frames every 10 frames (the middle one's at 7, 17...); the subscriber's
// bit rate falls after 30 frames, rises again after 60.
TEST_F(SwitchingStreamOriginTest, SubscriberMovesBetweenLayersOnItsDispatcherWithoutAGlitch) {
    // The steps lie on either side of the limits sent later: 900000 admits 800000 but not 1500000,
    // and 2000000 admits all three.
    const std::vector<uint64_t> bitRates = {300000, 800000, 1500000};
    // The middle layer's different phase makes the wait visible. When the limit falls at frame 30,
    // layers 0 and 2 have a key frame there, but layer 1 has its next one only at 37, so layer 2
    // must go on up to 36.
    const std::vector<int> phases = {0, 7, 0};
    std::vector<std::shared_ptr<webrtc::IStreamOrigin>> inputs;
    SwitchingStreamData data;
    for (size_t index = 0; index < bitRates.size(); ++index) {
        inputs.push_back(Input("video", static_cast<uint32_t>(100 + index)));
        data.streams.push_back(Info(inputs.back(), bitRates[index]));
    }
    std::vector<protocol::rtcp::KeyFrameRequest> keyFrameRequests;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    std::mutex mutex;
    for (const auto& input : inputs) {
        // Records whatever request gets through to an input; the list is expected to be still
        // empty at the end.
        registrations.push_back(input->RegisterKeyFrameRequestObserver([&](const protocol::rtcp::KeyFrameRequest& r) {
            std::lock_guard<std::mutex> lock(mutex);
            keyFrameRequests.push_back(r);
            return true;
        }));
    }
    const auto output = Convert(std::move(data));
    const uint32_t outputSsrc = protocol::sdp::SdpAccessHelper::GetSsrcs(output->GetSdp()->GetSdpMedias().front())[0];

    auto subscription = output->CreateStreamSubscription(services_.logger, boost::uuids::random_generator()(),
                                                         services_.dispatcher, boost::none);
    std::vector<std::shared_ptr<Payload>> received;
    registrations.push_back(subscription->RegisterRtpMessageHandler(
        [&](const std::shared_ptr<Payload>& payload) {
            std::lock_guard<std::mutex> lock(mutex);
            received.push_back(payload);
            return true;
        },
        "test"));
    std::vector<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>> reports;
    registrations.push_back(subscription->RegisterSenderReportHandler(
        [&](const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report) {
            std::lock_guard<std::mutex> lock(mutex);
            reports.push_back(report);
            return true;
        }));

    // Each input counts from 5000, so output numbers that run on from 65536 can only come from
    // renumbering, not from passing an input's numbers through.
    std::vector<uint64_t> sequenceNumbers(inputs.size(), 5000);
    for (int frame = 0; frame < 90; ++frame) {
        // The new limit is sent before the frame's packets are published, so that layer 2's key
        // frame 60 can already serve for the switch back up.
        if (frame == 30 || frame == 60) {
            protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification notification;
            notification.BitRateBitsPerSecond = frame == 30 ? 900000 : 2000000;
            subscription->PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(notification);
        }
        // Inputs are published in index order within a frame. At frame 60 layer 1's slice
        // therefore goes out before layer 2's SPS arrives, which is why frame 60 appears in both
        // segments below.
        for (size_t index = 0; index < inputs.size(); ++index) {
            PublishFrame(*inputs[index], frame, phases[index], static_cast<uint8_t>(index), &sequenceNumbers[index]);
        }
        // Work for this frame is drained before the clock moves, so that it is handled at the
        // frame's own time and the clock stays in step with the media.
        services_.Drain();
        clock_->Advance(std::chrono::milliseconds(40));
    }
    protocol::rtcp::parsing::SenderInfo info;
    info.ntpTimestamp = 0x0102030405060708ull;
    info.rtpTimestamp = 900000;
    protocol::rtcp::parsing::RtcpSenderReportPacketBuilder report;
    // 102 is the SSRC of inputs[2], made above as 100 + 2, the layer being forwarded at the end of
    // the loop.
    report.WithSenderSsrc(protocol::rtcp::parsing::RtcpSenderSsrc{102}).WithSenderInfo(info);
    inputs[2]->PublishSenderReport(report.Build());
    services_.Drain();
    // Key-frame requests reach the strategy on its own dispatcher.
    services_.dispatcher->Post([&] { subscription->PublishKeyFrameRequest(protocol::rtcp::KeyFrameRequest{}); },
                               "key frame");
    // The posted task captures subscription by reference, so it must have run before subscription
    // is closed and reset below.
    services_.Drain();
    // A switching stream holds the thread-dispatched view of itself that feeds its bit-rate controller
    // until it is closed: closed and let go, the subscriber's stream leaves nothing behind, its
    // dispatcher's thread included.
    const std::weak_ptr<webrtc::IStreamSubscription> closedSubscription = subscription;
    subscription->Close();
    // Drops the test's own reference; the weak pointer taken before does not keep the subscription
    // alive, so it shows whether something else still does.
    subscription.reset();
    output->Close();
    services_.Drain();
    EXPECT_TRUE(closedSubscription.expired());

    // The handlers write these lists under the same mutex, from the dispatcher.
    std::lock_guard<std::mutex> lock(mutex);
    // Layer 2 from frame 0; layer 1 from its key frame 37 (the bit rate fell at 30, acted on at once:
    // the first selection was more than 1 s before); layer 2 again from its key frame 60 (250 ms after).
    std::vector<std::vector<int>> segments;
    for (size_t index = 0; index < received.size(); ++index) {
        const Payload& payload = *received[index];
        // Counting by output index proves that there is neither a gap nor a repeat across both
        // switches.
        EXPECT_EQ(payload.GetSequenceNumber(), 65536 + index);
        EXPECT_EQ(payload.GetPayloadIdentifier(), pipeline::PayloadIdentifier(outputSsrc));
        const auto bytes = tavrin::crypto::test::BytesOf(payload.GetBuffer2());
        const int layer = bytes.at(3);
        const int frame = bytes.at(4);
        if (index > 0) {
            // A segment holds layer, first frame and last frame so far. The PPS and slice of a key
            // frame match the last entry and must share the SPS's time stamp. Layer 2's frame 60
            // after layer 1's frame 60 does not match: both come in with RTP time 1116000, yet the
            // output time must still move forward.
            const bool sameFrame = !segments.empty() && segments.back()[0] == layer && segments.back()[2] == frame;
            if (sameFrame) {
                EXPECT_EQ(payload.GetRtpTimeStamp(), received[index - 1]->GetRtpTimeStamp()) << index;
            } else {
                EXPECT_GT(payload.GetRtpTimeStamp(), received[index - 1]->GetRtpTimeStamp()) << index;
            }
        }
        if (segments.empty() || segments.back()[0] != layer) {
            EXPECT_EQ(bytes.at(0), 0x67) << "a change of layer at a key frame's SPS, output " << index;
            segments.push_back({layer, frame, frame});
        }
        // Stretches the current segment to this frame, so a layer left and taken up again gives
        // two segments instead of one long one.
        segments.back()[2] = frame;
    }
    EXPECT_EQ(segments, (std::vector<std::vector<int>>{{2, 0, 36}, {1, 37, 60}, {2, 60, 89}}));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]->GetSenderSsrc().ssrcIdentifier, outputSsrc);
    EXPECT_EQ(reports[0]->GetSenderInfo().ntpTimestamp, info.ntpTimestamp);
    EXPECT_TRUE(keyFrameRequests.empty()) << "static layers are not asked for key frames";
}

// Two content groups of one H.264 input each: the subscriber gets group 1, group 2 while group 1
// is silent, group 1 again when it is back, at key frames, with one numbering and one timeline.
// Each group re-timed by a pass-through service and by the SDK's sender-report service (both inputs
// reporting one wall clock for their first frame): the same groups and the same continuous output.
TEST_F(SwitchingStreamOriginTest, SubscriberMovesBetweenContentGroups) {
    std::vector<int64_t> passThroughTimeline;
    // The order matters: the pass-through round fills passThroughTimeline, and the sender-report
    // round is compared with it.
    for (const bool senderReports : {false, true}) {
        SCOPED_TRACE(senderReports ? "sender-report synchronisation" : "pass-through synchronisation");
        if (senderReports) {
            Build(std::make_shared<SenderReportSynchronizationFactory>(clock_));
        }
        std::vector<std::shared_ptr<webrtc::IStreamOrigin>> inputs = {Input("video", 201), Input("video", 202)};
        SwitchingStreamData data;
        data.streams.push_back(Info(inputs[0], 800000, 1));
        data.streams.push_back(Info(inputs[1], 800000, 2));
        const auto output = Convert(std::move(data));
        const auto subscription = output->CreateStreamSubscription(services_.logger, boost::uuids::random_generator()(),
                                                                   services_.dispatcher, boost::none);
        std::mutex mutex;
        std::vector<std::shared_ptr<Payload>> received;
        auto registration = subscription->RegisterRtpMessageHandler(
            [&](const std::shared_ptr<Payload>& payload) {
                std::lock_guard<std::mutex> lock(mutex);
                received.push_back(payload);
                return true;
            },
            "test");
        const std::vector<int> phases = {0, 5};
        std::vector<uint64_t> sequenceNumbers = {100, 7000};
        // The loop body is skipped altogether in the pass-through round. The reports go out before
        // the first frame, so the link between RTP and wall-clock time is there when media starts.
        for (size_t index = 0; senderReports && index < inputs.size(); ++index) {
            // 2026-01-01 00:00:00 UTC on the NTP clock for the first frame's RTP time.
            protocol::rtcp::parsing::SenderInfo info;
            // An NTP time stamp has whole seconds in its upper 32 bits and the fraction in its
            // lower ones, so the shift gives an exact second. The uint64_t operand keeps the shift
            // from overflowing.
            info.ntpTimestamp = uint64_t{3976214400} << 32;
            // Frame 0's RTP time from H264Packet. With the same pair for both inputs, equal frame
            // numbers fall on the same wall-clock time.
            info.rtpTimestamp = 900000;
            protocol::rtcp::parsing::RtcpSenderReportPacketBuilder report;
            report.WithSenderSsrc(protocol::rtcp::parsing::RtcpSenderSsrc{static_cast<uint32_t>(201 + index)})
                .WithSenderInfo(info);
            inputs[index]->PublishSenderReport(report.Build());
        }
        for (int frame = 0; frame < 50; ++frame) {
            for (size_t index = 0; index < inputs.size(); ++index) {
                // The silence is a pause, not a loss: the input's counter stands still as well.
                // Frames 0 to 19 use the numbers 100 to 123 (two key frames of three packets and
                // 18 single slices), and the SPS of frame 30 carries 124.
                if (index == 0 && frame >= 20 && frame < 30) {
                    continue;
                }
                PublishFrame(*inputs[index], frame, phases[index], static_cast<uint8_t>(index),
                             &sequenceNumbers[index]);
            }
            services_.Drain();
            clock_->Advance(std::chrono::milliseconds(40));
        }
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::vector<int>> segments;
        std::vector<int64_t> timeline;
        for (size_t index = 0; index < received.size(); ++index) {
            const Payload& payload = *received[index];
            EXPECT_EQ(payload.GetSequenceNumber(), 65536 + index);
            const auto bytes = tavrin::crypto::test::BytesOf(payload.GetBuffer2());
            const int input = bytes.at(3);
            const int frame = bytes.at(4);
            if (index > 0) {
                // Equal times are allowed because the three packets of a key frame share one time
                // stamp; going backwards is not, even across a change of group.
                EXPECT_GE(payload.GetTimeStamp(), received[index - 1]->GetTimeStamp()) << index;
                EXPECT_GE(payload.GetRtpTimeStamp(), received[index - 1]->GetRtpTimeStamp()) << index;
            }
            if (segments.empty() || segments.back()[0] != input) {
                EXPECT_EQ(bytes.at(0), 0x67) << "a change of group at a key frame's SPS, output " << index;
                segments.push_back({input, frame, frame});
            }
            segments.back()[2] = frame;
            // Offsets from the first packet cancel the time base, which differs between the two
            // rounds, so that the rounds can be compared packet by packet.
            timeline.push_back((payload.GetTimeStamp() - received.front()->GetTimeStamp()).count());
        }
        // Group 1 falls silent after frame 19, but group 2 has key frames only at 5, 15, 25 and so
        // on, so nothing is sent for frames 20 to 24. Group 1 returns with a key frame at 30 and
        // is published first, so group 2 ends at 29.
        EXPECT_EQ(segments, (std::vector<std::vector<int>>{{0, 0, 19}, {1, 25, 29}, {0, 30, 49}}));
        // The media's own time of frame 0 is 10 s; the sender-report service moves the whole output
        // onto its time base and leaves its timeline as it was.
        ASSERT_FALSE(received.empty());
        if (senderReports) {
            EXPECT_NE(received.front()->GetTimeStamp().count(), 10000000);
            EXPECT_EQ(timeline, passThroughTimeline);
        } else {
            EXPECT_EQ(received.front()->GetTimeStamp().count(), 10000000);
            passThroughTimeline = timeline;
        }
        // Each round closes its own streams before the next one builds a new manager and makes
        // inputs with the same SSRCs.
        subscription->Close();
        output->Close();
    }
}

}  // namespace
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
