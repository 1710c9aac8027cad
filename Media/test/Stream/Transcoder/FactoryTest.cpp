// The common entry sends video options to the video transcoder and audio options to the audio one,
// and lets their failures through unchanged.
#include "Media/Stream/Transcoder/Factory.h"

#include "Media/ProcessedStreamException.h"
#include "TranscoderTestMedia.h"
#include "Webrtc/StreamHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {
namespace {

using pipeline::MediaProtocol;

class FactoryTest : public test::TranscoderTest {};

TEST_F(FactoryTest, EachKindOfOptionsReachesItsOwnTranscoder) {
    const auto video =
        Input("m=video 9 UDP/TLS/RTP/SAVPF 105\nc=IN IP4 0.0.0.0\na=rtpmap:105 I420/90000\na=ssrc:21 cname:factory\n");
    VideoOptions vp8;
    vp8.outputMediaProtocol = MediaProtocol::kVp8;
    const auto encoded = services_.transcoders->ConvertStream(video, vp8);
    EXPECT_EQ(webrtc::StreamHelper::GetMediaProtocols(encoded), std::vector<MediaProtocol>{MediaProtocol::kVp8});
    encoded->Close();

    const auto audio = Input(webrtc::test::StreamTestServices::AudioSection(22));
    AudioOptions pcm;
    pcm.outputMediaProtocol = MediaProtocol::kPcm;
    const auto decoded = services_.transcoders->ConvertStream(audio, pcm);
    EXPECT_EQ(webrtc::StreamHelper::GetMediaProtocols(decoded), std::vector<MediaProtocol>{MediaProtocol::kPcm});
    decoded->Close();

    // Audio options on a video stream are the audio transcoder's to refuse, and the reverse.
    struct Row {
        Options options;
        std::string transcoder;
    };
    VideoOptions wrong;
    wrong.outputMediaProtocol = MediaProtocol::kOpus;
    for (const auto& row :
         {Row{wrong, "VideoFactory::VerifyInputs"}, Row{AudioOptions(), "AudioFactory::VerifyInputs"}}) {
        SCOPED_TRACE(row.transcoder);
        try {
            services_.transcoders->ConvertStream(audio, row.options);
            ADD_FAILURE() << "no exception";
        } catch (const ProcessedStreamException& error) {
            EXPECT_NE(std::string(error.what()).find(row.transcoder), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
