/*
 * Drives an encoder filter and a thread-checking decorator against a strategy that writes down its
 * calls as text. Frames and controls enter through ApplyFilter; the encoder stores bit-rate,
 * frame-rate and key-frame controls and turns them into strategy calls when a later payload
 * arrives, while encoded units go to out_. The tests compare the whole list of calls, so order,
 * merged requests and missing calls all count. The strategy is shared with the fixture and
 * outlives an encoder, which makes the Deinitialize from its destruction visible too.
 */
#include "Media/Video/H264VideoEncoder.h"
#include "Media/Video/H264VideoEncodingStrategySingleThreadedDecorator.h"
#include "Media/Video/IH264VideoEncodingStrategy.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FailureOf.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;
using ControlType = pipeline::control::ControlPayloadType;

// Records the calls it gets, as text, and answers each frame with two NAL units.
class RecordingEncodingStrategy final : public IH264VideoEncodingStrategy {
public:
    void Initialize(const pipeline::video::Dimensions& dimensions,
                    const boost::optional<pipeline::video::Dimensions>& aspectRatio,
                    const pipeline::FramesPerSecond& framesPerSecond, const system::BitsPerSecond& bitRate) override {
        // Recorded before the possible throw, so a failed start also appears in the list. The
        // aspect ratio shows only as a word when it is present, not with its values.
        calls.push_back("Initialize " + std::to_string(dimensions.width) + "x" + std::to_string(dimensions.height) +
                        (aspectRatio ? " aspect" : "") + " " + std::to_string(framesPerSecond.value()) + "fps " +
                        std::to_string(bitRate.GetValue()));
        if (throwsOnInitialize > 0) {
            // Lowered before throwing, so a value of 1 makes one start fail and the next succeed.
            --throwsOnInitialize;
            throw std::runtime_error("encoder would not start");
        }
    }
    void Deinitialize() override { calls.push_back("Deinitialize"); }
    void EncodeFrame(const std::shared_ptr<Payload>& payload, const EncodedOutputCallback& callback) override {
        calls.push_back("EncodeFrame");
        for (int i = 0; i < 2; ++i) {
            // The copy keeps the sequence number, protocol and RTP time stamp of the raw frame.
            // Any difference seen in out_ was therefore made by the encoder, and a value it should
            // leave alone can be recognized.
            pipeline::PayloadBuilder builder(payload);
            callback(builder.BuildPayload());
        }
    }
    void RequestKeyFrame() override { calls.push_back("RequestKeyFrame"); }
    void SetAspectRatio(const boost::optional<pipeline::video::Dimensions>&) override {}
    void SetTargetBitRate(const system::BitsPerSecond& bitRate) override {
        calls.push_back("SetTargetBitRate " + std::to_string(bitRate.GetValue()));
    }
    void SetFramesPerSecond(const pipeline::FramesPerSecond& framesPerSecond) override {
        calls.push_back("SetFramesPerSecond " + std::to_string(framesPerSecond.value()));
    }
    void SetErrorCallback(const boost::optional<ErrorCallback>&) override {}

    std::vector<std::string> calls;
    int throwsOnInitialize = 0;
};

class H264VideoEncoderTest : public testing::Test {
protected:
    // The bit rate of 800000 and the 15 frames per second are repeated in the expected
    // "Initialize" texts, so they must be changed together. Each call makes a new encoder on the
    // one shared strategy, whose list of calls goes on growing.
    std::shared_ptr<H264VideoEncoder> Encoder(bool setRtpTimeStamps = false,
                                              boost::optional<pipeline::video::Dimensions> aspectRatio = boost::none) {
        return std::make_shared<H264VideoEncoder>(
            std::make_shared<logging::Logger>("H264", boost::none, false), std::make_shared<memory::BufferFactory>(),
            std::make_shared<pipeline::PayloadFactory>(), pipeline::PayloadIdentifier(5), strategy_, aspectRatio,
            system::BitsPerSecond(800000), pipeline::FramesPerSecond::from_value(15), setRtpTimeStamps);
    }

    // The default size is the one the encoder first starts with, so a test that leaves it alone
    // sees no restart. The RTP time stamp of 77 is a marker that shows whether the encoder
    // replaced it.
    static std::shared_ptr<Payload> Frame(uint64_t sequenceNumber, uint64_t width = 480, uint64_t height = 360,
                                          int64_t microseconds = 0, MediaProtocol protocol = MediaProtocol::kI420) {
        pipeline::video::VideoPayloadInfo info;
        info.displayDimensions = {width, height};
        info.storageDimensions = {width, height};
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(MediaType::kVideo)
            .WithMediaProtocol(protocol)
            .WithSequenceNumber(sequenceNumber)
            .WithTimeStamp(std::chrono::microseconds(microseconds))
            .WithRtpTimeStamp(77)
            .WithPayloadInfo(pipeline::PayloadInfo(info))
            .BuildPayload();
    }

    // The value matters for the bit-rate and frame-rate controls; a key-frame request leaves it at
    // zero.
    static std::shared_ptr<Payload> Control(ControlType type, uint64_t value = 0) {
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(MediaType::kControl)
            .WithMediaProtocol(MediaProtocol::kTavrin)
            .WithPayloadInfo(pipeline::PayloadInfo(pipeline::control::ControlPayloadInfo(type, value)))
            .BuildPayload();
    }

    pipeline::SharedPayloadSinkHandler Sink() {
        return pipeline::SharedPayloadSinkHandler(
            [this](pipeline::SharedPayloadFlow payload) { out_.push_back(payload); });
    }

    const std::shared_ptr<RecordingEncodingStrategy> strategy_ = std::make_shared<RecordingEncodingStrategy>();
    std::vector<std::shared_ptr<Payload>> out_;
};

TEST_F(H264VideoEncoderTest, StartsLazilyRestartsOnANewSizeAndAppliesControlsWithTheNextFrame) {
    {
        // The encoder lives only in this block, so that the final Deinitialize is in the list
        // before it is compared.
        const auto encoder = Encoder();
        encoder->ApplyFilter(Control(ControlType::kLimitBitRate, 1500000), Sink());
        encoder->ApplyFilter(Control(ControlType::kRequestKeyFrame), Sink());
        encoder->ApplyFilter(Control(ControlType::kRequestKeyFrame), Sink());
        EXPECT_TRUE(out_.empty()) << "key-frame and bit-rate requests are consumed";
        EXPECT_TRUE(strategy_->calls.empty()) << "controls never touch the strategy";
        // Starts at 480x360 with the original bit rate, then applies the waiting controls, where
        // two key-frame requests have become one. Only then is the new size noticed, which stops
        // the strategy and starts it again at 1280x720 with the raised bit rate.
        encoder->ApplyFilter(Frame(10, 1280, 720), Sink());
        // Repeats the limit already in force, so no second SetTargetBitRate follows.
        encoder->ApplyFilter(Control(ControlType::kLimitBitRate, 1500000), Sink());
        // Passed on at once as out_[2], but the strategy hears of it only with frame 11.
        encoder->ApplyFilter(Control(ControlType::kSetFramesPerSecond, 30), Sink());
        encoder->ApplyFilter(Frame(11, 1280, 720), Sink());
        encoder->ApplyFilter(Control(ControlType::kRequestKeyFrame), Sink());
        // The last key-frame request reached the strategy at frame 10. Frame 15 is 5 later, within
        // the window of 10, so the new request has to wait.
        encoder->ApplyFilter(Frame(15, 1280, 720), Sink());  // inside the window of 30 / 3 frames
        // Frame 21 is 11 past frame 10, so the waiting request goes out now. The payload is H.264
        // already and is not encoded, yet it still triggers the pending control.
        encoder->ApplyFilter(Frame(21, 1280, 720, 0, MediaProtocol::kH264), Sink());
    }
    EXPECT_EQ(strategy_->calls,
              (std::vector<std::string>{"Initialize 480x360 15fps 800000", "RequestKeyFrame",
                                        "SetTargetBitRate 1500000", "Deinitialize", "Initialize 1280x720 15fps 1500000",
                                        "EncodeFrame", "SetFramesPerSecond 30", "EncodeFrame", "EncodeFrame",
                                        "RequestKeyFrame", "Deinitialize"}));
    // Two NAL units per encoded frame, numbered by the filter; the frame-rate control and the
    // payload it does not encode pass on.
    ASSERT_EQ(out_.size(), 8u);
    // The units of frame 10 are at 0 and 1, those of frames 11 and 15 at 3 to 6, and the payload
    // that was not encoded at 7.
    EXPECT_EQ(out_[2]->GetMediaType(), MediaType::kControl);
    EXPECT_EQ(out_[7]->GetMediaProtocol(), MediaProtocol::kH264);
    std::vector<uint64_t> numbers;
    for (const auto& payload : out_) {
        if (payload->GetMediaType() == MediaType::kVideo && payload->GetSequenceNumber() < 100 && payload != out_[7]) {
            numbers.push_back(payload->GetSequenceNumber());
            EXPECT_EQ(payload->GetMediaProtocol(), MediaProtocol::kH264);
        }
    }
    // The raw frames were numbered 10, 11 and 15, so a run from 0 to 5 proves that the units get a
    // count of their own, which the control in between does not disturb.
    EXPECT_EQ(numbers, (std::vector<uint64_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(H264VideoEncoderTest, RtpTimeStampsOnTheNinetyKilohertzClockWhenAsked) {
    struct Case {
        int64_t microseconds;
        uint64_t rtpTimeStamp;
    };
    // Ticks are microseconds * 90000 / 1000000, rounded to the nearest: 11 gives 0.99 and becomes
    // 1, 5 gives 0.45 and becomes 0, 33333 gives 2999.97 and becomes 3000. Cutting off the
    // fraction would fail the 11 and 33333 cases.
    const Case cases[] = {{1000000, 90000}, {11, 1}, {5, 0}, {0, 0}, {33333, 3000}};
    for (const auto& c : cases) {
        out_.clear();
        Encoder(true)->ApplyFilter(Frame(1, 480, 360, c.microseconds), Sink());
        ASSERT_EQ(out_.size(), 2u);
        EXPECT_EQ(out_[0]->GetRtpTimeStamp(), c.rtpTimeStamp) << c.microseconds;
    }
    out_.clear();
    // Without the option the time stamp of the raw frame is kept, although its time would give
    // 90000.
    Encoder(false)->ApplyFilter(Frame(1, 480, 360, 1000000), Sink());
    EXPECT_EQ(out_[0]->GetRtpTimeStamp(), 77u);
}

TEST_F(H264VideoEncoderTest, AnInitializeThatThrowsLeavesTheEncoderStoppedSoTheNextFrameStartsIt) {
    strategy_->throwsOnInitialize = 1;
    const auto encoder = Encoder();
    // The exception reaches the caller of ApplyFilter, and frame 1 produces no output.
    EXPECT_THROW(encoder->ApplyFilter(Frame(1), Sink()), std::runtime_error);
    encoder->ApplyFilter(Frame(2), Sink());
    // No Deinitialize stands between the two starts, since the first never succeeded. None follows
    // either, because the encoder is still alive at this point.
    EXPECT_EQ(strategy_->calls, (std::vector<std::string>{"Initialize 480x360 15fps 800000",
                                                          "Initialize 480x360 15fps 800000", "EncodeFrame"}));
    EXPECT_EQ(out_.size(), 2u);
}

TEST_F(H264VideoEncoderTest, RejectsAnAspectRatioWithAZeroSide) {
    // The check happens in the constructor, before any frame is sent. Comparing with npos means
    // the failure text must contain the message, so a failure for another reason would not pass.
    EXPECT_NE(tavrin::test::FailureOf([this] {
                  Encoder(false, pipeline::video::Dimensions{16, 0});
              }).find("Invalid aspect ratio ["),
              std::string::npos);
    EXPECT_NO_THROW(Encoder(false, pipeline::video::Dimensions{16, 9}));
}

TEST_F(H264VideoEncoderTest, DecoratorForwardsEveryCallAndReportsASecondThread) {
    const auto decorator = std::make_shared<H264VideoEncodingStrategySingleThreadedDecorator>(
        strategy_, std::make_shared<logging::Logger>("H264", boost::none, false));
    const tavrin::test::ExpectedDebugAssertions reports;
    // The first call comes from the test's own thread, so EncodeFrame from the same thread must
    // leave the reports empty.
    decorator->Initialize({480, 360}, boost::none, pipeline::FramesPerSecond::from_value(15),
                          system::BitsPerSecond(800000));
    decorator->EncodeFrame(Frame(1), [](const std::shared_ptr<Payload>&) {});
    EXPECT_EQ(reports.Count(), 0u);
    std::thread other([&] {
        decorator->SetTargetBitRate(system::BitsPerSecond(500000));
        decorator->Deinitialize();
    });
    // The strategy's list has no lock, so it may be read here only after the thread has ended.
    other.join();
    // Two calls came from the second thread but only one report is expected. It is found by the
    // name of the call that broke the rule, SetTargetBitRate, and by that of Initialize, made on
    // the first thread.
    EXPECT_EQ(reports.CountContaining("We should be doing everything on the same thread ["), 1u);
    EXPECT_EQ(reports.CountContaining("SetTargetBitRate(const system::BitsPerSecond &)"), 1u);
    EXPECT_EQ(reports.CountContaining("Initialize(const pipeline::video::Dimensions &"), 1u);
    // A report does not stop a call: both calls from the second thread still arrive at the
    // strategy.
    EXPECT_EQ(strategy_->calls, (std::vector<std::string>{"Initialize 480x360 15fps 800000", "EncodeFrame",
                                                          "SetTargetBitRate 500000", "Deinitialize"}));
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
