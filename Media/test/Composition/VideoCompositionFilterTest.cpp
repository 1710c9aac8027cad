/*
 * Feeds a composition filter small frames from several sources on a hand-moved clock and checks
 * what leaves it. The filter remembers a frame per source, but only a frame from the driving
 * source yields output: with several unmuted sources the strategy supplies the picture, with one
 * its own frame is restamped. Results are read from two records, the payloads caught by the sink
 * and the source order noted by the recording strategy. Arrival order, frame durations and elapsed
 * time decide who drives, so the sequence of calls matters as much as the payloads.
 */
#include "CompositionFrames.h"

#include "CommonTest/SettableTimeProvider.h"
#include "Media/Video/IFrameCompositionStrategy.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/PayloadFactory.h"
#include "PipelineTest/TestPayloads.h"
#include "Video/VideoCompositionFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace tavrin {
namespace media {
namespace video {
namespace {

using test::MakeFrame;
using test::MakePattern;

// No source here uses this identifier, so a restamped output cannot be mistaken for an input that
// was passed through.
constexpr uint64_t kComposedSsrc = 999;

// Records what it is asked to compose and answers with a frame naming the sources, in order.
class RecordingStrategy : public IFrameCompositionStrategy {
public:
    // Answers with the first input itself, so the data of an output tells which source led the
    // order. The list must not be empty, because front() on an empty vector is undefined.
    std::shared_ptr<pipeline::Payload> GetFrameComposition(
        const std::vector<std::shared_ptr<pipeline::Payload>>& frames) override {
        std::string order;
        for (const auto& frame : frames) {
            order += (order.empty() ? "" : ",") + std::to_string(frame->GetPayloadIdentifier().GetValue());
        }
        calls.push_back(order);
        return frames.front();
    }
    void Print(std::ostream* stream) const override { *stream << "RecordingStrategy[]"; }

    std::vector<std::string> calls;
};

class VideoCompositionFilterTest : public testing::Test {
protected:
    VideoCompositionFilterTest() {
        // The sink appends without a lock and so fits single-threaded use; the concurrent test
        // brings a sink of its own.
        sink_ = pipeline::SharedPayloadSinkHandler(
            [this](pipeline::SharedPayloadFlow payload) { received_.push_back(payload); });
    }

    // The source number also seeds the pattern, which lets a test recognise a source by its
    // pixels. Sources left at the default duration tie, so neither takes over by being faster.
    std::shared_ptr<pipeline::Payload> Frame(uint64_t ssrc, int64_t duration = 33333, int64_t timeStamp = 0) {
        return MakeFrame(bufferFactory_, MakePattern(16, 16, static_cast<uint32_t>(ssrc)), ssrc, duration, timeStamp);
    }
    std::shared_ptr<pipeline::Payload> Control(uint64_t ssrc, const pipeline::control::ControlPayloadInfo& info) {
        return controlPacketFactory_->CreatePacket(info, pipeline::PayloadIdentifier(ssrc));
    }
    void Apply(const std::shared_ptr<pipeline::Payload>& payload) { filter_->ApplyFilter(payload, sink_); }

    // "v<source ssrc>" for composed frames (by their data's origin), "c<type>/<ssrc>" for control.
    std::vector<std::string> Labels() const {
        std::vector<std::string> labels;
        for (const auto& payload : received_) {
            std::ostringstream label;
            // Control is labelled by numeric type and identifier, other media by media type and
            // sequence number: "c70/2" is control type 70 for source 2, and "video#1" is the
            // second numbered video output.
            if (payload->GetMediaType() == pipeline::MediaType::kControl) {
                label << "c" << static_cast<int>(payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType())
                      << "/" << payload->GetPayloadIdentifier();
            } else {
                label << payload->GetMediaType() << "#" << payload->GetSequenceNumber();
            }
            labels.push_back(label.str());
        }
        return labels;
    }

    // Members are initialised in declaration order, so the buffers, clock, packet factory and
    // strategy must stay above the filter that is built from them.
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<::tavrin::test::SettableTimeProvider> time_ =
        std::make_shared<::tavrin::test::SettableTimeProvider>();
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_ =
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory_, std::make_shared<pipeline::PayloadFactory>(),
                                                         time_);
    const std::shared_ptr<RecordingStrategy> strategy_ = std::make_shared<RecordingStrategy>();
    const std::shared_ptr<VideoCompositionFilter> filter_ = std::make_shared<VideoCompositionFilter>(
        time_, controlPacketFactory_, strategy_, pipeline::PayloadIdentifier(kComposedSsrc));
    pipeline::SharedPayloadSinkHandler sink_;
    std::vector<std::shared_ptr<pipeline::Payload>> received_;
};

// A lone source keeps its time stamps (1000, 34333, 67666) and its media data; only the identifier
// and sequence number are replaced. The empty call list shows that the strategy was not consulted.
TEST_F(VideoCompositionFilterTest, SingleSourceIsRestampedWithoutComposing) {
    std::vector<std::shared_ptr<pipeline::Payload>> inputs;
    for (int64_t i = 0; i < 3; ++i) {
        inputs.push_back(Frame(5, 33333, 1000 + i * 33333));
        Apply(inputs.back());
        time_->Advance(std::chrono::microseconds(33333));
    }
    ASSERT_EQ(received_.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(received_[i]->GetPayloadIdentifier().GetValue(), kComposedSsrc);
        EXPECT_EQ(received_[i]->GetSequenceNumber(), i);
        EXPECT_EQ(received_[i]->GetTimeStamp(), inputs[i]->GetTimeStamp());
        EXPECT_EQ(received_[i]->GetMediaData(), inputs[i]->GetMediaData());
    }
    EXPECT_TRUE(strategy_->calls.empty());
}

TEST_F(VideoCompositionFilterTest, FasterSourceTakesOverAtOnceAndAnnouncesIt) {
    Apply(Frame(1, 66666));  // slow source drives first
    time_->Advance(std::chrono::microseconds(10000));
    Apply(Frame(2, 33333));  // shorter frames: takes over
    time_->Advance(std::chrono::microseconds(10000));
    Apply(Frame(1, 66666));  // no longer drives
    time_->Advance(std::chrono::microseconds(10000));
    Apply(Frame(2, 33333));
    // The first frame is alone and leaves as video#0. Since 33333 is less than 66666, source 2
    // takes over, and the control payload naming it precedes the first frame it drives. The next
    // frame of source 1 yields no output, so the numbering goes straight on to video#2.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"video#0", "c70/2", "video#1", "video#2"}));
    // The recording strategy returns source 1's frame, which lasts 66666, so the 33333 checked
    // below can only have come from the triggering frame of source 2.
    EXPECT_EQ(strategy_->calls, (std::vector<std::string>{"1,2", "1,2"}));
    // The composed frame takes the time stamps of the frame that triggered it.
    EXPECT_EQ(received_[2]->GetDuration().count(), 33333);
}

TEST_F(VideoCompositionFilterTest, SilentDrivingSourceIsReplacedOnlyAfterHalfASecond) {
    // Both sources have equal durations, so silence is the only ground for a change of driver. The
    // comparison is strict: at exactly the timeout source 1 still drives, and one microsecond
    // later source 2 replaces it.
    Apply(Frame(1));
    time_->Advance(std::chrono::microseconds(VideoCompositionFilter::kDrivingSourceTimeoutMicroseconds));
    Apply(Frame(2));  // exactly half a second: not yet
    EXPECT_EQ(Labels(), (std::vector<std::string>{"video#0"}));
    time_->Advance(std::chrono::microseconds(1));
    Apply(Frame(2));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"video#0", "c70/2", "video#1"}));
    time_->Advance(std::chrono::microseconds(100000));
    Apply(Frame(1));  // the old driver is now the other source
    EXPECT_EQ(received_.size(), 3u);
}

TEST_F(VideoCompositionFilterTest, MutedSourcesAreLeftOutOfTheComposition) {
    const pipeline::control::ControlPayloadInfo muted(pipeline::control::ControlPayloadType::kIsMuted, true);
    const pipeline::control::ControlPayloadInfo unmuted(pipeline::control::ControlPayloadType::kIsMuted, false);
    const auto frame1 = Frame(1);
    const auto frame2 = Frame(2);
    const auto frame3 = Frame(3);
    // Source 1 came first, no source is faster and the clock stands still, so it keeps driving.
    // Each later frame1 is therefore a trigger that yields one output.
    Apply(frame1);
    Apply(frame2);
    Apply(frame3);
    strategy_->calls.clear();
    received_.clear();

    Apply(Control(2, muted));
    Apply(frame1);
    EXPECT_EQ(strategy_->calls, (std::vector<std::string>{"1,3"}));

    Apply(Control(3, muted));
    Apply(frame1);  // one unmuted source: passed on as it is
    EXPECT_EQ(strategy_->calls.size(), 1u);
    EXPECT_EQ(received_.back()->GetMediaData(), frame1->GetMediaData());

    Apply(Control(1, muted));
    Apply(frame1);  // all muted: the first in composition order
    EXPECT_EQ(received_.back()->GetMediaData(), frame1->GetMediaData());
    EXPECT_EQ(received_.back()->GetPayloadIdentifier().GetValue(), kComposedSsrc);

    // Muting removes a source from the picture but not from driving: source 1 is still muted, yet
    // its frame triggers an output, which now carries the data of source 2.
    Apply(Control(2, unmuted));
    Apply(frame1);
    EXPECT_EQ(received_.back()->GetMediaData(), frame2->GetMediaData());
    // Control payloads are passed on.
    EXPECT_EQ(std::count_if(received_.begin(), received_.end(),
                            [](const auto& p) { return p->GetMediaType() == pipeline::MediaType::kControl; }),
              4);
}

TEST_F(VideoCompositionFilterTest, OrderingIndexesComeFirstThenIdentifiers) {
    filter_->SetOrderingIndex(pipeline::PayloadIdentifier(20), 0);
    filter_->SetOrderingIndex(pipeline::PayloadIdentifier(10), 1);
    // Source 40 drives, so its second frame triggers the composition once all four are known.
    // Indexes 0 and 1 put 20 before 10; the sources without an index follow by identifier, 30 then
    // 40, whatever their arrival order.
    for (uint64_t ssrc : {40, 10, 30, 20, 40}) {
        Apply(Frame(ssrc));
    }
    EXPECT_EQ(strategy_->calls.back(), "20,10,30,40");
    const auto frames = filter_->GetFrames(false);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames.front()->GetPayloadIdentifier().GetValue(), 20u);
}

TEST_F(VideoCompositionFilterTest, EndOfStreamForgetsTheSourceAndIsPassedOn) {
    filter_->SetOrderingIndex(pipeline::PayloadIdentifier(2), 0);
    Apply(Frame(1));
    Apply(Frame(2));
    Apply(Control(2, pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kEndOfStream)));
    // Source 77 never sent a frame. Its end of stream is forwarded all the same and leaves the
    // stored sources untouched.
    Apply(Control(77, pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kEndOfStream)));
    EXPECT_EQ(filter_->GetFrames(false).size(), 1u);
    Apply(Frame(2));  // a fresh entry: the ordering index went with the old one
    // Source 1 drives, so this frame triggers the composition. Had index 0 survived the end of
    // stream, the order would have been "2,1".
    Apply(Frame(1));
    EXPECT_EQ(strategy_->calls.back(), "1,2");
    EXPECT_EQ(received_[1]->GetMediaType(), pipeline::MediaType::kControl);
    EXPECT_EQ(received_[2]->GetMediaType(), pipeline::MediaType::kControl);
}

TEST_F(VideoCompositionFilterTest, OtherMediaPassesUntouchedAndStrategiesCanBeReplaced) {
    const auto audio = pipeline::test::MakePayload(pipeline::MediaType::kAudio, pipeline::MediaProtocol::kOpus, 4, 1);
    Apply(audio);
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0], audio);
    EXPECT_TRUE(filter_->GetFrames(false).empty());

    const auto replacement = std::make_shared<RecordingStrategy>();
    filter_->SetFrameCompositionStrategy(replacement);
    Apply(Frame(1));
    // A duration of 1000 is shorter than source 1's 33333, so this frame takes over at once and
    // composes without any clock movement.
    Apply(Frame(2, 1000));
    EXPECT_TRUE(strategy_->calls.empty());
    EXPECT_EQ(replacement->calls.size(), 1u);

    std::ostringstream printed;
    printed << *filter_;
    EXPECT_NE(printed.str().find("VideoCompositionFilter[frameCompositionStrategy="), std::string::npos);
    EXPECT_NE(printed.str().find(", backgroundSsrc=999, videoSources["), std::string::npos);
    EXPECT_NE(printed.str().find("[ssrc=1]"), std::string::npos);
    EXPECT_NE(printed.str().find("[ssrc=2]"), std::string::npos);
}

TEST_F(VideoCompositionFilterTest, ConcurrentInputsAndEndsNeverThrowAndNumberEveryOutput) {
    // Each thread drives its own source and ends it now and then, so outputs fall due while the
    // triggering entry is gone; the filter must skip those, not throw out of the pipeline thread.
    std::vector<std::thread> threads;
    std::mutex receivedMutex;
    std::vector<uint64_t> sequenceNumbers;
    // The filter may call this sink from several threads at once, hence the lock around the shared
    // vector.
    const pipeline::SharedPayloadSinkHandler sink([&](pipeline::SharedPayloadFlow payload) {
        if (payload->GetMediaType() == pipeline::MediaType::kVideo) {
            std::lock_guard<std::mutex> lock(receivedMutex);
            sequenceNumbers.push_back(payload->GetSequenceNumber());
        }
    });
    for (uint64_t ssrc = 1; ssrc <= 4; ++ssrc) {
        threads.emplace_back([&, ssrc]() {
            const auto frame = Frame(ssrc, 1000);
            const auto end = Control(
                ssrc, pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kEndOfStream));
            // Each thread sends an end of stream on every seventh pass, 42 times in 300, so
            // sources vanish and return while other threads compose. Exceptions must be caught
            // inside the thread, since one that escaped would terminate the process.
            for (int i = 0; i < 300; ++i) {
                EXPECT_NO_THROW(filter_->ApplyFilter(i % 7 == 6 ? end : frame, sink));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::sort(sequenceNumbers.begin(), sequenceNumbers.end());
    // Threads may record their numbers out of order, so they are sorted first. Matching each
    // number to its index then proves that none was skipped or given out twice.
    for (size_t i = 0; i < sequenceNumbers.size(); ++i) {
        ASSERT_EQ(sequenceNumbers[i], i);
    }
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
