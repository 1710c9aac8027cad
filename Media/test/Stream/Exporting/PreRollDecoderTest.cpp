#include "Protocol/Sdp/Sdp.h"
#include "StageTestServices.h"
#include "TsChunkFiles.h"
#include "Webrtc/StreamHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace test {
namespace {

using ::testing::HasSubstr;

constexpr int kPreRollTestKeyFrameInterval = 10;

struct PreRollDecoderCase {
    const char* name;
    bool alwaysPreDecode;
    // The pre-roll window at each segment's start, when one is set.
    std::optional<std::chrono::milliseconds> preRollOffset;
    size_t decodedFrames;
    size_t encodedFrames;
};

// The video of both ffmpeg chunks (a key frame every 10 frames) imported, demuxed, depackaged,
// flagged and spliced, then pre-decoded: what leaves is NV12 frames and re-packetized H.264 in one
// numbering that rises by one per payload across every switch.
class PreRollDecoderTest : public ::testing::TestWithParam<PreRollDecoderCase> {
protected:
    std::shared_ptr<IPreRollDecoder> CreateChain(const PreRollDecoderCase& testCase) {
        IImporter::Options importerOptions;
        importerOptions.lastPacketInSegmentFlaggingStrategy = LastPacketInSegmentFlaggingStrategy::kManual;
        importer_ = services_.MakeImporterFactory()->Create(importerOptions);
        IDemuxer::Options demuxerOptions;
        demuxerOptions.outputMediaTypes = {pipeline::MediaType::kVideo};
        demuxer_ = services_.MakeDemuxerFactory()->Create(importer_->GetOutputStream()->GetStreamId(), demuxerOptions);
        IDepackager::Options depackagerOptions;
        depackagerOptions.outputProtocols = {pipeline::MediaProtocol::kH264};
        depackager_ = services_.MakeDepackagerFactory()->Create(demuxer_->GetOutputStreams().front()->GetStreamId(),
                                                                depackagerOptions);
        flagger_ = services_.MakePrePostRollFlaggerFactory()->Create(depackager_->GetOutputStream()->GetStreamId(), {});
        if (testCase.preRollOffset) {
            flagger_->GetPreRollOffsetFromSegmentStartSubject()->OnNext(*testCase.preRollOffset);
        }
        ITimeStampSplicer::Options splicerOptions;
        splicerOptions.enablePerPostRollProcessing = true;
        splicer_ =
            services_.MakeTimeStampSplicerFactory()->Create(flagger_->GetOutputStream()->GetStreamId(), splicerOptions);
        IPreRollDecoder::Options options;
        options.alwaysPreDecode = testCase.alwaysPreDecode;
        return services_.MakePreRollDecoderFactory()->Create(splicer_->GetOutputStream()->GetStreamId(), options);
    }

    TsChunkFiles chunks_{kPreRollTestKeyFrameInterval};
    StageTestServices services_;
    std::shared_ptr<IImporter> importer_;
    std::shared_ptr<IDemuxer> demuxer_;
    std::shared_ptr<IDepackager> depackager_;
    std::shared_ptr<IPrePostRollFlagger> flagger_;
    std::shared_ptr<ITimeStampSplicer> splicer_;
};

TEST_P(PreRollDecoderTest, DecodesFromAPreRollKeyFrameUntilAKeyFrameOutsideThePreRoll) {
    const auto& testCase = GetParam();
    const auto decoder = CreateChain(testCase);
    ReceivedPayloads received(services_.streams.streamManager, decoder->GetOutputStream());
    importer_->EnqueueFile(chunks_.File(TsChunkFiles::kFirst), false);
    importer_->EnqueueFile(chunks_.File(TsChunkFiles::kSecond), true);
    importer_->Start();
    ASSERT_TRUE(tavrin::test::WaitUntil([this] { return importer_->GetQueueSize() == 0; }));
    // Everything runs on the importer's thread: once it is idle, nothing more comes.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return received.MediaCount() > 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const auto media = received.Media();
    // The splicer freezes the time line of pre-roll, so frames are counted, not time stamps: one NV12
    // payload per decoded frame, one RTP payload with the marker per encoded one.
    size_t decoded = 0;
    size_t encoded = 0;
    for (size_t index = 0; index < media.size(); ++index) {
        const auto& payload = *media[index].payload;
        EXPECT_EQ(payload.GetSequenceNumber(), media.front().payload->GetSequenceNumber() + index) << index;
        if (payload.GetMediaProtocol() == pipeline::MediaProtocol::kNv12) {
            EXPECT_EQ(payload.GetMarker(), pipeline::MediaMarker::kLastPacketInFrame);
            ++decoded;
        } else {
            EXPECT_EQ(payload.GetMediaType(), pipeline::MediaType::kRtp);
            encoded += payload.GetMarker() == pipeline::MediaMarker::kLastPacketInFrame ? 1 : 0;
        }
    }
    EXPECT_EQ(decoded, testCase.decodedFrames);
    EXPECT_EQ(encoded, testCase.encodedFrames);
}

// Frames 0 to 12 of each chunk are pre-roll with a window of 500 ms; the key frames at 0 and 10 are
// inside it, the one at 20 is not: frames 0 to 19 are decoded, 20 to 24 pass encoded. The end of the
// stream drains the pictures the decoder holds back, so a run decoded to the very end gives every frame;
// a run that ends where encoded frames take over still leaves its last held picture in the decoder.
INSTANTIATE_TEST_SUITE_P(Windows, PreRollDecoderTest,
                         ::testing::Values(PreRollDecoderCase{"AlwaysPreDecode", true, std::nullopt, 50, 0},
                                           PreRollDecoderCase{"NoPreRoll", false, std::nullopt, 0, 50},
                                           PreRollDecoderCase{"PreRollWindowOfHalfASecond", false,
                                                              std::chrono::milliseconds(500), 39, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PreRollDecoderDescriptionTest, AnnouncesTheInputProtocolsAndNv12) {
    StageTestServices services;
    const auto input = services.CreateVideoInput(77);
    IPreRollDecoder::Options options;
    options.hardwareAcceleratedDecodingMode = static_cast<HardwareAcceleratedDecodingMode>(2);
    const auto decoder = services.MakePreRollDecoderFactory()->Create(input->GetStreamId(), options);
    std::string text;
    ASSERT_TRUE(services.sdpStrings->TryToString(*decoder->GetOutputStream()->GetSdp(), &text));
    EXPECT_THAT(text, HasSubstr("H264/90000"));
    EXPECT_THAT(text, HasSubstr("NV12/90000"));
    EXPECT_THAT(text, HasSubstr("a=x-sdp-origination:pre-decoding\n"));
    std::ostringstream printed;
    printed << *decoder;
    EXPECT_THAT(printed.str(), HasSubstr("PreRollDecoder[options=IPreRollDecoder::Options[inputProtocol=H264, "
                                         "alwaysPreDecode=0, resetVideoDecoderIfNecessaryWhenAppIsBackgrounding=0, "
                                         "hardwareAcceleratedDecodingMode=Off], inputStreamSubscription="));
}

}  // namespace
}  // namespace test
}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
