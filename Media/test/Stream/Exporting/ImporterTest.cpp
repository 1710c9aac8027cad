#include "Common/Observable/Subscriber.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Protocol/Sdp/Sdp.h"
#include "StageTestServices.h"
#include "TsChunkFiles.h"
#include "Webrtc/StreamHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <sstream>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace test {
namespace {

using ::testing::HasSubstr;

constexpr size_t kImporterTestPacketSize = 188;

class ImporterTest : public ::testing::Test {
protected:
    std::shared_ptr<IImporter> CreateImporter(LastPacketInSegmentFlaggingStrategy strategy, bool autoStart) {
        IImporter::Options options;
        options.protocol = pipeline::MediaProtocol::kMp2t;
        options.lastPacketInSegmentFlaggingStrategy = strategy;
        options.autoStartOnEnqueue = autoStart;
        auto importer = factory_->Create(options);
        lastPacketSubscription_ = importer->GetLastPacketInSegmentObservable()->Subscribe(
            IImporter::PayloadObservable::SubscriberType([this](const std::shared_ptr<pipeline::Payload>& payload) {
                std::lock_guard<std::mutex> lock(mutex_);
                lastPackets_.push_back(payload);
            }));
        idleSubscription_ =
            importer->GetIsIdleObservable()->Subscribe(IImporter::IsIdleObservable::SubscriberType([this](bool idle) {
                std::lock_guard<std::mutex> lock(mutex_);
                idleValues_.push_back(idle);
            }));
        return importer;
    }

    // The ends of stream received so far.
    static size_t EndsOfStream(const ReceivedPayloads& received) {
        size_t count = 0;
        for (const auto& entry : received.Entries()) {
            const auto& payload = *entry.payload;
            count += payload.GetMediaType() == pipeline::MediaType::kControl &&
                     payload.GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
                         pipeline::control::ControlPayloadType::kEndOfStream;
        }
        return count;
    }

    std::vector<std::shared_ptr<pipeline::Payload>> LastPackets() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastPackets_;
    }
    std::vector<bool> IdleValues() {
        std::lock_guard<std::mutex> lock(mutex_);
        return idleValues_;
    }
    bool WaitForIdle() {
        return tavrin::test::WaitUntil([this] {
            const auto values = IdleValues();
            return values.size() >= 3 && values.back();
        });
    }

    TsChunkFiles chunks_;
    StageTestServices services_;
    std::shared_ptr<ImporterFactory> factory_ = services_.MakeImporterFactory();
    std::mutex mutex_;
    std::vector<std::shared_ptr<pipeline::Payload>> lastPackets_;
    std::vector<bool> idleValues_;
    std::unique_ptr<disposable::IDisposable> lastPacketSubscription_;
    std::unique_ptr<disposable::IDisposable> idleSubscription_;
};

TEST_F(ImporterTest, OptionsPrintWithTheirFieldsAndUnknownStrategies) {
    IImporter::Options options;
    options.lastPacketInSegmentFlaggingStrategy = LastPacketInSegmentFlaggingStrategy::kManual;
    options.autoStartOnEnqueue = true;
    std::ostringstream text;
    text << options;
    EXPECT_EQ(text.str(),
              "IImporter::Options[protocol=MP2T, lastPacketInSegmentFlaggingStrategy=Manual, "
              "autoStartOnEnqueue=1]");
    options.lastPacketInSegmentFlaggingStrategy = static_cast<LastPacketInSegmentFlaggingStrategy>(7);
    std::ostringstream unknown;
    unknown << options;
    EXPECT_THAT(unknown.str(), HasSubstr("[Unknown tavrin::media::LastPacketInSegmentFlaggingStrategy=7]"));
}

// The generated description parses into one video section of MPEG-TS on payload type 33, as sent,
// with the importer's origination, a 16-character CNAME of the alphabet and the label.
TEST_F(ImporterTest, PublishesAGeneratedMpegTsDescriptionAndRegistersTheOrigin) {
    const auto importer = CreateImporter(LastPacketInSegmentFlaggingStrategy::kManual, false);
    const auto origin = importer->GetOutputStream();
    std::shared_ptr<webrtc::IStreamOrigin> found;
    ASSERT_TRUE(services_.streams.streamManager->TryGetStream(origin->GetStreamId(), &found));
    EXPECT_EQ(found, origin);
    std::string text;
    ASSERT_TRUE(services_.sdpStrings->TryToString(*origin->GetSdp(), &text));
    const auto ssrc = std::to_string(webrtc::StreamHelper::GetSsrc(origin));
    for (const auto& line :
         {std::string("m=video 1 RTP/AVPF 33"), std::string("a=mid:video"), std::string("a=rtpmap:33 MP2T/90000"),
          std::string("a=sendonly"), std::string("a=x-origin"), std::string("a=x-sdp-origination:import"),
          "a=ssrc:" + ssrc + " label:importer"}) {
        EXPECT_THAT(text, HasSubstr(line + "\n")) << text;
    }
    const auto cname = webrtc::StreamHelper::GetCname(origin);
    EXPECT_EQ(cname.size(), 16u);
    EXPECT_EQ(cname.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
              std::string::npos);
    EXPECT_EQ(webrtc::StreamHelper::GetMediaType(origin), pipeline::MediaType::kVideo);
    std::ostringstream printed;
    printed << *importer;
    EXPECT_THAT(printed.str(), HasSubstr("Importer[outputStreamOrigin="));
    EXPECT_THAT(printed.str(), HasSubstr(", options=IImporter::Options[protocol=MP2T"));
}

// Manual: of two files, only the last packet of the one queued as the segment's end is reported;
// every 188-byte packet of both files leaves in order, and the reader stops on the empty queue.
TEST_F(ImporterTest, ManualFlaggingReportsOnlyTheEndOfTheSegmentAndStopsWhenTheQueueRunsDry) {
    const auto importer = CreateImporter(LastPacketInSegmentFlaggingStrategy::kManual, false);
    ReceivedPayloads received(services_.streams.streamManager, importer->GetOutputStream());
    EXPECT_EQ(importer->GetQueueSize(), 0u);
    EXPECT_EQ(IdleValues(), std::vector<bool>{true});

    importer->EnqueueFile(chunks_.File(TsChunkFiles::kFirst), false);
    importer->EnqueueFile(chunks_.File(TsChunkFiles::kSecond), true);
    EXPECT_EQ(importer->GetQueueSize(), 2u);
    std::vector<std::string> queued;
    importer->VisitQueue([&queued](auto begin, auto end) {
        for (auto entry = begin; entry != end; ++entry) {
            queued.push_back(entry->fileName + (entry->isLastPacketInSegment ? "!" : ""));
        }
    });
    EXPECT_EQ(queued, (std::vector<std::string>{chunks_.File(TsChunkFiles::kFirst),
                                                chunks_.File(TsChunkFiles::kSecond) + "!"}));
    // Without automatic start nothing is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(received.MediaCount(), 0u);

    importer->Start();
    const size_t total =
        (chunks_.SizeOf(TsChunkFiles::kFirst) + chunks_.SizeOf(TsChunkFiles::kSecond)) / kImporterTestPacketSize;
    ASSERT_TRUE(received.WaitForMedia(total));
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(IdleValues(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(importer->GetQueueSize(), 0u);

    const auto media = received.Media();
    ASSERT_EQ(media.size(), total);
    for (size_t index = 0; index < media.size(); ++index) {
        const auto& payload = media[index].payload;
        EXPECT_EQ(payload->GetMediaProtocol(), pipeline::MediaProtocol::kMp2t);
        EXPECT_EQ(payload->GetSequenceNumber(), media.front().payload->GetSequenceNumber() + index);
        EXPECT_EQ(payload->GetPayloadIdentifier().GetValue(),
                  webrtc::StreamHelper::GetSsrc(importer->GetOutputStream()));
        const bool last = index + 1 == media.size();
        EXPECT_EQ(payload->GetExtendedMarker() == pipeline::ExtendedMediaMarker::kLastPacketInSegment, last) << index;
    }
    const auto reported = LastPackets();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.front()->GetSequenceNumber(), media.back().payload->GetSequenceNumber());
    // The reader's end of stream is published after the media, under the stream's SSRC, so that the
    // next stage sees it; it may arrive after the importer reports idle.
    ASSERT_TRUE(tavrin::test::WaitUntil([&received] {
        const auto seen = received.Entries();
        return !seen.empty() && seen.back().payload->GetMediaType() == pipeline::MediaType::kControl;
    }));
    const auto entries = received.Entries();
    ASSERT_FALSE(entries.empty());
    const auto& end = *entries.back().payload;
    ASSERT_EQ(end.GetMediaType(), pipeline::MediaType::kControl);
    EXPECT_EQ(end.GetPayloadInfo().GetControlInfo().GetControlPayloadType(),
              pipeline::control::ControlPayloadType::kEndOfStream);
    EXPECT_EQ(end.GetPayloadIdentifier().GetValue(), webrtc::StreamHelper::GetSsrc(importer->GetOutputStream()));
}

// Manual: a queue that runs dry after a file not queued as the segment's end is a gap, not the end: the
// reader stops as always, but no end of stream leaves for the next stage until the flagged file is read.
TEST_F(ImporterTest, ManualFlaggingPublishesNoEndOfStreamForAGapBeforeTheSegmentsEnd) {
    const auto importer = CreateImporter(LastPacketInSegmentFlaggingStrategy::kManual, true);
    ReceivedPayloads received(services_.streams.streamManager, importer->GetOutputStream());
    const auto ends = [&received] { return EndsOfStream(received); };
    const size_t first = chunks_.SizeOf(TsChunkFiles::kFirst) / kImporterTestPacketSize;
    importer->EnqueueFile(chunks_.File(TsChunkFiles::kFirst), false);
    ASSERT_TRUE(received.WaitForMedia(first));
    ASSERT_TRUE(WaitForIdle());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ends(), 0u);
    EXPECT_TRUE(LastPackets().empty());

    const size_t second = chunks_.SizeOf(TsChunkFiles::kSecond) / kImporterTestPacketSize;
    importer->EnqueueFile(chunks_.File(TsChunkFiles::kSecond), true);
    ASSERT_TRUE(received.WaitForMedia(first + second));
    EXPECT_TRUE(tavrin::test::WaitUntil([&ends] { return ends() == 1; }));
    EXPECT_EQ(LastPackets().size(), 1u);
    EXPECT_TRUE(tavrin::test::WaitUntil([this] { return IdleValues().size() == 5 && IdleValues().back(); }));
}

// Manual: when the segment's last file never comes, the end of the segment queued in its place lets the one
// end of stream out, whether the reader is still on the file before it or the queue has already run dry.
TEST_F(ImporterTest, ManualFlaggingEndsASegmentWhoseLastFileNeverCame) {
    for (const bool afterTheGap : {false, true}) {
        SCOPED_TRACE(afterTheGap ? "after the queue ran dry" : "behind the last file");
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lastPackets_.clear();
            idleValues_.clear();
        }
        // Behind the last file, the end is queued before the reader starts, so that it finds the end queued.
        const auto importer = CreateImporter(LastPacketInSegmentFlaggingStrategy::kManual, afterTheGap);
        ReceivedPayloads received(services_.streams.streamManager, importer->GetOutputStream());
        const auto ends = [&received] { return EndsOfStream(received); };
        const size_t first = chunks_.SizeOf(TsChunkFiles::kFirst) / kImporterTestPacketSize;
        importer->EnqueueFile(chunks_.File(TsChunkFiles::kFirst), false);
        if (afterTheGap) {
            ASSERT_TRUE(received.WaitForMedia(first));
            ASSERT_TRUE(WaitForIdle());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ASSERT_EQ(ends(), 0u);
        }
        importer->EnqueueEndOfSegment();
        if (!afterTheGap) {
            importer->Start();
        }
        ASSERT_TRUE(received.WaitForMedia(first));
        ASSERT_TRUE(tavrin::test::WaitUntil([&ends] { return ends() == 1; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(ends(), 1u);
        EXPECT_EQ(importer->GetQueueSize(), 0u);
        const auto reported = LastPackets();
        ASSERT_EQ(reported.size(), 1u);
        const auto media = received.Media();
        ASSERT_EQ(media.size(), first);
        if (afterTheGap) {
            // The file had left unmarked; the end of stream carries the end.
            EXPECT_EQ(reported.front()->GetMediaType(), pipeline::MediaType::kControl);
            EXPECT_NE(media.back().payload->GetExtendedMarker(), pipeline::ExtendedMediaMarker::kLastPacketInSegment);
        } else {
            EXPECT_EQ(reported.front()->GetSequenceNumber(), media.back().payload->GetSequenceNumber());
            EXPECT_EQ(media.back().payload->GetExtendedMarker(), pipeline::ExtendedMediaMarker::kLastPacketInSegment);
        }
        EXPECT_TRUE(tavrin::test::WaitUntil([this] { return !IdleValues().empty() && IdleValues().back(); }));
    }
}

// Automatic: the last packet before the queue runs dry is reported; a file queued afterwards
// restarts the reader (automatic start), and its end-of-stream stops it again.
TEST_F(ImporterTest, AutomaticFlaggingReportsTheLastPacketBeforeTheQueueRunsDryAndRestarts) {
    const auto importer = CreateImporter(LastPacketInSegmentFlaggingStrategy::kAutomatic, true);
    ReceivedPayloads received(services_.streams.streamManager, importer->GetOutputStream());
    const size_t first = chunks_.SizeOf(TsChunkFiles::kFirst) / kImporterTestPacketSize;
    importer->EnqueueFile(chunks_.File(TsChunkFiles::kFirst), false);
    ASSERT_TRUE(received.WaitForMedia(first));
    ASSERT_TRUE(WaitForIdle());
    ASSERT_TRUE(tavrin::test::WaitUntil([this] { return LastPackets().size() == 1; }));

    const size_t second = chunks_.SizeOf(TsChunkFiles::kSecond) / kImporterTestPacketSize;
    importer->EnqueueFile(chunks_.File(TsChunkFiles::kSecond), false);
    ASSERT_TRUE(received.WaitForMedia(first + second));
    ASSERT_TRUE(tavrin::test::WaitUntil([this] {
        const auto values = IdleValues();
        return values.size() == 5 && values.back();
    }));
    EXPECT_EQ(IdleValues(), (std::vector<bool>{true, false, true, false, true}));
    const auto reported = LastPackets();
    ASSERT_EQ(reported.size(), 2u);
    const auto media = received.Media();
    EXPECT_EQ(reported[0]->GetSequenceNumber(), media[first - 1].payload->GetSequenceNumber());
    EXPECT_EQ(reported[1]->GetSequenceNumber(), media.back().payload->GetSequenceNumber());
}

// A run that ends before Start returns (nothing queued: the reader ends at once) still leaves the
// importer idle: not idle is reported before the run begins, never after its end.
TEST_F(ImporterTest, ARunEndingBeforeStartReturnsLeavesTheImporterIdle) {
    const auto importer = CreateImporter(LastPacketInSegmentFlaggingStrategy::kAutomatic, false);
    for (size_t round = 1; round <= 20; ++round) {
        importer->Start();
        ASSERT_TRUE(tavrin::test::WaitUntil([this, round] {
            const auto values = IdleValues();
            return values.size() == 1 + 2 * round && values.back();
        })) << "round "
            << round << ", idle values " << ::testing::PrintToString(IdleValues());
    }
}

}  // namespace
}  // namespace test
}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
