#include "Api/Kovra/TimeShift.h"
#include "Api/Kovra/TimeShiftManager.h"
#include "Api/Kovra/TimeShiftManagerFactory.h"
#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"
#include "Peer/CommonObjectFactory.h"
#include "Peer/MediaObjectFactory.h"
#include "TimeShiftTestDoubles.h"

#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableOperators.h"
#include "Common/Threading/DispatcherFactory.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/WaitUntil.h"
#include "Media/MediaStreamRenderPipelineFactory.h"
#include "Media/NullRenderDevice.h"
#include "Media/RenderDeviceUtilities.h"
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
constexpr size_t kReplayEndToEndLowerWidth = sdk::test::HlsTestRecording::kLowerWidth;
constexpr size_t kReplayEndToEndLowerHeight = sdk::test::HlsTestRecording::kLowerHeight;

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

// One rendered picture as the recording's: its rendition, its frame counter and how well it matches that frame.
struct ReplayEndToEndPicture {
    bool lower = false;
    size_t counter = 0;
    double psnr = 0;
};

class TimeShiftReplayEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sdk::test::LoopbackNginx::Available()) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("nginx is not installed");
        }
    }

    // nginx with the given directives in its server block, serving a recording of the given length.
    void Serve(int seconds, bool withLowerRendition, const std::string& serverDirectives = "") {
        server_ = std::make_unique<sdk::test::LoopbackNginx>(serverDirectives);
        ASSERT_TRUE(server_->Started());
        const std::string dir = server_->Root() + "/vod";
        const std::string log = server_->ScratchFile("ffmpeg.log");
        ASSERT_TRUE(sdk::test::HlsTestRecording::Make(dir, seconds, log, withLowerRendition))
            << std::string(std::istreambuf_iterator<char>(std::ifstream(log).rdbuf()), {});
        const auto frames = static_cast<size_t>(kReplayEndToEndFrameRate * seconds);
        ASSERT_NO_FATAL_FAILURE(Decode(dir + "/" + sdk::test::HlsTestRecording::kRenditionPlaylist,
                                       kReplayEndToEndWidth * kReplayEndToEndHeight, frames, &reference_));
        if (withLowerRendition) {
            ASSERT_NO_FATAL_FAILURE(Decode(dir + "/" + sdk::test::HlsTestRecording::kLowerRenditionPlaylist,
                                           kReplayEndToEndLowerWidth * kReplayEndToEndLowerHeight, frames,
                                           &lowerReference_));
        }
    }

    // Every picture of a rendition as ffmpeg decodes it: the reference.
    static void Decode(const std::string& playlist, size_t luma, size_t frames, std::vector<std::string>* pictures) {
        const auto decoded =
            tavrin::test::ExternalProcess::Run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-i", playlist, "-map",
                                                "0:v", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"},
                                               "", std::chrono::seconds(60));
        ASSERT_EQ(decoded.exitCode, 0) << decoded.errors;
        const size_t picture = luma * 3 / 2;
        for (size_t offset = 0; offset + picture <= decoded.output.size(); offset += picture) {
            pictures->push_back(decoded.output.substr(offset, luma));
        }
        ASSERT_EQ(pictures->size(), frames);
    }

    // A time shift from the recording's beginning through a manager of the primary playlist, rendering into
    // `video_` and `audio_`; the application's status and permissions are the context's, or the test's.
    std::shared_ptr<tavrin::kovra::TimeShift> CreateTimeShift(
        const std::shared_ptr<const os::IAppPermissions>& permissions = nullptr,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& application = nullptr) {
        StartContext();
        const auto& observables = context_->GetObservableFactory();
        auto factory = context_->GetTimeShiftManagerFactory();
        if (permissions || application) {
            const auto& media = *context_->GetMediaObjectFactory();
            const auto& common = *context_->GetCommonObjectFactory();
            factory = std::make_shared<const TimeShiftManagerFactory>(
                context_->CreateKovraInfo(), media.mediaStreamRenderPipelineFactory_, media.renderDeviceUtilities_,
                media.latencyMonitorFactory_, media.chunkServerFactory_, media.dvrSegmentFactory_,
                media.hlsStreamFactory_, context_->GetObservablePropertyFactory(), common.observableFactory_,
                common.disposableFactory_, media.idealContentHeightCalculatorFactory_,
                media.payloadPipelineObserverFactory_, common.dispatcherFactory_, common.backoffDelayCalculatorFactory_,
                permissions ? permissions : std::shared_ptr<const os::IAppPermissions>(common.appPermissions_),
                application ? application
                            : std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>(
                                  common.applicationStatusChangeNotifier_),
                context_->GetLogger());
        }
        tavrin::kovra::TimeShiftOptions options;
        // No renderer view reports a height here, and seeks keep the rendition they play.
        options.viewportSizeBasedRenditionSelectionEnabled = false;
        options.lowerBandwidthWhileSeekingEnabled = false;
        auto manager = factory->TryCreateTimeShiftManager(
            server_->Uri(std::string("/vod/") + sdk::test::HlsTestRecording::kPrimaryPlaylist), boost::none, "",
            "replay-e2e",
            observable::ObservableOperators::Just<milliseconds, std::exception>(*observables, milliseconds(10)),
            options, tavrin::kovra::HardwareAcceleratedDecodingMode{}, nullptr,
            observable::ObservableOperators::Just<std::string, std::exception>(*observables, std::string()),
            system::Uri(server_->Uri("/")));
        if (!manager) {
            ADD_FAILURE() << "no time-shift manager";
            return nullptr;
        }
        manager_ = *manager;
        manager_->SetRenderers(std::shared_ptr<media::IRenderDevice>(audio_),
                               std::shared_ptr<media::video::IVideoRenderDevice>(video_));
        return manager_->CreateNewTimeShiftAtOffset(milliseconds(0), tavrin::kovra::SeekOrigin::Beginning, {}, {},
                                                    observables->CreateBehaviorSubject<bool, std::exception>(false));
    }

    void StartContext() {
        context_ = api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr);
        // The context's timers run while someone holds it started, as a renderer does from its creation on.
        context_->StartIfStopped();
        const auto context = context_;
        started_ = std::shared_ptr<void>(nullptr, [context](void*) { context->StopIfNoMoreStartsOutstanding(); });
    }

    // The recording's picture behind each rendered one, told apart by size: the first within a GOP of `first`,
    // each next one the frame after the one before, so a gap or a repeat shows as a poor match.
    std::vector<ReplayEndToEndPicture> Follow(const std::vector<std::string>& frames, size_t first) const {
        std::vector<ReplayEndToEndPicture> pictures;
        for (const auto& frame : frames) {
            ReplayEndToEndPicture picture;
            picture.lower = frame.size() == kReplayEndToEndLowerWidth * kReplayEndToEndLowerHeight;
            const auto& reference = picture.lower ? lowerReference_ : reference_;
            size_t from = first;
            size_t to = first + kReplayEndToEndFrameRate;
            if (!pictures.empty()) {
                from = pictures.back().counter + 1;
                to = from + 1;
            }
            for (size_t candidate = from; candidate < std::min(to, reference.size()); ++candidate) {
                const double psnr = ReplayEndToEndPsnr(frame, reference[candidate]);
                if (psnr > picture.psnr || candidate == from) {
                    picture.counter = candidate;
                    picture.psnr = psnr;
                }
            }
            pictures.push_back(picture);
        }
        return pictures;
    }

    std::unique_ptr<sdk::test::LoopbackNginx> server_;
    std::vector<std::string> reference_;
    std::vector<std::string> lowerReference_;
    std::shared_ptr<api::SdkContext> context_;
    std::shared_ptr<void> started_;
    std::shared_ptr<TimeShiftManager> manager_;
    const std::shared_ptr<ReplayEndToEndVideoDevice> video_ = std::make_shared<ReplayEndToEndVideoDevice>();
    const std::shared_ptr<ReplayEndToEndAudioDevice> audio_ = std::make_shared<ReplayEndToEndAudioDevice>();
};

// The replay of an HLS recording served by nginx, through the time-shift manager of its playlist URL: every
// rendered picture is the recording's own picture at that place (PSNR against ffmpeg's decode), from the start,
// again after a pause, after seeks to a time, from the beginning and from the end while paused, and on to the
// end, which is reported once.
TEST_F(TimeShiftReplayEndToEndTest, PlaysPausesSeeksAndEnds) {
    ASSERT_NO_FATAL_FAILURE(Serve(kReplayEndToEndSeconds, false));
    auto timeShift = CreateTimeShift();
    ASSERT_TRUE(timeShift);
    const auto& video = video_;
    const auto& audio = audio_;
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

// Two renditions. Under a bandwidth limit below hd's average the replay plays sd; lifting it switches to hd, and
// the sd chunks already queued are fetched again from hd, with no picture missing or repeated across the switch.
// One hd chunk is answered 404 by nginx: it is asked for three times (two retries), then comes from sd, and
// playback goes on through it and back to hd.
TEST_F(TimeShiftReplayEndToEndTest, SwitchesRenditionsWithTheBandwidthLimitAndAroundAMissingChunk) {
    constexpr int kSeconds = 30;
    constexpr size_t kChunkFrames = 2 * kReplayEndToEndFrameRate;
    constexpr int kMissingChunk = 7;
    const std::string missing = "/vod/" + sdk::test::HlsTestRecording::SegmentName("hd", kMissingChunk);
    ASSERT_NO_FATAL_FAILURE(Serve(kSeconds, true, "    location = " + missing + " { return 404; }"));
    auto timeShift = CreateTimeShift();
    ASSERT_TRUE(timeShift);
    auto limit = timeShift->LimitBandwidth(
        (sdk::test::HlsTestRecording::kAverageBandwidth + sdk::test::HlsTestRecording::kLowerAverageBandwidth) / 2);
    const auto readiness = timeShift->GetObservableReadyForPlaybackStatus();
    ASSERT_TRUE(tavrin::test::WaitUntil([&readiness] { return readiness->GetValueOrDefault(); }, milliseconds(30000)));
    // The renditions may have been chosen before the limit came, and an hd chunk fetched: a seek to the beginning
    // fills the queue again, under the limit. (Played and paused first: a seek before the first Play is not
    // answered.)
    timeShift->Play();
    ASSERT_TRUE(tavrin::test::WaitUntil([this] { return video_->Count() > 0; }, milliseconds(10000)));
    timeShift->Pause();
    const auto sought = timeShift->Seek(milliseconds(0), tavrin::kovra::SeekOrigin::Beginning);
    ASSERT_TRUE(tavrin::test::WaitUntil([&sought] { return sought->HasValue(); }, milliseconds(30000)));
    EXPECT_EQ(sought->GetValue(), tavrin::common::RequestStatus::kOk);
    const size_t first = video_->Count();

    timeShift->Play();
    ASSERT_TRUE(tavrin::test::WaitUntil([this, first] { return video_->Count() >= first + 50; }, milliseconds(10000)));
    limit.reset();
    const size_t released = video_->Count() - first;
    // On to the chunk after the missing one.
    const size_t until = (kMissingChunk + 1) * kChunkFrames + kChunkFrames / 2;
    EXPECT_TRUE(tavrin::test::WaitUntil([this, first, until] { return video_->Count() >= first + until; },
                                        milliseconds(30000)));
    timeShift->Pause();

    const auto pictures = Follow(video_->From(first), 0);
    ASSERT_GE(pictures.size(), until);
    const auto poor = std::find_if(pictures.begin(), pictures.end(),
                                   [](const ReplayEndToEndPicture& picture) { return picture.psnr < 30.0; });
    EXPECT_EQ(poor, pictures.end()) << "picture " << poor - pictures.begin() << " is not frame "
                                    << (poor == pictures.end() ? 0 : poor->counter) << " of "
                                    << (poor != pictures.end() && poor->lower ? "sd" : "hd");
    EXPECT_LT(pictures.front().counter, static_cast<size_t>(kReplayEndToEndFrameRate));
    EXPECT_TRUE(std::all_of(pictures.begin(), pictures.begin() + static_cast<std::ptrdiff_t>(released),
                            [](const ReplayEndToEndPicture& picture) { return picture.lower; }))
        << "hd played under the limit";
    const auto switched = std::find_if(pictures.begin() + static_cast<std::ptrdiff_t>(released), pictures.end(),
                                       [](const ReplayEndToEndPicture& picture) { return !picture.lower; });
    ASSERT_NE(switched, pictures.end()) << "no hd picture after the limit was lifted";
    // The queued sd chunks were fetched again: hd within the few chunks that playback had already taken when the
    // limit went (without refetching, the 24 s of sd queued then would play first), and on, but for the missing
    // chunk.
    EXPECT_LE(switched->counter / kChunkFrames, pictures[released].counter / kChunkFrames + 3);
    const auto misplaced = std::find_if(switched, pictures.end(), [](const ReplayEndToEndPicture& picture) {
        return picture.lower != (picture.counter / kChunkFrames == kMissingChunk);
    });
    EXPECT_EQ(misplaced, pictures.end()) << "frame " << (misplaced == pictures.end() ? 0 : misplaced->counter)
                                         << " is of the other rendition";
    EXPECT_EQ(server_->CountRequests(missing), 3u);

    timeShift->Stop();
    timeShift.reset();
}

// An application without permission to play audio in the background: entering the background while the replay
// plays pauses it within 2 s, and Play does not resume it there; back in the foreground Play resumes it from the
// picture after the last one shown.
TEST_F(TimeShiftReplayEndToEndTest, PausesInTheBackgroundWithoutAudioPermissionAndResumesInTheForeground) {
    ASSERT_NO_FATAL_FAILURE(Serve(kReplayEndToEndSeconds, false));
    StartContext();
    const auto permissions = std::make_shared<SettablePermissions>();
    const auto application = std::make_shared<BackgroundingApplication>(context_->GetObservableFactory());
    auto timeShift = CreateTimeShift(permissions, application);
    ASSERT_TRUE(timeShift);
    const auto readiness = timeShift->GetObservableReadyForPlaybackStatus();
    ASSERT_TRUE(tavrin::test::WaitUntil([&readiness] { return readiness->GetValueOrDefault(); }, milliseconds(30000)));
    timeShift->Play();
    ASSERT_TRUE(tavrin::test::WaitUntil([this] { return video_->Count() >= 25; }, milliseconds(10000)));

    const auto entering = std::chrono::steady_clock::now();
    EXPECT_EQ(application->EnterBackground(), 1u);
    EXPECT_LE(std::chrono::steady_clock::now() - entering, milliseconds(2500));
    std::this_thread::sleep_for(milliseconds(200));
    const size_t paused = video_->Count();
    EXPECT_TRUE(video_->StaysStill(milliseconds(2000)));
    timeShift->Play();
    EXPECT_TRUE(video_->StaysStill(milliseconds(1000))) << "played in the background";

    application->backgrounded->OnNext(false);
    timeShift->Play();
    ASSERT_TRUE(
        tavrin::test::WaitUntil([this, paused] { return video_->Count() >= paused + 25; }, milliseconds(10000)));
    timeShift->Pause();
    const auto pictures = Follow(video_->From(0), 0);
    const auto poor = std::find_if(pictures.begin(), pictures.end(),
                                   [](const ReplayEndToEndPicture& picture) { return picture.psnr < 30.0; });
    EXPECT_EQ(poor, pictures.end()) << "picture " << poor - pictures.begin() << " of " << pictures.size()
                                    << " (paused after " << paused << ") is not the frame after the one before";

    timeShift->Stop();
    timeShift.reset();
}

}  // namespace
}  // namespace test
}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
