/*
 * Feeds TS chunk files through the chain that the media stream factory builds and checks what
 * leaves its video and audio tracks. The fixture pushes chunk records and control commands into
 * subjects, recorders collect what the chain publishes about its queues, and track outputs count
 * or keep the payloads coming out. Values may arrive on other threads, so the recorders lock or
 * use atomics and the tests poll with time limits. A chain holds its media until Play; tests that
 * fed media reset it before the stream is released.
 */
#include "../Stream/Exporting/StageTestServices.h"
#include "../Stream/Exporting/TsChunkFiles.h"
#include "ChunkMachineryTestDoubles.h"
#include "Common/Random/UuidGenerator.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/WaitUntil.h"
#include "Media/DVR/ChunkMediaStreamFactory.h"
#include "Media/DVR/FailedChunk.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ExtendedMediaMarker.h"
#include "Pipeline/Payload.h"
#include "Pipeline/Video/VideoPayloadInfo.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IStreamSubscriptionBase.h"
#include "Webrtc/MediaStreamFactory.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace dvr {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using Stages = stream::exporting::test::StageTestServices;
using TsChunks = stream::exporting::test::TsChunkFiles;
using ControlInfo = pipeline::control::ControlPayloadInfo;
using ControlType = pipeline::control::ControlPayloadType;

// A chunk in a file of its own, removed when the last chunk object referring to it goes, as a
// downloaded chunk's file is.
class ChunkMediaStreamFactoryTestChunk final : public ILocalFileChunk {
public:
    ChunkMediaStreamFactoryTestChunk(const std::string& source, const std::string& path,
                                     const std::shared_ptr<const ChunkServerManifest>& manifest)
        : path_(path), manifest_(manifest) {
        // Each chunk works on its own copy, so deleting it later leaves the source for other
        // chunks. Two live chunks must not share a path: the first one destroyed would remove the
        // file under the other.
        boost::filesystem::copy_file(source, path_, boost::filesystem::copy_options::overwrite_existing);
    }
    ~ChunkMediaStreamFactoryTestChunk() override {
        // The overload with an error code does not throw, which a destructor must not do; a file
        // that is already gone is no error either.
        boost::system::error_code ignored;
        boost::filesystem::remove(path_, ignored);
    }

    MediaStatus GetStatus() const override { return MediaStatus::OK; }
    std::chrono::microseconds GetDuration() const override { return std::chrono::seconds(1); }
    // Every chunk of this class has index 0 and offset 0, so only its file and the isLast flag of
    // its record tell one from the next.
    uint64_t GetIndex() const override { return 0; }
    std::chrono::microseconds GetOffsetToStart() const override { return microseconds(0); }
    uint64_t GetSizeInBytes() const override { return boost::filesystem::file_size(path_); }
    const std::shared_ptr<const ChunkServerManifest>& GetManifest() const override { return manifest_; }
    std::shared_ptr<const IChunk> UpdateManifest(const std::shared_ptr<const ChunkServerManifest>&) const override {
        // No test here moves such a chunk to another manifest, so there is nothing to build.
        return nullptr;
    }
    const boost::filesystem::path& GetPath() const override { return path_; }

private:
    const boost::filesystem::path path_;
    const std::shared_ptr<const ChunkServerManifest> manifest_;
};

// Every value a subject receives, from any thread.
template <typename T>
class ChunkMediaStreamFactoryRecorded {
public:
    explicit ChunkMediaStreamFactoryRecorded(const observable::ObservableFactory& factory)
        : subject(factory.CreateSubject<T, std::exception>()) {
        // Subscribes in the body, when values_ and mutex_ already exist, so that a value may
        // arrive at once. The callback holds this, so the recorder has to stay where it was built.
        subscription_ = subject->Subscribe(
            typename observable::IObservable<T, std::exception>::SubscriberType([this](const T& value) {
                std::lock_guard<std::mutex> lock(mutex_);
                values_.push_back(value);
            }));
    }

    // Returns a copy, so that conditions and checks run without the lock while more values arrive.
    std::vector<T> Values() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return values_;
    }
    // Each poll hands the condition the whole history since construction, so it can check order
    // and counts and not just the latest value.
    bool WaitFor(const std::function<bool(const std::vector<T>&)>& condition,
                 milliseconds timeout = milliseconds(10000)) const {
        return tavrin::test::WaitUntil([this, &condition] { return condition(Values()); }, timeout);
    }

    const std::shared_ptr<observable::ISubject<T, std::exception>> subject;

private:
    mutable std::mutex mutex_;
    std::vector<T> values_;
    // Declared last and so destroyed first, before the values and the mutex that its callback
    // uses.
    std::unique_ptr<disposable::IDisposable> subscription_;
};

// Media payloads leaving one track of the media stream.
class ChunkMediaStreamFactoryTrackOutput {
public:
    explicit ChunkMediaStreamFactoryTrackOutput(const std::shared_ptr<webrtc::IMediaStreamTrack>& track) {
        const auto stream = std::dynamic_pointer_cast<webrtc::IStreamSubscriptionBase>(track->GetIStream());
        // ASSERT cannot be used in a constructor, so a failed cast is recorded here and the object
        // then goes on without a registration, counting nothing.
        EXPECT_NE(stream, nullptr);
        if (stream) {
            registration_ = stream->RegisterRtpMessageHandler(
                [this](const std::shared_ptr<pipeline::Payload>& payload) {
                    if (payload->GetMediaType() != pipeline::MediaType::kControl) {
                        // The marker is a set of bits, so just the one bit is tested; a payload
                        // with further bits set still counts as marked.
                        const bool marked =
                            (static_cast<uint8_t>(payload->GetExtendedMarker()) &
                             static_cast<uint8_t>(pipeline::ExtendedMediaMarker::kLastPacketInSegment)) != 0;
                        if (marked) {
                            ++marked_;
                        }
                        lastMarked_ = marked;
                        // Raised last, so that whoever sees the new count also finds that
                        // payload's mark recorded.
                        ++count_;
                    }
                    return true;
                },
                "test");
        }
    }
    ~ChunkMediaStreamFactoryTrackOutput() {
        if (registration_) {
            // The handler captures this, so it is unregistered before the counters go.
            registration_->Dispose();
        }
    }

    size_t Count() const { return count_.load(); }
    // Media payloads carrying the end-of-segment mark, and whether the latest one did.
    size_t Marked() const { return marked_.load(); }
    bool LastMarked() const { return lastMarked_.load(); }
    // The comparison is strict: WaitForMore(0) waits for the first payload, and WaitForMore(n +
    // 10) for eleven beyond n.
    bool WaitForMore(size_t than, milliseconds timeout = milliseconds(2000)) const {
        return tavrin::test::WaitUntil([this, than] { return Count() > than; }, timeout);
    }
    // True when no payload left during the given time.
    bool StaysStill(milliseconds time) const {
        // Payloads already on their way when a Pause or Stop was sent get 80 ms to leave before
        // the count is taken. A call with 200 ms therefore blocks for about 280 ms.
        std::this_thread::sleep_for(milliseconds(80));
        const size_t before = Count();
        std::this_thread::sleep_for(time);
        return Count() == before;
    }

private:
    std::atomic<size_t> count_{0};
    std::atomic<size_t> marked_{0};
    std::atomic<bool> lastMarked_{false};
    std::unique_ptr<disposable::IDisposable> registration_;
};

class ChunkMediaStreamFactoryTest : public ::testing::Test {
protected:
    // Uses whatever factory_ points to at the time, so a test that wants decoded video swaps
    // factory_ first. An exception from the factory passes through to the test.
    std::shared_ptr<ChunkMediaStream> Create(std::vector<pipeline::MediaType> types, bool background = false) {
        ChunkMediaStreamFactory::ChunkMediaStreamOptions options;
        options.mediaTypes = std::move(types);
        options.supportPlaybackWhileBackgrounded = background;
        return factory_->CreateMediaStream(options, chunks_, queued_.subject, queueSize_.subject, lastPackets_.subject,
                                           idle_.subject, controls_, stages_.logger);
    }

    // The chunk records hold the only references to their chunks.
    void Feed(const char* source, const std::string& name, bool isLast) {
        const std::string path = files_.File(name);
        chunks_->OnNext(
            ChunkWithInfo{std::make_shared<ChunkMediaStreamFactoryTestChunk>(tsChunks_.File(source), path, manifest_),
                          microseconds(1000), isLast});
        // Only the path is kept, so FilesGone can watch the file without keeping the chunk alive.
        paths_.push_back(path);
    }

    // Also true when nothing was fed, so it says something only after Feed.
    bool FilesGone() const {
        return std::none_of(paths_.begin(), paths_.end(),
                            [](const std::string& path) { return boost::filesystem::exists(path); });
    }
    bool QueueDrained() const {
        // Wants a size above 0 somewhere and 0 as the latest: 0, 1, 2, 1, 0 passes, while a bare 0
        // keeps waiting. The history is not cleared between feeds, so an earlier drain would
        // satisfy a later call; tests therefore use this after their first batch only and rely on
        // payload counts afterwards.
        return queueSize_.WaitFor([](const std::vector<unsigned long>& values) {
            return std::find_if(values.begin(), values.end(), [](unsigned long size) { return size > 0; }) !=
                       values.end() &&
                   values.back() == 0;
        });
    }
    void Control(ControlType type) { controls_->OnNext(ControlInfo(type)); }
    // A regulator released while stopped with payloads held keeps its thread, so chains that hold
    // media are reset and let go playing, so that payloads still arriving are not held.
    void ResetBeforeRelease() {
        Control(ControlType::kStop);
        Control(ControlType::kPlay);
    }

    // Declared first because members below are built from it; for the same reason it is destroyed
    // last.
    Stages stages_;
    TsChunks tsChunks_{10};
    tavrin::test::ScratchDirectory files_{"dvr-chunk-files"};
    std::vector<std::string> paths_;
    std::shared_ptr<const ChunkServerManifest> manifest_ = test::MakeChunkMachineryManifest(0, 1);
    // The first null stands where decodingFactory_ passes a pre-roll decoder factory, so video
    // leaves this chain without being decoded.
    std::shared_ptr<ChunkMediaStreamFactory> factory_ = std::make_shared<ChunkMediaStreamFactory>(
        stages_.MakeImporterFactory(), stages_.MakeDemuxerFactory(), stages_.MakeDepackagerFactory(),
        stages_.MakePrePostRollFlaggerFactory(), nullptr, stages_.MakeTimeStampSplicerFactory(),
        stages_.MakeRateRegulatorFactory(),
        std::make_shared<webrtc::MediaStreamFactory>(
            stages_.streams.streamManager, nullptr, stages_.streams.sdpSupport.objects.sdpBuilderFactory,
            std::make_shared<random::UuidGenerator>(), stages_.streams.eventHandlerFactory,
            stages_.streams.disposableFactory),
        stages_.streams.disposableFactory, stages_.observables);
    // Borrows the media stream factory of factory_ and so must be declared after it.
    std::shared_ptr<ChunkMediaStreamFactory> decodingFactory_ = std::make_shared<ChunkMediaStreamFactory>(
        stages_.MakeImporterFactory(), stages_.MakeDemuxerFactory(), stages_.MakeDepackagerFactory(),
        stages_.MakePrePostRollFlaggerFactory(), stages_.MakePreRollDecoderFactory(),
        stages_.MakeTimeStampSplicerFactory(), stages_.MakeRateRegulatorFactory(), factory_->GetMediaStreamFactory(),
        stages_.streams.disposableFactory, stages_.observables);
    std::shared_ptr<observable::ISubject<ChunkWithInfo, MediaStatus>> chunks_ =
        stages_.observables->CreateSubject<ChunkWithInfo, MediaStatus>();
    std::shared_ptr<observable::ISubject<ControlInfo, std::exception>> controls_ =
        stages_.observables->CreateSubject<ControlInfo, std::exception>();
    // These four recorders go to CreateMediaStream as its outputs. They listen from construction
    // on, so values published while a stream is being created are kept too.
    ChunkMediaStreamFactoryRecorded<microseconds> queued_{*stages_.observables};
    ChunkMediaStreamFactoryRecorded<unsigned long> queueSize_{*stages_.observables};
    ChunkMediaStreamFactoryRecorded<std::shared_ptr<pipeline::Payload>> lastPackets_{*stages_.observables};
    ChunkMediaStreamFactoryRecorded<bool> idle_{*stages_.observables};
};

// Two chunk files whose chunks nobody else holds: both are read to their end (their files kept until
// then and removed after), while stopped both tracks queue them, the smallest queued time is published,
// each track has a time base per chunk; Play releases, Pause holds, Stop drops what is held, and Play
// after Stop plays the next chunk.
TEST_F(ChunkMediaStreamFactoryTest, TwoTracksQueueWhileStoppedAndFollowPlayPauseAndStop) {
    auto stream = Create({pipeline::MediaType::kVideo, pipeline::MediaType::kAudio});
    ASSERT_NE(stream, nullptr);
    const auto tracks = stream->mediaStream->GetTracks();
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0]->GetKind(), protocol::sdp::SdpMediaValueType::kVideo);
    EXPECT_EQ(tracks[1]->GetKind(), protocol::sdp::SdpMediaValueType::kAudio);
    ASSERT_EQ(stream->timeBaseObservables.size(), 2u);
    EXPECT_EQ(stream->timeBaseObservables[0].first, pipeline::MediaType::kVideo);
    EXPECT_EQ(stream->timeBaseObservables[1].first, pipeline::MediaType::kAudio);

    std::mutex timeBaseMutex;
    std::vector<std::vector<ChunkMediaStream::TimeBaseWithRtp>> timeBases(2);
    std::vector<std::unique_ptr<disposable::IDisposable>> timeBaseSubscriptions;
    // Subscribed before the first Feed so that the first chunk's time base is not missed. The
    // subscriptions are declared after the mutex and the vectors they write to, and so are
    // destroyed before them.
    for (size_t index = 0; index < 2; ++index) {
        timeBaseSubscriptions.push_back(
            stream->timeBaseObservables[index].second->Subscribe(ChunkMediaStream::TimeBaseObservable::SubscriberType(
                [&timeBaseMutex, &timeBases, index](const ChunkMediaStream::TimeBaseWithRtp& value) {
                    std::lock_guard<std::mutex> lock(timeBaseMutex);
                    timeBases[index].push_back(value);
                })));
    }
    ChunkMediaStreamFactoryTrackOutput video(tracks[0]);
    ChunkMediaStreamFactoryTrackOutput audio(tracks[1]);

    // No Play has been sent yet, so all checks up to the two counts of 0 run on a chain that holds
    // its media.
    Feed(TsChunks::kFirst, "a.ts", false);
    Feed(TsChunks::kSecond, "b.ts", true);
    ASSERT_TRUE(QueueDrained());
    // 50 video frames at 25/s span 1.96 s once spliced; the audio a little less than 2 s. Had a file gone
    // before it was read, the smallest queued time would stay near 1 s or 0.
    ASSERT_TRUE(queued_.WaitFor([](const std::vector<microseconds>& values) {
        return !values.empty() && values.back() >= microseconds(1800000);
    })) << (queued_.Values().empty() ? -1 : queued_.Values().back().count());
    // The upper limit covers the opposite case: a chunk counted twice, or a gap of more than about
    // 140 ms where the chunks join, would exceed it.
    EXPECT_LE(queued_.Values().back(), microseconds(2100000));
    // The files go as soon as they have been read, although their media is still queued and
    // nothing has been played.
    EXPECT_TRUE(tavrin::test::WaitUntil([this] { return FilesGone(); }, milliseconds(2000)));
    EXPECT_TRUE(lastPackets_.WaitFor([](const auto& values) { return values.size() == 1; }));
    EXPECT_TRUE(idle_.WaitFor([](const std::vector<bool>& values) { return !values.empty() && values.back(); }));
    {
        std::lock_guard<std::mutex> lock(timeBaseMutex);
        for (const auto& track : timeBases) {
            EXPECT_EQ(track.size(), 2u);
            for (const auto& timeBase : track) {
                EXPECT_TRUE(timeBase.utcTimeBase.is_not_a_date_time());
            }
        }
    }
    EXPECT_EQ(video.Count(), 0u);
    EXPECT_EQ(audio.Count(), 0u);

    Control(ControlType::kPlay);
    ASSERT_TRUE(video.WaitForMore(0));
    ASSERT_TRUE(audio.WaitForMore(0));
    Control(ControlType::kPause);
    EXPECT_TRUE(video.StaysStill(milliseconds(200)));
    EXPECT_TRUE(audio.StaysStill(milliseconds(200)));
    const size_t paused = video.Count();
    // Fewer than 40 of the 50 queued frames shows that Play releases them at a pace and not all at
    // once. It also leaves at least 11 for the next Play.
    EXPECT_LT(paused, 40u);

    // Anything else changes nothing.
    Control(ControlType::kSeekRelative);
    EXPECT_TRUE(video.StaysStill(milliseconds(100)));
    Control(ControlType::kPlay);
    ASSERT_TRUE(video.WaitForMore(paused));

    Control(ControlType::kStop);
    EXPECT_TRUE(video.StaysStill(milliseconds(100)));
    const size_t stopped = video.Count();
    // At least 6 of the 50 frames are still held here, so the silence after the next Play shows
    // that Stop dropped them, not that the queue had run out.
    EXPECT_LT(stopped, 45u);
    Control(ControlType::kPlay);
    EXPECT_TRUE(video.StaysStill(milliseconds(200)));

    Feed(TsChunks::kFirst, "c.ts", true);
    // Eleven further payloads are well within the 25 frames of the new chunk, so none of the
    // dropped media is needed to reach them.
    EXPECT_TRUE(video.WaitForMore(video.Count() + 10));
    EXPECT_TRUE(audio.WaitForMore(audio.Count() + 10));
    ResetBeforeRelease();
}

// Chunks reach the importer at playout pace, so its queue runs dry between them, and a seek stops the
// chain between two: neither ends the segment. Only the chunk queued as the last one marks its final
// payloads, on each track, after every payload of the chunks before it has left.
TEST_F(ChunkMediaStreamFactoryTest, OnlyTheLastChunkEndsTheSegmentAcrossGapsAndASeek) {
    auto stream = Create({pipeline::MediaType::kVideo, pipeline::MediaType::kAudio});
    ASSERT_NE(stream, nullptr);
    const auto tracks = stream->mediaStream->GetTracks();
    ASSERT_EQ(tracks.size(), 2u);
    ChunkMediaStreamFactoryTrackOutput video(tracks[0]);
    ChunkMediaStreamFactoryTrackOutput audio(tracks[1]);
    // Playing from the start, so each chunk leaves as it arrives and the queue runs dry behind it.
    Control(ControlType::kPlay);
    // Waits until the track has played out what reached it: more than before, then nothing for 300 ms.
    const auto playOut = [](const ChunkMediaStreamFactoryTrackOutput& track, size_t before) {
        EXPECT_TRUE(track.WaitForMore(before, milliseconds(5000)));
        EXPECT_TRUE(
            tavrin::test::WaitUntil([&track] { return track.StaysStill(milliseconds(300)); }, milliseconds(5000)));
        return track.Count();
    };

    // A chunk, then a dry queue while it plays out.
    Feed(TsChunks::kSecond, "a.ts", false);
    ASSERT_TRUE(QueueDrained());
    // The returned counts are the baseline for the next chunk, so that payloads of this one cannot
    // pass for its payloads.
    size_t videoCount = playOut(video, 0);
    size_t audioCount = playOut(audio, 0);
    // The queue is dry now, yet the chunk was not flagged as the last, so no payload may carry the
    // mark.
    EXPECT_EQ(video.Marked(), 0u);
    EXPECT_EQ(audio.Marked(), 0u);

    // A seek: the chain is stopped and played again, and the next chunk runs dry as well.
    Control(ControlType::kStop);
    Control(ControlType::kPlay);
    Feed(TsChunks::kFirst, "b.ts", false);
    videoCount = playOut(video, videoCount);
    audioCount = playOut(audio, audioCount);
    EXPECT_EQ(video.Marked(), 0u);
    EXPECT_EQ(audio.Marked(), 0u);

    // The recording's last chunk ends the segment on both tracks with its final payloads (its time
    // stamps jump back, which the splicer joins on).
    Feed(TsChunks::kSecond, "c.ts", true);
    EXPECT_TRUE(tavrin::test::WaitUntil([&video, &audio] { return video.LastMarked() && audio.LastMarked(); },
                                        milliseconds(5000)))
        << video.Count() << " " << audio.Count();
    // The mark has to arrive with payloads beyond the earlier baselines, that is, with media of
    // the last chunk.
    EXPECT_GT(video.Count(), videoCount);
    EXPECT_GT(audio.Count(), audioCount);
    EXPECT_TRUE(video.StaysStill(milliseconds(200)));
    // Video may carry the mark only once. Audio may carry it on several payloads, as long as the
    // latest one has it.
    EXPECT_EQ(video.Marked(), 1u);
    EXPECT_GE(audio.Marked(), 1u);
    EXPECT_TRUE(video.LastMarked());
    EXPECT_TRUE(audio.LastMarked());
    // The last packet is published once for the whole stream, not once per track.
    EXPECT_TRUE(lastPackets_.WaitFor([](const auto& values) { return values.size() == 1; }));
    ResetBeforeRelease();
}

// The recording's last chunk could not be retrieved: the chunk before it has played out across a dry
// queue, and the failed last chunk ends the segment on both tracks with that chunk's final payloads, once.
TEST_F(ChunkMediaStreamFactoryTest, ALastChunkThatCouldNotBeRetrievedEndsTheSegmentAfterThePlayedChunks) {
    auto stream = Create({pipeline::MediaType::kVideo, pipeline::MediaType::kAudio});
    ASSERT_NE(stream, nullptr);
    const auto tracks = stream->mediaStream->GetTracks();
    ASSERT_EQ(tracks.size(), 2u);
    ChunkMediaStreamFactoryTrackOutput video(tracks[0]);
    ChunkMediaStreamFactoryTrackOutput audio(tracks[1]);
    Control(ControlType::kPlay);
    Feed(TsChunks::kFirst, "a.ts", false);
    ASSERT_TRUE(QueueDrained());
    ASSERT_TRUE(video.WaitForMore(0, milliseconds(5000)));
    // Waits for silence, not for a fixed count, so that the baseline taken next includes every
    // video payload that leaves without a further chunk.
    ASSERT_TRUE(tavrin::test::WaitUntil([&video] { return video.StaysStill(milliseconds(300)); }, milliseconds(5000)));
    const size_t played = video.Count();
    EXPECT_EQ(video.Marked(), 0u);
    EXPECT_EQ(audio.Marked(), 0u);

    // This record brings no media, only the flag that it is the last. Index 1 at 2 s is the second
    // chunk of manifest_, whose chunks last 2 s each.
    chunks_->OnNext(ChunkWithInfo{std::make_shared<FailedChunk>(std::chrono::seconds(2), 1, std::chrono::seconds(2),
                                                                manifest_, MediaStatus::Timeout),
                                  microseconds(0), true});
    EXPECT_TRUE(tavrin::test::WaitUntil([&video, &audio] { return video.LastMarked() && audio.LastMarked(); },
                                        milliseconds(5000)))
        << video.Count() << " " << audio.Count();
    EXPECT_TRUE(video.StaysStill(milliseconds(200)));
    // At most one more video payload may leave, the one that carries the mark: with 24 out before,
    // 25 is the limit. More would mean that pictures were sent again.
    EXPECT_LE(video.Count(), played + 1);
    EXPECT_EQ(video.Marked(), 1u);
    EXPECT_GE(audio.Marked(), 1u);
    EXPECT_TRUE(lastPackets_.WaitFor([](const auto& values) { return values.size() == 1; }));
    ResetBeforeRelease();
}

// The luma planes of the decoded frames leaving a video track, in order.
class ChunkMediaStreamFactoryDecodedLuma {
public:
    explicit ChunkMediaStreamFactoryDecodedLuma(const std::shared_ptr<webrtc::IMediaStreamTrack>& track) {
        const auto stream = std::dynamic_pointer_cast<webrtc::IStreamSubscriptionBase>(track->GetIStream());
        EXPECT_NE(stream, nullptr);
        if (stream) {
            registration_ = stream->RegisterRtpMessageHandler(
                [this](const std::shared_ptr<pipeline::Payload>& payload) {
                    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
                        return true;
                    }
                    std::lock_guard<std::mutex> lock(mutex_);
                    // Whatever is not NV12 with data is counted as encoded, so a payload that went
                    // past the decoder shows up in Encoded and not merely as a missing frame.
                    if (payload->GetMediaProtocol() != pipeline::MediaProtocol::kNv12 || !payload->GetMediaData()) {
                        ++encoded_;
                        return true;
                    }
                    const auto& dimensions = payload->GetPayloadInfo().GetVideoInfo().storageDimensions;
                    // NV12 starts with the full luma plane at one byte per sample, followed by
                    // interleaved chroma, so width times height bytes are all that is needed.
                    const size_t size = dimensions.width * dimensions.height;
                    std::string luma;
                    // The plane may be spread over segments or share one with the chroma. Copying
                    // stops once enough bytes are there, and the resize cuts off the rest: at
                    // 160x120 a single segment of 28800 bytes is cut to 19200. Taking the minimum
                    // keeps a short picture short, so that it fails the comparison and is not
                    // padded with zeros.
                    for (const auto& segment : payload->GetMediaData()->GetSegments()) {
                        luma.append(reinterpret_cast<const char*>(segment.data), segment.length);
                        if (luma.size() >= size) {
                            break;
                        }
                    }
                    luma.resize(std::min(luma.size(), size));
                    frames_.push_back(std::move(luma));
                    return true;
                },
                "test");
        }
    }
    ~ChunkMediaStreamFactoryDecodedLuma() {
        if (registration_) {
            // The handler writes into frames_, so it must be unregistered before the members are
            // destroyed.
            registration_->Dispose();
        }
    }
    std::vector<std::string> Frames() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_;
    }
    size_t Encoded() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return encoded_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> frames_;
    size_t encoded_ = 0;
    std::unique_ptr<disposable::IDisposable> registration_;
};

// Peak signal-to-noise ratio of two luma planes in dB. Empty planes or planes of different size
// give 0, which fails the threshold of the test below. Every sample off by 2 means a mean square
// of 4 and about 42.1 dB; off by 3 gives about 38.6 dB, which is under the 40 required there.
double ChunkMediaStreamFactoryLumaPsnr(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty()) {
        return 0;
    }
    double squares = 0;
    for (size_t index = 0; index < a.size(); ++index) {
        // A char may be signed, so without the cast to uint8_t a sample of 200 would be read as
        // -56.
        const double difference =
            static_cast<double>(static_cast<uint8_t>(a[index])) - static_cast<double>(static_cast<uint8_t>(b[index]));
        squares += difference * difference;
    }
    // Equal planes would divide by zero and get 99 instead. That stays above any unequal pair at
    // 160x120, where a single sample off by one gives about 91 dB.
    return squares == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / squares);
}

// With the pre-roll decoder in the chain every video frame of both chunks leaves decoded, in order,
// and matches ffmpeg's own decode of the chunk file picture by picture; audio still plays.
TEST_F(ChunkMediaStreamFactoryTest, VideoLeavesDecodedFrameByFrameAsFfmpegDecodesIt) {
    // Writes the decoded pictures to standard output as planar 4:2:0, one after the other with no
    // headers. The test needs an ffmpeg that can be started by name.
    const auto reference = tavrin::test::ExternalProcess::Run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-i",
                                                               tsChunks_.File(TsChunks::kSecond), "-map", "0:v", "-f",
                                                               "rawvideo", "-pix_fmt", "yuv420p", "-"});
    ASSERT_EQ(reference.exitCode, 0) << reference.errors;
    // The luma plane of each planar picture, untouched by any range conversion.
    constexpr size_t kLuma = 160 * 120;
    // Two chroma planes of a quarter of the size each add half the luma: 19200 + 9600 = 28800
    // bytes.
    constexpr size_t kPicture = kLuma * 3 / 2;
    // For 25 pictures that is 720000 bytes. With another picture size the offsets below would cut
    // planes at the wrong places.
    ASSERT_EQ(reference.output.size(), kPicture * TsChunks::kFramesPerChunk);
    std::vector<std::string> expected;
    for (size_t index = 0; index < TsChunks::kFramesPerChunk; ++index) {
        // Picture 2, for example, starts at byte 57600, and only its first 19200 bytes are kept.
        expected.push_back(reference.output.substr(index * kPicture, kLuma));
    }

    factory_ = decodingFactory_;
    auto stream = Create({pipeline::MediaType::kVideo, pipeline::MediaType::kAudio});
    ASSERT_NE(stream, nullptr);
    const auto tracks = stream->mediaStream->GetTracks();
    ASSERT_EQ(tracks.size(), 2u);
    ChunkMediaStreamFactoryDecodedLuma video(tracks[0]);
    ChunkMediaStreamFactoryTrackOutput audio(tracks[1]);
    Feed(TsChunks::kFirst, "a.ts", false);
    Feed(TsChunks::kSecond, "b.ts", true);
    // Both chunks go in before Play, so the decoded pictures of the two files leave as one run.
    ASSERT_TRUE(QueueDrained());
    Control(ControlType::kPlay);
    const size_t total = 2 * TsChunks::kFramesPerChunk;
    ASSERT_TRUE(
        tavrin::test::WaitUntil([&video, total] { return video.Frames().size() >= total; }, milliseconds(10000)))
        << video.Frames().size();
    EXPECT_TRUE(audio.WaitForMore(10));

    const auto frames = video.Frames();
    // The wait above ends at 50 frames or more, so this check rejects surplus ones.
    EXPECT_EQ(frames.size(), total);
    EXPECT_EQ(video.Encoded(), 0u);
    for (size_t index = 0; index < frames.size(); ++index) {
        SCOPED_TRACE(index);
        // Both chunks hold the same pictures, so frame n of the stream is picture n mod 25; no other
        // picture may match it better.
        const size_t picture = index % TsChunks::kFramesPerChunk;
        const double own = ChunkMediaStreamFactoryLumaPsnr(frames[index], expected[picture]);
        EXPECT_GE(own, 40.0);
        for (size_t other = 0; other < expected.size(); ++other) {
            if (other != picture) {
                // The strict comparison with the 24 other pictures finds a dropped, repeated or
                // swapped frame, which a threshold alone could let through when neighbouring
                // pictures look alike. It needs all reference pictures to differ.
                EXPECT_LT(ChunkMediaStreamFactoryLumaPsnr(frames[index], expected[other]), own) << other;
            }
        }
    }
    ResetBeforeRelease();
}

// Records without a local file chunk are dropped with a warning and never reach the importer's queue;
// the chain goes on with the next good chunk.
TEST_F(ChunkMediaStreamFactoryTest, RecordsWithoutAChunkFileAreDroppedWithAWarning) {
    // Has to exist before the records are sent, as the warnings they raise are counted through it.
    const tavrin::test::ExpectedDebugAssertions expected;
    auto stream = Create({pipeline::MediaType::kVideo, pipeline::MediaType::kAudio});
    ASSERT_NE(stream, nullptr);
    // A failed chunk that is not flagged as the last, and a record with no chunk at all that is.
    // The first differs from a failed last chunk, which is let through to end the segment.
    const std::vector<ChunkWithInfo> dropped{
        {std::make_shared<FailedChunk>(std::chrono::seconds(2), 0, microseconds(0), manifest_, MediaStatus::Failed),
         microseconds(0), false},
        {nullptr, microseconds(0), true},
    };
    for (const auto& record : dropped) {
        chunks_->OnNext(record);
    }
    const std::string text = "Only chunks of type ILocalFileChunk are currently supported";
    EXPECT_EQ(expected.CountContaining(text), 2u);
    // An empty history passes as well as published zeros; only a size above 0 would show that a
    // record was queued.
    for (const auto size : queueSize_.Values()) {
        EXPECT_EQ(size, 0u);
    }

    Feed(TsChunks::kFirst, "a.ts", true);
    // No size above 0 has been published so far, so the one this waits for comes from the good
    // chunk.
    ASSERT_TRUE(QueueDrained());
    EXPECT_TRUE(queued_.WaitFor([](const std::vector<microseconds>& values) {
        // The chunk's 25 frames at 25/s have 24 steps of 40 ms, 0.96 s, so 0.9 s is reached only
        // with nearly all of it queued.
        return !values.empty() && values.back() >= microseconds(900000);
    }));
    // Still two: the good chunk raised no warning of its own.
    EXPECT_EQ(expected.CountContaining(text), 2u);
    ResetBeforeRelease();
}

// Which tracks count towards the smallest queued media time: video is left out under background playback.
TEST_F(ChunkMediaStreamFactoryTest, QueuedMediaTimeLeavesBackgroundVideoOut) {
    struct Case {
        const char* name;
        std::vector<pipeline::MediaType> types;
        bool background;
        // Whether a queued media time is expected at all. With both tracks in the background the
        // audio track supplies it.
        bool published;
    };
    const std::vector<Case> cases{
        {"video alone", {pipeline::MediaType::kVideo}, false, true},
        {"video alone in the background", {pipeline::MediaType::kVideo}, true, false},
        {"audio alone in the background", {pipeline::MediaType::kAudio}, true, true},
        {"both in the background", {pipeline::MediaType::kVideo, pipeline::MediaType::kAudio}, true, true},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Each case has its own recorders and chunk subject. The fixture's recorders keep their
        // history, so a value from an earlier case would pass for one of this case.
        ChunkMediaStreamFactoryRecorded<microseconds> queued(*stages_.observables);
        ChunkMediaStreamFactoryRecorded<unsigned long> queueSize(*stages_.observables);
        ChunkMediaStreamFactory::ChunkMediaStreamOptions options;
        options.mediaTypes = entry.types;
        options.supportPlaybackWhileBackgrounded = entry.background;
        const auto chunks = stages_.observables->CreateSubject<ChunkWithInfo, MediaStatus>();
        auto stream = factory_->CreateMediaStream(options, chunks, queued.subject, queueSize.subject,
                                                  lastPackets_.subject, idle_.subject, controls_, stages_.logger);
        ASSERT_NE(stream, nullptr);
        // The background option changes what counts towards the queued time, not which tracks and
        // time bases exist.
        EXPECT_EQ(stream->mediaStream->GetTracks().size(), entry.types.size());
        EXPECT_EQ(stream->timeBaseObservables.size(), entry.types.size());
        const std::string path = files_.File(std::string(entry.name) + ".ts");
        chunks->OnNext(ChunkWithInfo{
            std::make_shared<ChunkMediaStreamFactoryTestChunk>(tsChunks_.File(TsChunks::kFirst), path, manifest_),
            microseconds(0), true});
        // One chunk going in and out gives at least two sizes, so a lone 0 at the start is not
        // enough.
        ASSERT_TRUE(queueSize.WaitFor(
            [](const std::vector<unsigned long>& values) { return values.size() >= 2 && values.back() == 0; }));
        // Where no value is expected the wait always runs its full time, so it is kept to 500 ms;
        // an expected value may take up to 5 s.
        const bool reachedAChunk = queued.WaitFor(
            [](const std::vector<microseconds>& values) {
                return !values.empty() && values.back() >= microseconds(900000);
            },
            milliseconds(entry.published ? 5000 : 500));
        EXPECT_EQ(reachedAChunk, entry.published);
        if (!entry.published) {
            // Not even a 0 may be published when no track counts, which a check of the threshold
            // alone would not show.
            EXPECT_TRUE(queued.Values().empty());
        }
        // All cases share controls_, but each stream is released at the end of its own round, so
        // the commands are meant for the current one.
        ResetBeforeRelease();
    }
}

// The demuxer takes audio and video only; its refusal reaches the caller.
TEST_F(ChunkMediaStreamFactoryTest, MediaTypesTheDemuxerRefusesFailTheCreation) {
    // Two refusals: a control type is not accepted even beside a valid video type, and neither is
    // an empty list.
    EXPECT_ANY_THROW(Create({pipeline::MediaType::kVideo, pipeline::MediaType::kControl}));
    EXPECT_ANY_THROW(Create({}));
}

}  // namespace
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
