/*
 * Encodes small H.264 test streams with the ffmpeg tool, cuts them into NAL units, wraps each unit
 * in a payload and feeds them to a decoding strategy, then checks the pictures, key frame
 * requests, log lines and debug assertions that come out. The fixture holds the factories, a
 * settable clock, a switchable background state and the collected results; a test builds its
 * strategy from these and compares counts or bytes. Platform failures are injected through
 * process-wide fault variables, which are reset around each test. Fault values and the application
 * status have to be set before the step they are meant to affect.
 */
#include "Media/Video/Apple/AppleH264StrategyFactory.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/IH264VideoDecodingStrategy.h"
#include "Platform/Apple/PlatformFaults.h"
#include "Video/Apple/AppleH264VideoDecodingStrategy.h"

#include "CommonTest/ApplicationLifeCycle.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FakeApplicationStatus.h"
#include "CommonTest/SettableTimeProvider.h"
#include "MediaTest/CountedDrops.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/System/TavrinDebugAssert.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace apple {
namespace {

using pipeline::MediaProtocol;
using pipeline::Payload;
using Bytes = std::vector<uint8_t>;
namespace native = ::tavrin::media::platform::apple;

// Lets tests name a mode by its number. The cast does no range check, so a number outside the enum
// reaches the factory unchanged.
HardwareAcceleratedDecodingMode Mode(int32_t value) {
    return static_cast<HardwareAcceleratedDecodingMode>(value);
}

// Runs the tool with the given arguments, passes input to the process and returns what it wrote as
// raw bytes. A non-zero exit code is recorded as a failure but does not stop the test, so callers
// can receive empty or partial output and need their own size or count checks.
std::string Ffmpeg(const std::vector<std::string>& arguments, const std::string& input = "") {
    std::vector<std::string> all{"ffmpeg", "-hide_banner", "-loglevel", "error"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const auto result = tavrin::test::ExternalProcess::Run(all, input);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output;
}

// NAL units of an Annex B stream, found by start codes alone.
std::vector<Bytes> SplitAnnexB(const std::string& stream) {
    // Holds the offset of the first byte after each start code, so a unit begins at its own NAL
    // header.
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 <= stream.size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            starts.push_back(i + 3);
            // Together with the loop's own increment this moves past the three start code bytes
            // just matched.
            i += 2;
        }
    }
    std::vector<Bytes> units;
    for (size_t k = 0; k < starts.size(); ++k) {
        size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : stream.size();
        // A four-byte start code leaves its leading zero at the end of the previous unit, and this
        // loop removes it. With 00 00 00 01 67 AA 00 00 00 01 68 the starts are 4 and 10; the
        // first end is 7, byte 6 is zero, so it becomes 6 and the unit is 67 AA. H.264 does not
        // let a NAL unit end in a zero byte, so no content is lost. The last unit runs to the end
        // of the stream untrimmed.
        while (k + 1 < starts.size() && end > starts[k] && stream[end - 1] == 0) {
            --end;
        }
        units.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(starts[k]),
                           stream.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return units;
}

// The low five bits of the first byte are the NAL unit type: 1 is a slice of a non-IDR picture and
// 5 a slice of an IDR picture. For example 0x65 gives 5 and counts, while 0x67 gives 7, an SPS,
// and does not.
bool IsSlice(const Bytes& nal) {
    if (nal.empty()) {
        return false;
    }
    const int type = nal[0] & 0x1F;
    return type == 1 || type == 5;
}

// A picture's first slice has first_mb_in_slice 0, coded as the single bit 1.
bool StartsPicture(const Bytes& nal) {
    return IsSlice(nal) && (nal[1] & 0x80) != 0;
}

// An application whose background state the test moves.
class SwitchableApplicationStatus : public tavrin::test::FakeApplicationStatus {
public:
    explicit SwitchableApplicationStatus(const std::shared_ptr<const observable::ObservableFactory>& factory)
        : backgrounded(factory->CreateSubject<bool, std::exception>()) {}
    ObservablePointer<bool> GetObservableIsBackgroundedStatus() const override { return backgrounded; }

    // Public so that a test can push true or false straight into the subject that the strategy
    // observes.
    const std::shared_ptr<observable::ISubject<bool, std::exception>> backgrounded;
};

class AppleH264VideoDecodingStrategyTest : public testing::Test {
protected:
    void SetUp() override {
        // The faults are static and outlive a test. Resetting them here and again in TearDown
        // keeps a test that stops early at an ASSERT from leaving its fault to the next one.
        native::PlatformFaults::Reset();
        system::TavrinDebugAssert::throttleLogging = false;
    }
    void TearDown() override {
        native::PlatformFaults::Reset();
        system::TavrinDebugAssert::throttleLogging = true;
    }

    // libx264 baseline without B pictures, a key frame every 4 pictures.
    static std::string Stream(const std::string& size, int slices, int frames = 8) {
        return Ffmpeg({"-f",
                       "lavfi",
                       "-i",
                       "testsrc2=size=" + size + ":rate=25",
                       "-frames:v",
                       std::to_string(frames),
                       "-c:v",
                       "libx264",
                       "-profile:v",
                       "baseline",
                       "-bf",
                       "0",
                       "-g",
                       "4",
                       "-x264-params",
                       "slices=" + std::to_string(slices),
                       "-pix_fmt",
                       "yuv420p",
                       "-f",
                       "h264",
                       "-"});
    }

    // Builds and initializes a strategy around whatever applicationStatus_ holds at this moment,
    // so a test that wants another status has to assign it before calling. The mode goes through
    // the production factory, and the result may therefore be of a different class depending on
    // the number.
    std::shared_ptr<IH264VideoDecodingStrategy> NewStrategy(int32_t mode = 0, bool resetWhenBackgrounded = true) {
        auto logger = std::make_shared<logging::Logger>("Test", boost::none, false);
        // Only the NAL unit header is read.
        auto parser = std::make_shared<H264BitStreamParser>(logger, nullptr, nullptr);
        auto strategy = AppleH264StrategyFactory().CreateDecoding(
            bufferFactory_, payloadFactory_,
            std::make_shared<pipeline::ControlPacketFactory>(bufferFactory_, payloadFactory_, timeProvider_),
            applicationStatus_, timeProvider_, logger, parser, resetWhenBackgrounded, Mode(mode));
        strategy->Initialize();
        return strategy;
    }

    // One payload per NAL unit, the last slice of each picture marked as the RTP depacketizer marks it.
    std::vector<std::shared_ptr<Payload>> Payloads(const std::vector<Bytes>& units) {
        std::vector<std::shared_ptr<Payload>> payloads;
        for (size_t i = 0; i < units.size(); ++i) {
            // A slice closes its picture when nothing follows it, when the next unit is not a
            // slice, or when the next slice starts a new picture. With three slices per picture,
            // a0 a1 a2 b0, only a2 of the first picture is marked, because b0 has
            // first_mb_in_slice 0.
            const bool last =
                IsSlice(units[i]) && (i + 1 == units.size() || !IsSlice(units[i + 1]) || StartsPicture(units[i + 1]));
            auto buffer = bufferFactory_->CreateBuffer(units[i].size(), units[i].size());
            // An empty vector may return a null data pointer, which memcpy must not be given even
            // for zero bytes.
            if (!units[i].empty()) {
                std::memcpy(buffer->GetDirectPointer()->GetPointer(), units[i].data(), units[i].size());
            }
            pipeline::PayloadBuilder builder;
            payloads.push_back(
                builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
                    .WithMediaType(pipeline::MediaType::kVideo)
                    .WithMediaProtocol(MediaProtocol::kH264)
                    .WithSequenceNumber(sequenceNumber_++)
                    .WithMarker(last ? pipeline::MediaMarker::kLastPacketInFrame : pipeline::MediaMarker::kNone)
                    .WithPayloadInfo(pipeline::PayloadInfo(pipeline::video::VideoPayloadInfo()))
                    .BuildPayload());
        }
        return payloads;
    }

    // Sorts the output by media type: control packets are counted as key frame requests and
    // everything else is kept as a picture. Both results add up over several calls until the test
    // clears them, which is why many expected counts below are running totals.
    void Feed(IH264VideoDecodingStrategy& strategy, const std::vector<std::shared_ptr<Payload>>& payloads) {
        for (const auto& payload : payloads) {
            strategy.DecodeFrame(payload, [this](const std::shared_ptr<Payload>& output) {
                if (output->GetMediaType() == pipeline::MediaType::kControl) {
                    ++requests_;
                } else {
                    frames_.push_back(output);
                }
            });
        }
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    // The decode-failure warning's rate state is the process's: each test's clock starts later than
    // any clock before it.
    static int64_t LaterClock() {
        // The first fixture in the process gets 1000000000, the next 2000000000 and so on, since
        // fetch_add returns the value before the addition. Being atomic and static, the counter is
        // shared by every fixture object.
        static std::atomic<int64_t> next{1000000000};
        return next.fetch_add(1000000000);
    }
    const std::shared_ptr<tavrin::test::SettableTimeProvider> timeProvider_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(LaterClock());
    // The members from here to applicationStatus_ are built from one another, and C++ initializes
    // them in declaration order. Moving one above the member it uses would hand a null or
    // unconstructed pointer to its constructor.
    const std::shared_ptr<disposable::DisposableFactory> disposableFactory_ =
        std::make_shared<disposable::DisposableFactory>();
    const std::shared_ptr<observable::ObservableFactory> observableFactory_ =
        std::make_shared<observable::ObservableFactory>(
            std::make_shared<observable::ObservableUtilities>(disposableFactory_), disposableFactory_);
    const std::shared_ptr<SwitchableApplicationStatus> switchableStatus_ =
        std::make_shared<SwitchableApplicationStatus>(observableFactory_);
    // Not const, unlike the switchable status it starts with, because the background test swaps in
    // other status sources.
    std::shared_ptr<os::event::IApplicationStatusChangeNotifier> applicationStatus_ = switchableStatus_;
    uint64_t sequenceNumber_ = 0;
    std::vector<std::shared_ptr<Payload>> frames_;
    size_t requests_ = 0;
};

// Decoding is exact: every NV12 picture must equal libavcodec's for the same stream, with the
// closing payload's time stamps and the packed layout.
TEST_F(AppleH264VideoDecodingStrategyTest, DecodesLibx264StreamsToLibavcodecsPicturesInNv12) {
    struct Case {
        int width;
        int height;
        int slices;
    };
    // 322x242 is not a multiple of the 16-pixel macroblock in either direction, so its coded
    // picture is larger than the shown one and the cropping is tested too. The slice counts cover
    // pictures made of one payload and of several.
    for (const auto& c : {Case{320, 240, 1}, Case{322, 242, 3}, Case{1280, 720, 4}}) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        const std::string stream = Stream(size, c.slices);
        const std::string reference =
            Ffmpeg({"-f", "h264", "-i", "-", "-f", "rawvideo", "-pix_fmt", "nv12", "-"}, stream);
        // NV12 has a full-size luma plane followed by one plane of interleaved chroma at half
        // height, with its width rounded up to even. For 322x242 that is 77924 + 322 * 121 =
        // 116886 bytes.
        const size_t frameSize = size_t(c.width) * c.height + ((c.width + 1) & ~1) * ((c.height + 1) / 2);
        ASSERT_EQ(reference.size(), 8 * frameSize) << size;

        frames_.clear();
        requests_ = 0;
        const auto strategy = NewStrategy();
        const auto payloads = Payloads(SplitAnnexB(stream));
        Feed(*strategy, payloads);
        strategy->Deinitialize();
        EXPECT_EQ(requests_, 0u) << size;
        ASSERT_EQ(frames_.size(), 8u) << size;
        // The expected numbers are collected from the payloads, not counted from zero, because the
        // fixture's counter runs on from one case to the next.
        std::vector<uint64_t> closing;
        for (const auto& payload : payloads) {
            if (payload->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame) {
                closing.push_back(payload->GetSequenceNumber());
            }
        }
        for (size_t f = 0; f < frames_.size(); ++f) {
            const auto& frame = *frames_[f];
            const auto& info = frame.GetPayloadInfo().GetVideoInfo();
            EXPECT_EQ(frame.GetMediaProtocol(), MediaProtocol::kNv12);
            EXPECT_EQ(frame.GetMarker(), pipeline::MediaMarker::kNone);
            EXPECT_EQ(frame.GetSequenceNumber(), closing[f]);
            EXPECT_EQ(info.displayDimensions, (pipeline::video::Dimensions{uint64_t(c.width), uint64_t(c.height)}));
            EXPECT_EQ(info.storageDimensions, info.displayDimensions);
            EXPECT_EQ(info.frameNumber, -1);
            const auto& data = frame.GetMediaData();
            ASSERT_EQ(data->GetSize(), frameSize) << size;
            const auto direct = data->GetDirectPointer();
            const std::string bytes(reinterpret_cast<const char*>(direct->GetPointer()), frameSize);
            // Compared inside EXPECT_TRUE so that a mismatch prints the size and frame number;
            // EXPECT_EQ would print both binary pictures.
            EXPECT_TRUE(bytes == reference.substr(f * frameSize, frameSize)) << size << " frame " << f;
        }
    }
}

TEST_F(AppleH264VideoDecodingStrategyTest, ModeOffMakesTheSoftwareDecoderAndEveryOtherModeThePlatformOne) {
    const std::string stream = Stream("176x144", 1, 4);
    for (const auto& c : {std::make_pair(0, MediaProtocol::kNv12), std::make_pair(1, MediaProtocol::kNv12),
                          std::make_pair(2, MediaProtocol::kI420)}) {
        frames_.clear();
        const auto strategy = NewStrategy(c.first);
        // Modes 0 and 1 must give the Apple class and NV12 output; mode 2 must give some other
        // class and I420. The cast tells which class was made, and the protocol check below
        // confirms it from the decoded output.
        EXPECT_EQ(dynamic_cast<AppleH264VideoDecodingStrategy*>(strategy.get()) != nullptr, c.first != 2);
        Feed(*strategy, Payloads(SplitAnnexB(stream)));
        strategy->Deinitialize();
        ASSERT_EQ(frames_.size(), 4u) << "mode " << c.first;
        EXPECT_EQ(frames_[0]->GetMediaProtocol(), c.second) << "mode " << c.first;
    }
}

// Each way the platform or the stream can fail: what is passed on, what is asked for, what is said.
TEST_F(AppleH264VideoDecodingStrategyTest, PlatformAndStreamFailuresAreReportedAndNeverPassedOn) {
    const auto units = SplitAnnexB(Stream("176x144", 2, 4));
    // Two damaged variants of the same stream: slicesOnly has lost its parameter sets and
    // everything else that is not a slice, while ppsFirst lacks just the SPS units, type 7.
    std::vector<Bytes> slicesOnly;
    std::vector<Bytes> ppsFirst;
    for (const auto& unit : units) {
        if (IsSlice(unit)) {
            slicesOnly.push_back(unit);
        }
        if ((unit[0] & 0x1F) != 7) {
            ppsFirst.push_back(unit);
        }
    }
    // One row of the table. A null fault means the platform behaves normally and the units alone
    // cause the outcome; otherwise status is written into that process-wide variable. The reports
    // are substrings, and frames and requests are exact counts.
    struct Case {
        const char* name;
        std::vector<Bytes> units;
        std::atomic<native::OsStatus>* fault;
        native::OsStatus status;
        size_t frames;
        size_t requests;
        std::vector<std::string> reports;
    };
    const std::vector<Case> cases{
        {"no fault", units, nullptr, 0, 4, 0, {}},
        {"slices before any parameter set",
         slicesOnly,
         nullptr,
         0,
         0,
         0,
         {"H264Decode: decode session is not initialized"}},
        {"PPS without SPS",
         ppsFirst,
         nullptr,
         0,
         0,
         0,
         {"Decoder setup failed", "H264Decode: failed to create decode session, status = [-12902]"}},
        {"session refused",
         units,
         &native::PlatformFaults::sessionCreateStatus,
         -12911,
         0,
         0,
         {"Failed session format dimensions: [", "H264Decode: failed to create decode session, status = [-12911]",
          "Decoder setup failed", "H264Decode: decode session is not initialized"}},
        {"picture not decoded",
         units,
         &native::PlatformFaults::pictureStatus,
         -12909,
         0,
         4,
         {"], status [-12909]. Requesting keyframe."}},
        {"decode call refused",
         units,
         &native::PlatformFaults::decodeCallStatus,
         -12345,
         0,
         0,
         {"H264Decode: failed to VTDecompressionSessionDecodeFrameWithOutputHandler, status = [-12345]"}},
        {"session lost at every picture", units, &native::PlatformFaults::decodeCallStatus, -12903, 0, 0, {}},
        {"image cannot be locked",
         units,
         &native::PlatformFaults::pixelBufferLockStatus,
         -6660,
         0,
         0,
         {"CVPixelBufferLockBaseAddress failed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous row's fault first, so that at most one fault is active in each case.
        native::PlatformFaults::Reset();
        if (c.fault != nullptr) {
            *c.fault = c.status;
        }
        // Past the process-wide interval of the decode-failure warning.
        timeProvider_->Advance(std::chrono::seconds(6));
        const tavrin::test::InputDropsSince drops;
        // Both collectors are created before the strategy, so they see what it reports while being
        // built. Locals are destroyed in reverse order, so they also outlive it.
        tavrin::test::CapturingLogSink sink;
        tavrin::test::ExpectedDebugAssertions checks;
        frames_.clear();
        requests_ = 0;
        const auto strategy = NewStrategy();
        Feed(*strategy, Payloads(c.units));
        strategy->Deinitialize();
        EXPECT_EQ(frames_.size(), c.frames);
        EXPECT_EQ(requests_, c.requests);
        for (const auto& report : c.reports) {
            // A report counts whether it arrived as a log line or as a debug assertion; the table
            // does not tell the two apart.
            EXPECT_TRUE(sink.Contains(report) || checks.CountContaining(report) > 0) << report;
        }
        // Rows without reports must run without a single debug assertion. That includes the lost
        // session row, where no picture comes out and yet nothing is asserted.
        if (c.reports.empty()) {
            EXPECT_EQ(checks.Count(), 0u);
        }
    }
}

// A peer's PPS ahead of any SPS leaves the platform without a format description: the refused
// session is counted, not asserted, and the stream's own SPS and PPS then decode every picture.
TEST_F(AppleH264VideoDecodingStrategyTest, APpsWithoutAnSpsIsCountedAndTheNextParameterSetsDecode) {
    const auto units = SplitAnnexB(Stream("176x144", 1, 4));
    std::vector<Bytes> pps;
    for (const auto& unit : units) {
        if ((unit[0] & 0x1F) == 8) {
            pps.push_back(unit);
        }
    }
    ASSERT_FALSE(pps.empty());
    timeProvider_->Advance(std::chrono::seconds(6));
    const tavrin::test::CountedDrops drops;
    const auto strategy = NewStrategy();
    // The same PPS twice must give two counted drops, one for each failed attempt to create a
    // session.
    Feed(*strategy, Payloads({pps[0], pps[0]}));
    EXPECT_EQ(drops.Of("h264-decoder-pps-without-sps"), 2u);
    EXPECT_EQ(drops.CountContaining("H264Decode: failed to create decode session, status = [-12902]"), 2u);
    EXPECT_GE(drops.CountContaining("Decoder setup failed"), 1u);
    EXPECT_TRUE(frames_.empty());
    Feed(*strategy, Payloads(units));
    EXPECT_EQ(frames_.size(), 4u);
    // Still 2 after the complete stream: the valid parameter sets and slices added no drop, and
    // the earlier failures did not stop this same strategy from decoding.
    EXPECT_EQ(drops.Count(), 2u);
    EXPECT_EQ(requests_, 0u);
}

TEST_F(AppleH264VideoDecodingStrategyTest, ALostSessionIsRebuiltFromTheStoredParameterSets) {
    const auto units = SplitAnnexB(Stream("176x144", 1, 8));
    // Up to the second key frame's slice, without its parameter sets.
    std::vector<Bytes> firstGroup;
    std::vector<Bytes> secondKeyFrameSlice;
    size_t keyFrames = 0;
    for (const auto& unit : units) {
        const int type = unit[0] & 0x1F;
        // With one slice per picture, the number of type 5 units is the number of key frames. The
        // count moves on the slice itself, so parameter sets repeated just ahead of the second key
        // frame still go into firstGroup.
        keyFrames += type == 5;
        if (keyFrames < 2) {
            firstGroup.push_back(unit);
        } else if (type == 5) {
            secondKeyFrameSlice.push_back(unit);
        }
    }
    const auto strategy = NewStrategy();
    Feed(*strategy, Payloads(firstGroup));
    ASSERT_EQ(frames_.size(), 4u);
    // The decode call now reports a lost session, so the key frame fed next yields no picture and
    // the total stays at 4.
    native::PlatformFaults::decodeCallStatus = native::kInvalidSessionError;
    Feed(*strategy, Payloads(secondKeyFrameSlice));
    native::PlatformFaults::Reset();
    EXPECT_EQ(frames_.size(), 4u);
    // The same key frame again, with the fault gone and no parameter sets sent in between. A key
    // frame refers to no earlier picture, so the fifth picture shows that a working session exists
    // again.
    Feed(*strategy, Payloads(secondKeyFrameSlice));
    EXPECT_EQ(frames_.size(), 5u);
    EXPECT_EQ(requests_, 0u);
}

// The background drops everything and tears the session down; the foreground rebuilds it from the
// stored parameter sets, so the next key frame decodes without them. The state comes from an
// observable of the test's and from the SDK's application-state layer fed with life-cycle events.
TEST_F(AppleH264VideoDecodingStrategyTest, BackgroundTearsTheSessionDownAndForegroundRebuildsIt) {
    const auto units = SplitAnnexB(Stream("176x144", 1, 8));
    std::vector<Bytes> firstGroup;
    std::vector<Bytes> secondGroupSlices;
    size_t keyFrames = 0;
    for (const auto& unit : units) {
        // Same split as in the session loss test, except that the second group keeps its slices
        // alone: one key frame and the three pictures that depend on it.
        keyFrames += (unit[0] & 0x1F) == 5;
        if (keyFrames < 2) {
            firstGroup.push_back(unit);
        } else if (IsSlice(unit)) {
            secondGroupSlices.push_back(unit);
        }
    }
    for (const bool lifeCycleEvents : {false, true}) {
        tavrin::test::ApplicationLifeCycle lifeCycle;
        std::function<void(bool)> background = [this](bool value) { switchableStatus_->backgrounded->OnNext(value); };
        applicationStatus_ = switchableStatus_;
        if (lifeCycleEvents) {
            applicationStatus_ = lifeCycle.GetNotifier();
            // The lambda refers to the life cycle object of this loop turn, so it must not be
            // called after the turn ends.
            background = [&lifeCycle](bool value) {
                value ? lifeCycle.EnterBackground() : lifeCycle.EnterForeground();
            };
        }
        for (const bool reset : {true, false}) {
            SCOPED_TRACE(std::string(lifeCycleEvents ? "life-cycle events, " : "observable, ") +
                         (reset ? "follows the background" : "ignores the background"));
            // A new sink for each combination, so that a message logged by the previous strategy
            // cannot satisfy or break the checks on this one.
            tavrin::test::CapturingLogSink sink;
            frames_.clear();
            const auto strategy = NewStrategy(0, reset);
            EXPECT_EQ(sink.Contains("H264Decode: Will not reset decoder when backgrounded"), !reset);
            // Going to the background before any session exists rebuilds nothing on return.
            background(true);
            background(false);
            EXPECT_FALSE(sink.Contains("H264Decode: Attempting to re-setup decoder after foregrounding"));

            Feed(*strategy, Payloads(firstGroup));
            ASSERT_EQ(frames_.size(), 4u);
            background(true);
            Feed(*strategy, Payloads(secondGroupSlices));
            // The strategy that follows the background drops the second group and stays at 4
            // pictures; the one that ignores it goes on to 4 + 4 = 8.
            EXPECT_EQ(frames_.size(), reset ? 4u : 8u);
            EXPECT_EQ(sink.Contains("H264Decode: Cleaning up decoder due to app backgrounding"), reset);
            EXPECT_EQ(sink.Contains("H264Decode: No decode session available due to app being backgrounded, will "
                                    "drop payload ["),
                      reset);
            background(false);
            EXPECT_EQ(sink.Contains("H264Decode: Attempting to re-setup decoder after foregrounding"), reset);
            // Dropped slices are gone for good, so the group is fed again from its key frame to
            // reach 8. The other strategy already has 8 and would exceed it.
            if (reset) {
                Feed(*strategy, Payloads(secondGroupSlices));
                EXPECT_EQ(frames_.size(), 8u);
            }
            // The counter is not cleared inside the loops, so this also covers the earlier
            // combinations: dropping payloads in the background must not ask for a key frame.
            EXPECT_EQ(requests_, 0u);
            strategy->Deinitialize();
        }
    }
    // An application without a background state: the decoder decodes regardless.
    tavrin::test::CapturingLogSink sink;
    frames_.clear();
    applicationStatus_ = std::make_shared<tavrin::test::FakeApplicationStatus>();
    const auto strategy = NewStrategy();
    EXPECT_TRUE(sink.Contains("H264Decode: No background state to follow; decoding regardless"));
    Feed(*strategy, Payloads(firstGroup));
    EXPECT_EQ(frames_.size(), 4u);
}

// The application's state arrives on its own thread while the pipeline decodes: the session is torn
// down and rebuilt between pictures, never during one, and decoding resumes at the next key frame.
TEST_F(AppleH264VideoDecodingStrategyTest, BackgroundChangesFromAnotherThreadInterleaveWithDecoding) {
    const auto payloads = Payloads(SplitAnnexB(Stream("176x144", 2, 8)));
    const auto strategy = NewStrategy();
    std::atomic<bool> decoding{true};
    // Until the join below, this function must not return early: destroying a std::thread that is
    // still joinable ends the process.
    std::thread application([&] {
        for (int i = 0; decoding; ++i) {
            switchableStatus_->backgrounded->OnNext(i % 2 == 0);
            std::this_thread::yield();
        }
        // The loop may stop right after sending true, for example with i = 0, which would leave
        // the decoder in the background. This last false lets the final feed decode.
        switchableStatus_->backgrounded->OnNext(false);
    });
    {
        // A picture may be cut by a teardown; its decode then fails or finds no session.
        tavrin::test::ExpectedDebugAssertions checks;
        for (int round = 0; round < 20; ++round) {
            Feed(*strategy, payloads);
        }
        // Has to come before the join, because the application thread leaves its loop on this flag
        // alone.
        decoding = false;
        application.join();
    }
    frames_.clear();
    // The stream starts with its own parameter sets and a key frame, so all 8 pictures must come
    // out whatever state the toggling left behind.
    Feed(*strategy, payloads);
    EXPECT_EQ(frames_.size(), 8u);
    strategy->Deinitialize();
}

TEST_F(AppleH264VideoDecodingStrategyTest, SlicesWaitForTheirPictureMarkerAndAnAccessUnitDelimiterDropsThem) {
    const auto units = SplitAnnexB(Stream("176x144", 3, 2));
    auto payloads = Payloads(units);
    // The first picture's marker lost: its slices go to the decoder with the second picture's.
    std::vector<std::shared_ptr<Payload>> markerLost;
    std::vector<std::shared_ptr<Payload>> delimited;
    // Type 9 is the access unit delimiter. It is built after the stream's payloads, so its
    // sequence number is higher than theirs although it is inserted in the middle.
    const auto delimiter = Payloads({Bytes{0x09, 0xF0}}).front();
    bool firstMarkerSeen = false;
    for (const auto& payload : payloads) {
        const bool marker = payload->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame;
        // Just the first marked payload is changed. With three slices per picture, markerLost then
        // holds six slices before the next marker, and delimited has the delimiter between the
        // third and the fourth.
        if (marker && !firstMarkerSeen) {
            firstMarkerSeen = true;
            pipeline::PayloadBuilder builder(payload);
            auto unmarked = builder.WithMarker(pipeline::MediaMarker::kNone).BuildPayload();
            markerLost.push_back(unmarked);
            delimited.push_back(unmarked);
            delimited.push_back(delimiter);
            continue;
        }
        markerLost.push_back(payload);
        delimited.push_back(payload);
    }
    const auto first = NewStrategy();
    Feed(*first, markerLost);
    // One decode of both pictures' slices: libavcodec-like decoders give the first picture.
    EXPECT_EQ(frames_.size(), 1u);

    const tavrin::test::CountedDrops checks;
    frames_.clear();
    const auto second = NewStrategy();
    Feed(*second, delimited);
    EXPECT_EQ(checks.CountContaining(
                  "Received Access Unit Delimiter, but we still have accumulated slices in the current frame"),
              1u);
    EXPECT_EQ(checks.Of("h264-decoder-delimiter-mid-picture"), 1u);
    // The second picture is a P picture whose reference was dropped.
    EXPECT_LE(frames_.size(), 1u);
}

TEST_F(AppleH264VideoDecodingStrategyTest, NalUnitsThatAreNotSlicesOrParameterSetsAreLoggedAndSkipped) {
    tavrin::test::CapturingLogSink sink;
    const auto strategy = NewStrategy();
    // In order: an SEI with payload type 5, filler data (type 12), a header whose top bit, which
    // must be zero, is set, an SEI that ends after its header, and an empty unit. The third would
    // also read as type 6 by its low bits, so the header check has to catch it first.
    Feed(*strategy, Payloads({Bytes{0x06, 0x05, 0x01}, Bytes{0x0C, 0xFF}, Bytes{0x86, 0x00}, Bytes{0x06}, Bytes{}}));
    // Cut short by the network: dropped with a line, never read past.
    EXPECT_TRUE(sink.Contains("Dropping an SEI NAL unit without a payload type"));
    EXPECT_TRUE(sink.Contains("Dropping an empty NAL unit"));
    EXPECT_TRUE(sink.Contains("Ignoring SEI payload type [5]"));
    EXPECT_TRUE(sink.Contains("Ignoring unknown payload type [Filler data]"));
    EXPECT_TRUE(sink.Contains("Errors during sequence NAL unit header parsing"));
    EXPECT_TRUE(frames_.empty());
    EXPECT_EQ(requests_, 0u);
}

}  // namespace
}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
