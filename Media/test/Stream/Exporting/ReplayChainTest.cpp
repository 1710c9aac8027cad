#include "Common/Observable/Subscriber.h"
#include "OffsetSteadyClock.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/PayloadInfo.h"
#include "StageTestServices.h"
#include "TsChunkFiles.h"
#include "Webrtc/StreamHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <set>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace test {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// One media type's stages behind the demuxer, as the DVR chain builds them (the video pre-decoder
// left out: the regulator takes the splicer's output).
struct ReplayChainTrack {
    std::shared_ptr<IDepackager> depackager;
    std::shared_ptr<IPrePostRollFlagger> flagger;
    std::shared_ptr<ITimeStampSplicer> splicer;
    std::shared_ptr<IRateRegulator> regulator;
    std::unique_ptr<ReceivedPayloads> received;
    std::mutex mutex;
    std::vector<int64_t> queued;
    std::vector<uint64_t> timeBases;
    std::unique_ptr<disposable::IDisposable> queuedSubscription;
    std::unique_ptr<disposable::IDisposable> timeBaseSubscription;

    int64_t LastQueued() {
        std::lock_guard<std::mutex> lock(mutex);
        return queued.empty() ? -1 : queued.back();
    }
    std::vector<uint64_t> TimeBases() {
        std::lock_guard<std::mutex> lock(mutex);
        return timeBases;
    }
};

// The depackager changes its units where they lie on their way out, but the one subscriber of its output
// gets them as payloads of its own to keep: none arrives handed over.
TEST(DepackagerOutputTest, ItsSoleSubscriberGetsPayloadsOfItsOwn) {
    TsChunkFiles chunks;
    StageTestServices services;
    IImporter::Options importerOptions;
    importerOptions.lastPacketInSegmentFlaggingStrategy = LastPacketInSegmentFlaggingStrategy::kManual;
    const auto importer = services.MakeImporterFactory()->Create(importerOptions);
    IDemuxer::Options demuxerOptions;
    demuxerOptions.outputMediaTypes = {pipeline::MediaType::kVideo, pipeline::MediaType::kAudio};
    const auto demuxer =
        services.MakeDemuxerFactory()->Create(importer->GetOutputStream()->GetStreamId(), demuxerOptions);
    const auto outputs = demuxer->GetOutputStreams();
    ASSERT_EQ(outputs.size(), 2u);
    std::vector<std::shared_ptr<IDepackager>> depackagers;
    std::vector<std::unique_ptr<ReceivedPayloads>> received;
    const pipeline::MediaProtocol protocols[] = {pipeline::MediaProtocol::kH264, pipeline::MediaProtocol::kMp4aLatm};
    for (size_t i = 0; i < outputs.size(); ++i) {
        IDepackager::Options options;
        options.outputProtocols = {protocols[i]};
        depackagers.push_back(services.MakeDepackagerFactory()->Create(outputs[i]->GetStreamId(), options));
        received.push_back(
            std::make_unique<ReceivedPayloads>(services.streams.streamManager, depackagers.back()->GetOutputStream()));
    }
    importer->EnqueueFile(chunks.File(TsChunkFiles::kFirst), true);
    importer->Start();
    // The end of the stream is the last payload of the run: after it the reader delivers no more, and the
    // subscribers may go.
    for (const auto& output : received) {
        ASSERT_TRUE(tavrin::test::WaitUntil(
            [&output] {
                const auto entries = output->Entries();
                return std::any_of(entries.begin(), entries.end(), [](const ReceivedPayloads::Entry& entry) {
                    return entry.payload->GetMediaType() == pipeline::MediaType::kControl &&
                           entry.payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
                               pipeline::control::ControlPayloadType::kEndOfStream;
                });
            },
            std::chrono::seconds(30)));
    }
    for (size_t i = 0; i < received.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(received[i]->MediaCount(), 20u);
        for (const auto& entry : received[i]->Entries()) {
            EXPECT_FALSE(entry.handedOver) << *entry.payload;
        }
    }
}

class ReplayChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        IImporter::Options importerOptions;
        importerOptions.lastPacketInSegmentFlaggingStrategy = LastPacketInSegmentFlaggingStrategy::kManual;
        importer_ = services_.MakeImporterFactory()->Create(importerOptions);
        IDemuxer::Options demuxerOptions;
        demuxerOptions.outputMediaTypes = {pipeline::MediaType::kVideo, pipeline::MediaType::kAudio};
        demuxer_ = services_.MakeDemuxerFactory()->Create(importer_->GetOutputStream()->GetStreamId(), demuxerOptions);
        const auto outputs = demuxer_->GetOutputStreams();
        ASSERT_EQ(outputs.size(), 2u);
        CreateTrack(video_, outputs[0], pipeline::MediaProtocol::kH264);
        CreateTrack(audio_, outputs[1], pipeline::MediaProtocol::kMp4aLatm);
    }

    void CreateTrack(ReplayChainTrack& track, const std::shared_ptr<webrtc::IStreamOrigin>& input,
                     pipeline::MediaProtocol protocol) {
        IDepackager::Options depackagerOptions;
        depackagerOptions.outputProtocols = {protocol};
        track.depackager = services_.MakeDepackagerFactory()->Create(input->GetStreamId(), depackagerOptions);
        track.flagger =
            services_.MakePrePostRollFlaggerFactory()->Create(track.depackager->GetOutputStream()->GetStreamId(), {});
        ITimeStampSplicer::Options splicerOptions;
        splicerOptions.enablePerPostRollProcessing = true;
        track.splicer = services_.MakeTimeStampSplicerFactory()->Create(track.flagger->GetOutputStream()->GetStreamId(),
                                                                        splicerOptions);
        IRateRegulator::Options regulatorOptions;
        regulatorOptions.playoutTiming = RateRegulatorPlayoutTiming::kTimestamp;
        track.regulator = services_.MakeRateRegulatorFactory()->Create(track.splicer->GetOutputStream()->GetStreamId(),
                                                                       regulatorOptions);
        track.regulator->SetPlaybackState(RateRegulatorPlaybackState::kStopped);
        track.received = std::make_unique<ReceivedPayloads>(services_.streams.streamManager,
                                                            track.regulator->GetOutputStream(), clock_);
        track.queuedSubscription = track.regulator->GetTotalMediaTimeDifferenceOfQueuedPayloadsObservable()->Subscribe(
            IRateRegulator::DurationObservable::SubscriberType([&track](const microseconds& value) {
                std::lock_guard<std::mutex> lock(track.mutex);
                track.queued.push_back(value.count());
            }));
        track.timeBaseSubscription = track.splicer->GetRtpTimeStampAtTimeBaseObservable()->Subscribe(
            ITimeStampSplicer::RtpTimeStampObservable::SubscriberType([&track](const uint64_t& value) {
                std::lock_guard<std::mutex> lock(track.mutex);
                track.timeBases.push_back(value);
            }));
    }

    int64_t ClockNow() const { return clock_->GetSteadyClockTimePoint().time_since_epoch().count(); }

    TsChunkFiles chunks_;
    std::shared_ptr<OffsetSteadyClock> clock_ = std::make_shared<OffsetSteadyClock>();
    StageTestServices services_{clock_};
    std::shared_ptr<IImporter> importer_;
    std::shared_ptr<IDemuxer> demuxer_;
    ReplayChainTrack video_;
    ReplayChainTrack audio_;
};

// Two chunks, the second starting 10 s before the first: while stopped everything queues and the
// queued media time spans both chunks as one spliced line; playing releases the video at its frame
// pace across the jump, every frame of both chunks, with time stamps that never go back and follow the stage
// clock; stopped again it holds, and playing again re-anchors on the clock of that moment.
TEST_F(ReplayChainTest, RunsOnAcrossTheJumpAtTimeStampPaceAndHoldsWhileStopped) {
    importer_->EnqueueFile(chunks_.File(TsChunkFiles::kFirst), false);
    importer_->EnqueueFile(chunks_.File(TsChunkFiles::kSecond), true);
    importer_->Start();
    ASSERT_TRUE(tavrin::test::WaitUntil([this] { return importer_->GetQueueSize() == 0; }));
    // All of both chunks queue in the stopped video regulator: 50 frames at 25/s, spliced, span
    // 49 frame steps; without splicing the span would be about 10 s.
    ASSERT_TRUE(tavrin::test::WaitUntil([this] { return video_.LastQueued() >= 1900000; }, milliseconds(5000)))
        << video_.LastQueued();
    EXPECT_LE(video_.LastQueued(), 2000000);
    ASSERT_TRUE(tavrin::test::WaitUntil([this] { return audio_.LastQueued() >= 1800000; }, milliseconds(5000)))
        << audio_.LastQueued();
    EXPECT_LE(audio_.LastQueued(), 2100000);
    EXPECT_EQ(video_.received->MediaCount(), 0u);
    EXPECT_EQ(audio_.received->MediaCount(), 0u);
    // One time base for each chunk's run.
    EXPECT_EQ(video_.TimeBases().size(), 2u);
    EXPECT_EQ(audio_.TimeBases().size(), 2u);

    const auto play = std::chrono::steady_clock::now();
    const int64_t playClock = ClockNow();
    video_.regulator->SetPlaybackState(RateRegulatorPlaybackState::kPlaying);
    audio_.regulator->SetPlaybackState(RateRegulatorPlaybackState::kPlaying);
    ASSERT_TRUE(video_.received->WaitForMedia(1, milliseconds(200)));
    const auto first = video_.received->Media().front();
    EXPECT_LT(first.arrival - play, milliseconds(50));
    EXPECT_LT(std::abs(first.payload->GetTimeStamp().count() - playClock), 50000);

    // Half a second in, stop: nothing more leaves while stopped.
    std::this_thread::sleep_for(milliseconds(500));
    video_.regulator->SetPlaybackState(RateRegulatorPlaybackState::kStopped);
    std::this_thread::sleep_for(milliseconds(60));
    const size_t held = video_.received->MediaCount();
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_EQ(video_.received->MediaCount(), held);
    EXPECT_GT(video_.LastQueued(), 1000000);

    // Play again an hour of stage clock later: the next payload leaves at once, stamped now.
    clock_->Advance(std::chrono::hours(1));
    const auto resume = std::chrono::steady_clock::now();
    const int64_t resumeClock = ClockNow();
    video_.regulator->SetPlaybackState(RateRegulatorPlaybackState::kPlaying);
    ASSERT_TRUE(video_.received->WaitForMedia(held + 1, milliseconds(200)));
    const auto resumed = video_.received->Media()[held];
    EXPECT_LT(resumed.arrival - resume, milliseconds(50));
    EXPECT_LT(std::abs(resumed.payload->GetTimeStamp().count() - resumeClock), 50000);

    // The rest runs out at frame pace, in time-stamp order.
    ASSERT_TRUE(tavrin::test::WaitUntil([this] { return video_.LastQueued() == 0; }, milliseconds(5000)));
    std::this_thread::sleep_for(milliseconds(100));
    const auto media = video_.received->Media();
    std::set<int64_t> frames;
    for (size_t index = 0; index < media.size(); ++index) {
        frames.insert(media[index].payload->GetRtpTimeStamp());
        if (index > 0 && index != held) {
            EXPECT_GE(media[index].payload->GetTimeStamp(), media[index - 1].payload->GetTimeStamp()) << index;
        }
    }
    // Every frame of both chunks: the importer's end of stream travels down the chain and pushes the
    // last frame of the last chunk out of the depacketizer.
    EXPECT_EQ(frames.size(), static_cast<size_t>(2 * TsChunkFiles::kFramesPerChunk));
    // From the resumed payload to the last, release and time stamps advance alike, across the jump.
    const auto released = std::chrono::duration_cast<microseconds>(media.back().arrival - resumed.arrival).count();
    const auto stamped = media.back().payload->GetTimeStamp().count() - resumed.payload->GetTimeStamp().count();
    EXPECT_GT(stamped, 500000);
    EXPECT_LT(std::abs(released - stamped), 60000) << released << " " << stamped;

    ASSERT_TRUE(tavrin::test::WaitUntil([this] { return audio_.LastQueued() == 0; }, milliseconds(5000)));
    const auto sound = audio_.received->Media();
    ASSERT_GT(sound.size(), 80u);
    for (size_t index = 1; index < sound.size(); ++index) {
        EXPECT_GE(sound[index].payload->GetTimeStamp(), sound[index - 1].payload->GetTimeStamp()) << index;
    }
}

}  // namespace
}  // namespace test
}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
