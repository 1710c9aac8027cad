#include "Api/Kovra/TimeShift.h"
#include "Api/Kovra/TimeShiftManager.h"
#include "Api/Kovra/TimeShiftManagerFactory.h"
#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"

#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableOperators.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/WaitUntil.h"
#include "Media/NullRenderDevice.h"
#include "Media/Video/IVideoRenderDevice.h"
#include "Pipeline/Payload.h"
#include "Pipeline/Video/VideoPayloadInfo.h"
#include "SdkTest/HlsTestRecording.h"
#include "SdkTest/LoopbackNginx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace test {
namespace {

using std::chrono::milliseconds;

constexpr int kReplayEndToEndFrameRate = sdk::test::HlsTestRecording::kFrameRate;
constexpr int kReplayEndToEndSeconds = 12;
constexpr size_t kReplayEndToEndWidth = sdk::test::HlsTestRecording::kWidth;
constexpr size_t kReplayEndToEndHeight = sdk::test::HlsTestRecording::kHeight;

// Keeps the luma plane of every decoded picture that reaches it, with the time it came.
class ReplayEndToEndVideoDevice final : public media::video::IVideoRenderDevice {
public:
    void Render(const std::shared_ptr<pipeline::Payload>& payload) override {
        if (payload->GetMediaType() == pipeline::MediaType::kControl || !payload->GetMediaData()) {
            return;
        }
        const auto& dimensions = payload->GetPayloadInfo().GetVideoInfo().storageDimensions;
        const size_t size = dimensions.width * dimensions.height;
        std::string luma;
        luma.reserve(size);
        for (const auto& segment : payload->GetMediaData()->GetSegments()) {
            luma.append(reinterpret_cast<const char*>(segment.data), std::min(segment.length, size - luma.size()));
            if (luma.size() >= size) {
                break;
            }
        }
        std::lock_guard<std::mutex> lock(mutex_);
        protocol_ = payload->GetMediaProtocol();
        frames_.push_back(std::move(luma));
    }
    std::shared_ptr<media::IRenderDeviceState> GetState() const override { return null_.GetState(); }
    std::shared_ptr<media::IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

    size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_.size();
    }
    // The frames from the index on.
    std::vector<std::string> From(size_t index) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::vector<std::string>(frames_.begin() + static_cast<std::ptrdiff_t>(std::min(index, frames_.size())),
                                        frames_.end());
    }
    pipeline::MediaProtocol Protocol() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return protocol_;
    }
    bool StaysStill(milliseconds time) const {
        const size_t before = Count();
        std::this_thread::sleep_for(time);
        return Count() == before;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> frames_;
    pipeline::MediaProtocol protocol_{};
    media::NullRenderDevice null_;
};

// Counts the media that reaches it.
class ReplayEndToEndAudioDevice final : public media::IRenderDevice {
public:
    void Render(const std::shared_ptr<pipeline::Payload>& payload) override {
        if (payload->GetMediaType() != pipeline::MediaType::kControl) {
            ++count_;
        }
    }
    std::shared_ptr<media::IRenderDeviceState> GetState() const override { return null_.GetState(); }
    std::shared_ptr<media::IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }
    size_t Count() const { return count_.load(); }

private:
    std::atomic<size_t> count_{0};
    media::NullRenderDevice null_;
};

double ReplayEndToEndPsnr(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty()) {
        return 0;
    }
    double squares = 0;
    for (size_t index = 0; index < a.size(); ++index) {
        const double difference =
            static_cast<double>(static_cast<uint8_t>(a[index])) - static_cast<double>(static_cast<uint8_t>(b[index]));
        squares += difference * difference;
    }
    return squares == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / squares);
}

class TimeShiftReplayEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sdk::test::LoopbackNginx::Available()) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("nginx is not installed");
        }
        server_ = std::make_unique<sdk::test::LoopbackNginx>();
        ASSERT_TRUE(server_->Started());
        MakeRecording();
    }

    // The recording, and every picture of it as ffmpeg decodes it: the reference.
    void MakeRecording() {
        const std::string dir = server_->Root() + "/vod";
        const std::string log = server_->ScratchFile("ffmpeg.log");
        ASSERT_TRUE(sdk::test::HlsTestRecording::Make(dir, kReplayEndToEndSeconds, log))
            << std::string(std::istreambuf_iterator<char>(std::ifstream(log).rdbuf()), {});
        const auto decoded =
            tavrin::test::ExternalProcess::Run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-i",
                                                dir + "/" + sdk::test::HlsTestRecording::kRenditionPlaylist, "-map",
                                                "0:v", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"},
                                               "", std::chrono::seconds(60));
        ASSERT_EQ(decoded.exitCode, 0) << decoded.errors;
        const size_t luma = kReplayEndToEndWidth * kReplayEndToEndHeight;
        const size_t picture = luma * 3 / 2;
        for (size_t offset = 0; offset + picture <= decoded.output.size(); offset += picture) {
            reference_.push_back(decoded.output.substr(offset, luma));
        }
        ASSERT_EQ(reference_.size(), static_cast<size_t>(kReplayEndToEndFrameRate * kReplayEndToEndSeconds));
    }

    std::unique_ptr<sdk::test::LoopbackNginx> server_;
    std::vector<std::string> reference_;
};

// The replay of an HLS recording served by nginx, through the time-shift manager of its playlist URL: every
// rendered picture is the recording's own picture at that place (PSNR against ffmpeg's decode), from the start,
// again after a pause, after seeks to a time and from the beginning while paused, and on to the end, which is
// reported once.
TEST_F(TimeShiftReplayEndToEndTest, PlaysPausesSeeksAndEnds) {
    const auto context =
        api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr);
    // The context's timers run while someone holds it started, as a renderer does from its creation on.
    context->StartIfStopped();
    const std::shared_ptr<void> started(nullptr, [&context](void*) { context->StopIfNoMoreStartsOutstanding(); });
    const auto& observables = context->GetObservableFactory();
    tavrin::kovra::TimeShiftOptions options;
    // No renderer view reports a height here, and the only rendition is above the seeking bandwidth.
    options.viewportSizeBasedRenditionSelectionEnabled = false;
    options.lowerBandwidthWhileSeekingEnabled = false;
    const auto manager = context->GetTimeShiftManagerFactory()->TryCreateTimeShiftManager(
        server_->Uri(std::string("/vod/") + sdk::test::HlsTestRecording::kPrimaryPlaylist), boost::none, "",
        "replay-e2e",
        observable::ObservableOperators::Just<milliseconds, std::exception>(*observables, milliseconds(10)), options,
        tavrin::kovra::HardwareAcceleratedDecodingMode{}, nullptr,
        observable::ObservableOperators::Just<std::string, std::exception>(*observables, std::string()),
        system::Uri(server_->Uri("/")));
    ASSERT_TRUE(manager);
    const auto video = std::make_shared<ReplayEndToEndVideoDevice>();
    const auto audio = std::make_shared<ReplayEndToEndAudioDevice>();
    (*manager)->SetRenderers(std::shared_ptr<media::IRenderDevice>(audio),
                             std::shared_ptr<media::video::IVideoRenderDevice>(video));
    const auto muted = observables->CreateBehaviorSubject<bool, std::exception>(false);
    auto timeShift =
        (*manager)->CreateNewTimeShiftAtOffset(milliseconds(0), tavrin::kovra::SeekOrigin::Beginning, {}, {}, muted);
    ASSERT_TRUE(timeShift);
    std::mutex endedMutex;
    std::vector<bool> ended;
    const auto endings = timeShift->GetObservableEnded()->Subscribe(
        [&endedMutex, &ended](const tavrin::common::ObservableChange<bool>& change) {
            std::lock_guard<std::mutex> lock(endedMutex);
            ended.push_back(change.value);
        });
    const auto endedCount = [&endedMutex, &ended] {
        std::lock_guard<std::mutex> lock(endedMutex);
        return std::count(ended.begin(), ended.end(), true);
    };
    const auto seek = [](const std::shared_ptr<tavrin::common::Observable<tavrin::common::RequestStatus>>& answer) {
        tavrin::test::WaitUntil([&answer] { return answer->HasValue(); }, milliseconds(30000));
        return answer->HasValue() ? static_cast<int>(answer->GetValue()) : -1;
    };
    // The pictures rendered from the index on follow the recording from one first picture within a GOP of
    // `first`, one by one; returns the index past the last one checked.
    const auto expectPictures = [this, &video](size_t from, size_t first, size_t count) {
        const auto frames = video->From(from);
        EXPECT_GE(frames.size(), count);
        if (frames.empty()) {
            return from;
        }
        size_t best = first;
        double bestPsnr = 0;
        for (size_t candidate = first; candidate < std::min(first + kReplayEndToEndFrameRate, reference_.size());
             ++candidate) {
            const double psnr = ReplayEndToEndPsnr(frames.front(), reference_[candidate]);
            if (psnr > bestPsnr) {
                best = candidate;
                bestPsnr = psnr;
            }
        }
        EXPECT_GE(bestPsnr, 30.0) << "first picture after " << first;
        const size_t checked = std::min(count, frames.size());
        for (size_t index = 1; index < checked && best + index < reference_.size(); ++index) {
            EXPECT_GE(ReplayEndToEndPsnr(frames[index], reference_[best + index]), 30.0) << "picture " << best + index;
        }
        return from + checked;
    };

    // The playback head follows the pictures: at most a GOP before the seek's target, and no further past it
    // than the time played since.
    const auto head = timeShift->GetObservablePlaybackHead();
    const auto expectHeadFrom = [&head](const tavrin::kovra::TimeShift::TimePoint& target,
                                        std::chrono::milliseconds played) {
        ASSERT_TRUE(head->HasValue());
        const auto at = head->GetValue();
        EXPECT_GE(at, target - std::chrono::seconds(1));
        EXPECT_LE(at, target + played + milliseconds(500));
    };
    const auto playedFrom = [](const std::chrono::steady_clock::time_point& since) {
        return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - since);
    };

    const auto readiness = timeShift->GetObservableReadyForPlaybackStatus();
    ASSERT_TRUE(tavrin::test::WaitUntil([&readiness] { return readiness->GetValueOrDefault(); }, milliseconds(30000)));
    const auto start = timeShift->GetStartTime();

    // Play from the start.
    timeShift->Play();
    ASSERT_TRUE(tavrin::test::WaitUntil([&video] { return video->Count() >= 30; }, milliseconds(10000)));
    EXPECT_EQ(video->Protocol(), pipeline::MediaProtocol::kNv12);
    expectPictures(0, 0, 30);
    EXPECT_GT(audio->Count(), 0u);

    // Pause: no picture for 2 s.
    timeShift->Pause();
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_TRUE(video->StaysStill(milliseconds(2000)));

    // Seek to a time while paused, then play on from there.
    EXPECT_EQ(seek(timeShift->Seek(start + std::chrono::seconds(6))),
              static_cast<int>(tavrin::common::RequestStatus::kOk));
    size_t mark = video->Count();
    auto playing = std::chrono::steady_clock::now();
    timeShift->Play();
    ASSERT_TRUE(tavrin::test::WaitUntil([&video, mark] { return video->Count() >= mark + 25; }, milliseconds(10000)));
    expectPictures(mark, 6 * kReplayEndToEndFrameRate, 25);
    expectHeadFrom(start + std::chrono::seconds(6), playedFrom(playing));

    // Seek from the beginning while paused.
    timeShift->Pause();
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_EQ(seek(timeShift->Seek(milliseconds(2000), tavrin::kovra::SeekOrigin::Beginning)),
              static_cast<int>(tavrin::common::RequestStatus::kOk));
    mark = video->Count();
    playing = std::chrono::steady_clock::now();
    timeShift->Play();
    ASSERT_TRUE(tavrin::test::WaitUntil([&video, mark] { return video->Count() >= mark + 25; }, milliseconds(10000)));
    expectPictures(mark, 2 * kReplayEndToEndFrameRate, 25);
    expectHeadFrom(start + std::chrono::seconds(2), playedFrom(playing));

    // Seek from the end while paused.
    timeShift->Pause();
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_EQ(seek(timeShift->Seek(milliseconds(-4000), tavrin::kovra::SeekOrigin::End)),
              static_cast<int>(tavrin::common::RequestStatus::kOk));
    mark = video->Count();
    playing = std::chrono::steady_clock::now();
    timeShift->Play();
    ASSERT_TRUE(tavrin::test::WaitUntil([&video, mark] { return video->Count() >= mark + 25; }, milliseconds(10000)));
    expectPictures(mark, (kReplayEndToEndSeconds - 4) * kReplayEndToEndFrameRate, 25);
    expectHeadFrom(start + std::chrono::seconds(kReplayEndToEndSeconds - 4), playedFrom(playing));

    // Play on to the end, reported once.
    EXPECT_TRUE(tavrin::test::WaitUntil([&endedCount] { return endedCount() > 0; }, milliseconds(20000)));
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(endedCount(), 1);
    const auto last = video->From(video->Count() - 1);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_GE(ReplayEndToEndPsnr(last.front(), reference_.back()), 30.0);

    timeShift->Stop();
    timeShift.reset();
}

}  // namespace
}  // namespace test
}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
