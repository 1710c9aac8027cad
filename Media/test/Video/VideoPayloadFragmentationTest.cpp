// Splitting encoded VPx frames into RTP payloads and joining them again, with loss, reordering,
// broken payloads and the key-frame requests they cause.
#include "Video/VideoPayloadDefragmentizer.h"
#include "Video/VideoPayloadFragmentizer.h"
#include "Video/Vp8PayloadFragmentationStrategy.h"
#include "Video/Vp9PayloadFragmentationStrategy.h"
#include "VpxPayloadBytes.h"

#include "CommonTest/SettableTimeProvider.h"
#include "MediaTest/CountedDrops.h"
#include "PipelineTest/TestPayloads.h"

#include "Common/Logging/Logger.h"
#include "Common/System/TavrinException.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>
#include <boost/none.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::MediaMarker;
using pipeline::MediaProtocol;
using pipeline::MediaType;
using test::BufferOf;
using test::BytesOf;
using Bytes = std::vector<uint8_t>;
using Payloads = std::vector<std::shared_ptr<pipeline::Payload>>;

// Fills a frame with a pattern in which lost or misplaced pieces show. The index / 251 term shifts
// the run of sevens, so it does not simply repeat every 256 bytes. With seed 3, byte 0 is 3, byte
// 1 is 10 and byte 251 is 3 + 1757 + 1 = 1761, which the cast cuts to 225.
Bytes FrameBytes(size_t size, uint8_t seed) {
    Bytes bytes(size);
    for (size_t index = 0; index < size; ++index) {
        bytes[index] = static_cast<uint8_t>(seed + index * 7 + index / 251);
    }
    return bytes;
}

// Gives each time field a different value, so that a mix-up between them shows: RTP time stamp
// 3000 yields a time stamp of 33000 and a local one of 8000 microseconds. Sequence number 999 is a
// decoy, since the fragmentizer must number its payloads itself.
std::shared_ptr<pipeline::Payload> MakeFrame(const Bytes& bytes, uint64_t rtpTimeStamp,
                                             MediaProtocol protocol = MediaProtocol::kVp8,
                                             MediaMarker marker = MediaMarker::kNone) {
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(MediaType::kVideo)
        .WithMediaProtocol(protocol)
        .WithMediaData(BufferOf(bytes))
        .WithRtpTimeStamp(rtpTimeStamp)
        .WithTimeStamp(std::chrono::microseconds(rtpTimeStamp * 11))
        .WithLocalTimeStamp(std::chrono::microseconds(5000 + rtpTimeStamp))
        .WithSegmentStartTimeStamp(std::chrono::microseconds(77))
        .WithMarker(marker)
        .WithSequenceNumber(999)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(42))
        .BuildPayload();
}

// The media type is tested first, so control info is read from control payloads only.
bool IsKeyFrameRequest(const pipeline::Payload& payload) {
    return payload.GetMediaType() == MediaType::kControl &&
           payload.GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
               pipeline::control::ControlPayloadType::kRequiresKeyFrame;
}

// Holds the factories and the two strategies. GoogleTest makes a new fixture for each test, so no
// test sees the state of another.
class VideoPayloadFragmentationTest : public ::testing::Test {
protected:
    // Sends all frames through one fragmentizer, so the sequence numbers run on from 0 across
    // them. For payloads numbered from 0, the index in the result is also the sequence number.
    Payloads Fragmentize(const std::shared_ptr<const IVideoPayloadFragmentationStrategy>& strategy,
                         const Payloads& frames) {
        VideoPayloadFragmentizer fragmentizer(payloadFactory_, bufferFactory_, strategy);
        pipeline::test::Collector collector;
        for (const auto& frame : frames) {
            fragmentizer.ApplyFilter(frame, collector.Sink());
        }
        return collector.Received();
    }

    // Returns a fresh defragmentizer: no input number seen yet, output numbering at 0 and no
    // fragments held.
    std::unique_ptr<VideoPayloadDefragmentizer> MakeDefragmentizer(
        const std::shared_ptr<const IVideoPayloadFragmentationStrategy>& strategy) {
        return std::make_unique<VideoPayloadDefragmentizer>(payloadFactory_, bufferFactory_, controlPacketFactory_,
                                                            strategy, logger_);
    }

    std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    // Members are initialized in the order they are declared, and this one reads bufferFactory_,
    // so it has to stay below it.
    std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory_ =
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory_, std::make_shared<pipeline::PayloadFactory>(),
                                                         std::make_shared<tavrin::test::SettableTimeProvider>());
    std::shared_ptr<logging::Logger> logger_ =
        std::make_shared<logging::Logger>("VideoPayloadFragmentationTest", boost::none, false);
    std::shared_ptr<const IVideoPayloadFragmentationStrategy> vp8_ =
        std::make_shared<Vp8PayloadFragmentationStrategy>();
    std::shared_ptr<const IVideoPayloadFragmentationStrategy> vp9_ =
        std::make_shared<Vp9PayloadFragmentationStrategy>();
};

TEST_F(VideoPayloadFragmentationTest, FramesAreCutIntoPayloadsOfAtMost1050BytesNumberedAcrossFrames) {
    struct Row {
        size_t frameSize;
        // Sizes as sent, including the one descriptor byte in front of the frame bytes.
        std::vector<size_t> payloadSizes;
    };
    // A payload holds at most 1049 frame bytes after its descriptor. So 3000 splits into 1049,
    // 1049 and 902, each sent with one byte more; 1050 spills a single byte into a second payload
    // of 2; 2098 fills two payloads exactly, with no empty third one. An empty frame sends
    // nothing.
    const std::vector<Row> rows = {
        {3000, {1050, 1050, 903}}, {1049, {1050}}, {1050, {1050, 2}}, {0, {}}, {1, {2}}, {2098, {1050, 1050}},
    };
    for (const auto& strategy : {vp8_, vp9_}) {
        // One fragmentizer serves all rows, so the 9 payloads of the table are numbered 0 to 8
        // without restarting at a frame.
        VideoPayloadFragmentizer fragmentizer(payloadFactory_, bufferFactory_, strategy);
        uint64_t sequenceNumber = 0;
        for (const auto& row : rows) {
            SCOPED_TRACE(row.frameSize);
            const Bytes frame = FrameBytes(row.frameSize, 3);
            // The input already carries the last-packet marker. The checks below show that it is
            // not copied to every fragment but set on the last one alone.
            const auto input = MakeFrame(frame, 9000, strategy->GetMediaProtocol(), MediaMarker::kLastPacketInFrame);
            pipeline::test::Collector collector;
            fragmentizer.ApplyFilter(input, collector.Sink());
            ASSERT_EQ(collector.Received().size(), row.payloadSizes.size());
            Bytes joined;
            for (size_t index = 0; index < row.payloadSizes.size(); ++index) {
                const auto& payload = *collector.Received()[index];
                // A frame that fits in one payload is first and last at once, so both flags are
                // set for it.
                const bool first = index == 0;
                const bool last = index + 1 == row.payloadSizes.size();
                const Bytes bytes = BytesOf(payload.GetMediaData());
                ASSERT_EQ(bytes.size(), row.payloadSizes[index]);
                // The leading byte must be the descriptor the strategy gives for this place in the
                // frame.
                EXPECT_EQ(Bytes(1, bytes[0]), BytesOf(strategy->GetPayloadDescriptor(first, last)));
                // Drops the descriptor byte and collects the rest, so that the joined pieces can
                // be compared with the frame.
                joined.insert(joined.end(), bytes.begin() + 1, bytes.end());
                EXPECT_EQ(payload.GetSequenceNumber(), sequenceNumber++);
                EXPECT_EQ(payload.GetMarker(), last ? MediaMarker::kLastPacketInFrame : MediaMarker::kNone);
                EXPECT_EQ(payload.GetRtpTimeStamp(), 9000u);
                EXPECT_EQ(payload.GetTimeStamp(), input->GetTimeStamp());
                EXPECT_EQ(payload.GetLocalTimeStamp(), input->GetLocalTimeStamp());
                EXPECT_EQ(payload.GetPayloadIdentifier(), input->GetPayloadIdentifier());
                EXPECT_EQ(payload.GetMediaProtocol(), strategy->GetMediaProtocol());
            }
            EXPECT_EQ(joined, frame);
        }
    }
}

// An encoder thread may still be sending when the process exits, while static storage is torn down: what
// the fragmentizer and its strategy read must not live there.
TEST_F(VideoPayloadFragmentationTest, FragmentizingGoesOnSafelyWhileTheProcessExits) {
    // The child starts afresh with unsymbolized sanitizer reports: the leak check at exit keeps the process
    // alive long enough for the sending thread to make a bad read, and symbolizing its report there would
    // deadlock with that check.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pointer may go stale once setenv runs, so its text is copied into restore before the
    // variable is changed.
    const char* const inherited = std::getenv("ASAN_OPTIONS");
    // Puts the variable back when the test function is left, on whatever path. wasSet keeps a
    // variable that was unset apart from one that was set but empty.
    struct RestoreOptions {
        bool wasSet;
        std::string options;
        ~RestoreOptions() {
            if (wasSet) {
                setenv("ASAN_OPTIONS", options.c_str(), 1);
            } else {
                unsetenv("ASAN_OPTIONS");
            }
        }
    } restore{inherited != nullptr, inherited == nullptr ? std::string() : inherited};
    // The option is appended, so the inherited ones stay in force. It has to be set before
    // EXPECT_EXIT, because the child is started as a new process and takes over this environment.
    setenv("ASAN_OPTIONS", (restore.options + ":symbolize=0").c_str(), 1);
    for (const auto& strategy : {vp8_, vp9_}) {
        SCOPED_TRACE(strategy->GetMediaProtocol());
        // The block runs in the child process only. The parent just checks that the child ended
        // with exit code 0; a crash of the sending thread during the exit would give another
        // result.
        EXPECT_EXIT(
            {
                const auto frame = MakeFrame(FrameBytes(2500, 0), 1, strategy->GetMediaProtocol());
                std::atomic<int> frames{0};
                std::thread([&] {
                    // The thread works on locals of the child by reference. That holds during the
                    // exit because std::exit does not unwind the stack: those locals stay alive
                    // while static objects are destroyed, which is the very state under test.
                    VideoPayloadFragmentizer fragmentizer(payloadFactory_, bufferFactory_, strategy);
                    // Each payload is read back as a receiver does.
                    const pipeline::SharedPayloadSinkHandler sink([&strategy](pipeline::SharedPayloadFlow payload) {
                        strategy->IsFirstFragmentOfKeyFrame(payload->GetMediaData());
                    });
                    // Never ends, and the thread is detached, so nothing waits for it: it is still
                    // cutting frames when the process goes away.
                    for (;;) {
                        fragmentizer.ApplyFilter(frame, sink);
                        frames.fetch_add(1);
                    }
                }).detach();
                while (frames.load() < 100) {
                    // Waits for 100 finished frames, so that the exit begins with the thread well
                    // inside its loop and not still starting up.
                    std::this_thread::yield();
                }
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// Three kinds of payload are not cut: video of another codec, audio even when labelled VP8, and
// control. So both the media type and the protocol must match the strategy.
TEST_F(VideoPayloadFragmentationTest, OtherPayloadsPassUnchangedAndTakeNoSequenceNumber) {
    VideoPayloadFragmentizer fragmentizer(payloadFactory_, bufferFactory_, vp8_);
    const Payloads others = {MakeFrame(FrameBytes(2000, 1), 1, MediaProtocol::kVp9),
                             pipeline::test::MakePayload(MediaType::kAudio, MediaProtocol::kVp8, 5),
                             pipeline::test::MakeControl(6)};
    pipeline::test::Collector collector;
    for (const auto& payload : others) {
        fragmentizer.ApplyFilter(payload, collector.Sink());
    }
    // Compares pointers, so the same objects must come out in the same order; the VP9 frame stays
    // whole although it is larger than 1050 bytes.
    EXPECT_EQ(collector.Received(), others);
    fragmentizer.ApplyFilter(MakeFrame(FrameBytes(10, 1), 2), collector.Sink());
    // The three payloads passed on before did not advance the counter, so the first VP8 frame
    // starts at 0.
    EXPECT_EQ(collector.Received().back()->GetSequenceNumber(), 0u);
    EXPECT_EQ(pipeline::test::Printed(fragmentizer), "VideoPayloadFragmentizer[VP8]");
}

// A descriptor that leaves no room for frame bytes.
class OversizedDescriptorStrategy final : public IVideoPayloadFragmentationStrategy {
public:
    pipeline::MediaProtocol GetMediaProtocol() const override { return MediaProtocol::kVp8; }
    // Only the last payload of a frame gets the one-byte descriptor; any other gets one of 1050
    // bytes, which fills a payload completely.
    const std::shared_ptr<const memory::IBuffer>& GetPayloadDescriptor(bool, bool last) const override {
        return last ? small_ : large_;
    }
    // This and the other reading methods report failure or false: the test only cuts frames and
    // never joins them.
    bool TryGetPayloadDescriptorSize(const std::shared_ptr<const memory::IBuffer>&, size_t*) const override {
        return false;
    }
    bool TryRemovePayloadDescriptor(const std::shared_ptr<const memory::IBuffer>&,
                                    std::shared_ptr<const memory::IBuffer>*) const override {
        return false;
    }
    bool TryParseAndRemovePayloadDescriptor(const std::shared_ptr<const memory::IBuffer>&,
                                            std::shared_ptr<const memory::IBuffer>*,
                                            std::shared_ptr<IVpxPayloadDescriptor>*) const override {
        return false;
    }
    bool TryExtractPayloadDescriptorFirstLastFlags(const std::shared_ptr<const memory::IBuffer>&, MediaMarker, bool*,
                                                   bool*) const override {
        return false;
    }
    bool IsFirstFragmentOfKeyFrame(const std::shared_ptr<const memory::IBuffer>&) const override { return false; }

private:
    // The descriptors are members because GetPayloadDescriptor returns a reference, which must
    // stay valid after the call.
    std::shared_ptr<const memory::IBuffer> small_ = BufferOf(Bytes(1));
    std::shared_ptr<const memory::IBuffer> large_ = BufferOf(Bytes(1050));
};

TEST_F(VideoPayloadFragmentationTest, ADescriptorThatFillsThePayloadFails) {
    VideoPayloadFragmentizer fragmentizer(payloadFactory_, bufferFactory_,
                                          std::make_shared<OversizedDescriptorStrategy>());
    pipeline::test::Collector collector;
    try {
        // 1050 frame bytes are one more than fit behind a one-byte descriptor, so the first
        // payload is not the last and gets the oversized descriptor.
        fragmentizer.ApplyFilter(MakeFrame(FrameBytes(1050, 1), 1), collector.Sink());
        // Reached only if the call does not throw; without it a missing exception would go
        // unnoticed.
        FAIL() << "no failure";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("Payload header size [1050] reached maximum packet size [1050]"),
                  std::string::npos);
    }
    // The failure comes before anything is sent, so the sink does not get part of a frame.
    EXPECT_TRUE(collector.Received().empty());
}

// Four frames fragmentized (3, 1, 3 and 1 payloads), then changed on the way and joined again.
TEST_F(VideoPayloadFragmentationTest, DefragmentizerRebuildsFramesAndAsksForAKeyFrameAfterEveryLoss) {
    enum class Change { kNone, kDrop, kSwapWithNext, kEmpty, kOtherRtpTimeStamp };
    struct Row {
        std::string name;
        Change change;
        size_t index;  // of the payload changed
        std::vector<size_t> framesOut;
        // Key-frame requests use up output numbers as well, which explains the gaps: with payload
        // 1 lost, the request takes 0 and frames 1 to 3 leave as 1 to 3.
        std::vector<uint64_t> sequenceNumbersOut;
        size_t keyFrameRequests;
        size_t sequenceBreaks;    // lost or reordered payloads seen
        // Counts only fragments that arrive after their frame is already broken. Those collected
        // before the break are discarded with it but not counted: losing payload 2 discards 0 and
        // 1 and still gives 0 here.
        size_t droppedFragments;  // payloads dropped because their frame cannot be assembled
        size_t refusals;          // other refusals, by the strategy and by the defragmentizer
    };
    // Swapping 4 and 5 sends 3, 5, 4, 6, 7. Each of 5, 4 and 6 breaks the sequence and asks for a
    // key frame. 5 is dropped because its frame has no start, 4 starts the frame anew, and 6 is
    // dropped because 5 does not precede it. The three requests take numbers 2 to 4, so the last
    // frame leaves as 5. Swapping 2 and 3 also breaks three times, but the single-payload frame in
    // 3 is complete in itself and still comes out.
    const std::vector<Row> rows = {
        {"intact", Change::kNone, 0, {0, 1, 2, 3}, {0, 1, 2, 3}, 0, 0, 0, 0},
        {"middle fragment lost", Change::kDrop, 1, {1, 2, 3}, {1, 2, 3}, 1, 1, 1, 0},
        {"frame end lost", Change::kDrop, 2, {1, 2, 3}, {1, 2, 3}, 1, 1, 0, 0},
        {"single-payload frame lost", Change::kDrop, 3, {0, 2, 3}, {0, 2, 3}, 1, 1, 0, 0},
        {"first fragment lost", Change::kDrop, 4, {0, 1, 3}, {0, 1, 3}, 1, 1, 2, 0},
        {"reordered inside a frame", Change::kSwapWithNext, 4, {0, 1, 3}, {0, 1, 5}, 3, 3, 2, 0},
        {"reordered across frames", Change::kSwapWithNext, 2, {1, 2, 3}, {1, 4, 5}, 3, 3, 1, 0},
        {"unreadable middle fragment", Change::kEmpty, 1, {1, 2, 3}, {1, 2, 3}, 1, 0, 1, 2},
        {"time stamp changes inside a frame", Change::kOtherRtpTimeStamp, 5, {0, 1, 3}, {0, 1, 3}, 1, 0, 1, 1},
    };
    // The frames differ in size and seed, so the bytes of a rebuilt frame tell which one it is.
    const std::vector<Bytes> frames = {FrameBytes(3000, 1), FrameBytes(500, 2), FrameBytes(2100, 3),
                                       FrameBytes(1049, 4)};
    Payloads inputs;
    for (size_t index = 0; index < frames.size(); ++index) {
        inputs.push_back(MakeFrame(frames[index], 3000 * (index + 1)));
    }
    const Payloads fragments = Fragmentize(vp8_, inputs);
    // The row indexes rely on this split of 3, 1, 3 and 1 payloads.
    ASSERT_EQ(fragments.size(), 8u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Copies the pointers only. A row then removes, swaps or replaces entries in its own list,
        // so the next row starts from the unchanged fragments.
        Payloads sent = fragments;
        switch (row.change) {
            case Change::kNone:
                break;
            case Change::kDrop:
                sent.erase(sent.begin() + static_cast<long>(row.index));
                break;
            case Change::kSwapWithNext:
                std::swap(sent[row.index], sent[row.index + 1]);
                break;
            case Change::kEmpty:
            case Change::kOtherRtpTimeStamp: {
                // Starts from the existing payload and changes one field. The sequence number
                // stays, which is why these two rows expect no sequence break.
                pipeline::PayloadBuilder builder(sent[row.index]);
                if (row.change == Change::kEmpty) {
                    // Without even a descriptor byte the payload cannot be read, which ends its
                    // frame although the numbering is intact.
                    builder.WithMediaData(BufferOf({}));
                } else {
                    // Payload 5 belongs to the third frame with RTP time stamp 9000, so the value
                    // 1 contradicts the fragment before it.
                    builder.WithRtpTimeStamp(1);
                }
                sent[row.index] = builder.BuildPayload();
                break;
            }
        }
        // Has to exist before the first payload goes in, and is made for each row so that the
        // counts start at zero.
        const tavrin::test::CountedDrops expected;
        auto defragmentizer = MakeDefragmentizer(vp8_);
        pipeline::test::Collector collector;
        for (const auto& payload : sent) {
            defragmentizer->ApplyFilter(payload, collector.Sink());
        }
        std::vector<size_t> framesOut;
        std::vector<uint64_t> sequenceNumbersOut;
        size_t keyFrameRequests = 0;
        for (const auto& payload : collector.Received()) {
            if (IsKeyFrameRequest(*payload)) {
                ++keyFrameRequests;
                // The request carries the identifier of the stream that suffered the loss, 42 from
                // MakeFrame.
                EXPECT_EQ(payload->GetPayloadIdentifier(), pipeline::PayloadIdentifier(42));
                continue;
            }
            const Bytes bytes = BytesOf(payload->GetMediaData());
            // Finds the frame by its bytes, so a frame joined from the wrong pieces matches none.
            // The fatal check that follows keeps the index in range.
            const auto frame = std::find(frames.begin(), frames.end(), bytes);
            ASSERT_NE(frame, frames.end()) << "a frame that was not sent";
            const size_t index = static_cast<size_t>(frame - frames.begin());
            framesOut.push_back(index);
            sequenceNumbersOut.push_back(payload->GetSequenceNumber());
            EXPECT_EQ(payload->GetRtpTimeStamp(), inputs[index]->GetRtpTimeStamp());
            EXPECT_EQ(payload->GetTimeStamp(), inputs[index]->GetTimeStamp());
            EXPECT_EQ(payload->GetLocalTimeStamp(), inputs[index]->GetLocalTimeStamp());
            // The last fragment carried the last-packet marker; a joined frame is no longer a
            // packet, so the marker must be gone.
            EXPECT_EQ(payload->GetMarker(), MediaMarker::kNone);
        }
        EXPECT_EQ(framesOut, row.framesOut);
        EXPECT_EQ(sequenceNumbersOut, row.sequenceNumbersOut);
        EXPECT_EQ(keyFrameRequests, row.keyFrameRequests);
        const uint64_t breaks = expected.Of("vpx-sequence-break");
        const uint64_t dropped = expected.Of("vpx-fragment-dropped");
        EXPECT_EQ(breaks, row.sequenceBreaks);
        EXPECT_EQ(dropped, row.droppedFragments);
        // What remains after the two named kinds are the refusals. The unreadable fragment causes
        // two, the changed time stamp one.
        EXPECT_EQ(expected.Count() - breaks - dropped, row.refusals);
    }
}

TEST_F(VideoPayloadFragmentationTest, FrameTakesTheSmallestLocalTimeStampAndTheLastFragmentsFields) {
    auto defragmentizer = MakeDefragmentizer(vp9_);
    const Payloads fragments = Fragmentize(vp9_, {MakeFrame(FrameBytes(2500, 9), 4500, MediaProtocol::kVp9)});
    ASSERT_EQ(fragments.size(), 3u);
    // The smallest value sits in the middle, so neither the first nor the last fragment's time
    // would pass by chance.
    const std::vector<int64_t> localTimes = {300, 100, 200};
    pipeline::test::Collector collector;
    for (size_t index = 0; index < fragments.size(); ++index) {
        pipeline::PayloadBuilder builder(fragments[index]);
        // The segment start times run in reverse, 200, 100, 300, and again have their minimum in
        // the middle. The durations are 0, 1 and 2, so a result of 2 shows that the last
        // fragment's value is taken.
        builder.WithLocalTimeStamp(std::chrono::microseconds(localTimes[index]))
            .WithSegmentStartTimeStamp(std::chrono::microseconds(localTimes[2 - index]))
            .WithDuration(std::chrono::microseconds(static_cast<int64_t>(index)));
        defragmentizer->ApplyFilter(builder.BuildPayload(), collector.Sink());
    }
    ASSERT_EQ(collector.Received().size(), 1u);
    const auto& frame = *collector.Received()[0];
    EXPECT_EQ(BytesOf(frame.GetMediaData()), FrameBytes(2500, 9));
    EXPECT_EQ(frame.GetLocalTimeStamp(), std::chrono::microseconds(100));
    EXPECT_EQ(frame.GetSegmentStartTimeStamp(), std::chrono::microseconds(100));
    EXPECT_EQ(frame.GetDuration(), std::chrono::microseconds(2));
    EXPECT_EQ(frame.GetSequenceNumber(), 0u);
    EXPECT_EQ(frame.GetMarker(), MediaMarker::kNone);
    // After one whole frame, the input number is the last one seen, 2, while the output number is
    // the next to be given, 1. No fragments are left over.
    EXPECT_EQ(pipeline::test::Printed(*defragmentizer),
              "VideoPayloadDefragmentizer[VP9, inputSeqNum=2, outputSeqNum=1, errInCurrFrame=0, "
              "currFrameFragments=0]");
}

TEST_F(VideoPayloadFragmentationTest, OtherPayloadsPassThroughButTakePartInTheSequenceTest) {
    auto defragmentizer = MakeDefragmentizer(vp8_);
    // A new defragmentizer counts as being in a broken frame, so it drops fragments until one
    // starts a frame. With no input number yet, the first payload cannot be a sequence break.
    EXPECT_EQ(pipeline::test::Printed(*defragmentizer),
              "VideoPayloadDefragmentizer[VP8, inputSeqNum=N/A, outputSeqNum=0, errInCurrFrame=1, "
              "currFrameFragments=0]");
    pipeline::test::Collector collector;
    // Before any frame start: dropped, nothing requested.
    Payloads fragments = Fragmentize(vp8_, {MakeFrame(FrameBytes(1500, 1), 10)});
    // Payload 1 is the second half of a frame whose start was not seen. It is dropped, but its
    // number is remembered, so the audio numbered 2 below fits on.
    defragmentizer->ApplyFilter(fragments[1], collector.Sink());
    EXPECT_TRUE(collector.Received().empty());
    // An audio payload that continues the numbering passes; one that does not also asks for a key frame.
    const auto audio = pipeline::test::MakePayload(MediaType::kAudio, MediaProtocol::kOpus, 2);
    defragmentizer->ApplyFilter(audio, collector.Sink());
    ASSERT_EQ(collector.Received().size(), 1u);
    EXPECT_EQ(collector.Received()[0], audio);
    const auto lateAudio = pipeline::test::MakePayload(MediaType::kAudio, MediaProtocol::kOpus, 9);
    // 9 does not follow 2, so payloads are missing in between, and they may have been video. The
    // audio itself is kept.
    defragmentizer->ApplyFilter(lateAudio, collector.Sink());
    ASSERT_EQ(collector.Received().size(), 3u);
    // The request goes out before the payload that revealed the gap.
    EXPECT_TRUE(IsKeyFrameRequest(*collector.Received()[1]));
    EXPECT_EQ(collector.Received()[2], lateAudio);
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
