/*
 * Builds a playing stream from the text of a media URI. For audio and then for video it draws an
 * SSRC, opens a reader under that number, looks up the payload type for the protocol the reader
 * reports, and has the stream manager create an origin from a short generated SDP. Origins and
 * payload providers are then paired in a UriStream, which is started before it is returned. A
 * protocol without a known payload type, or SDP text that does not parse, ends in an exception.
 */
#include "Media/Stream/UriStreamFactory.h"

#include "Media/Audio/UriAudioPayloadProvider.h"
#include "Media/MediaUri.h"
#include "Media/Stream/ProcessedStreamSdpMediaBuilder.h"
#include "Media/Stream/UriStream.h"
#include "Media/UriMediaSourceCommandLineOptions.h"
#include "Media/UriMediaSourceReaderFactory.h"
#include "Media/Video/UriVideoPayloadProvider.h"

#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Common/System/Checks.h"
#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/FramesPerSecond.h"
#include "Pipeline/PayloadIdentifier.h"
#include "Pipeline/Video/Dimensions.h"
#include "Protocol/Sdp/SdpDefaults.h"
#include "Protocol/Sdp/SdpStringReaderWriter.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "Protocol/Sdp/XSdpOriginationValueType.h"
#include "Webrtc/IStreamManager.h"

#include <sstream>

namespace tavrin {
namespace media {
namespace stream {

namespace {

constexpr uint64_t kAudioSampleRate = 8000;
constexpr pipeline::video::Dimensions kVideoDimensions{640, 360};

}  // namespace

// Out-of-class definitions of the constants; before C++17 a static constexpr member that is bound
// to a reference needs one to link.
constexpr uint8_t UriStreamFactory::kDefaultAudioChannels;
constexpr uint64_t UriStreamFactory::kDefaultAudioFramesPerSecond;
constexpr uint64_t UriStreamFactory::kDefaultVideoFrameRate;

std::shared_ptr<UriStream> UriStreamFactory::CreateUriStream(const std::string& uri) const {
    // Text that is no media URI leaves the URI unset, which the reader factory refuses.
    auto options = std::make_shared<UriMediaSourceCommandLineOptions::Options>();
    MediaUri::TryCreateMediaUri(uri, &options->uri);

    // Drawn before the reader is opened, because the same number must tag the reader's payloads
    // and stand in the SDP of the origin that publishes them.
    const protocol::sdp::SdpMediaSsrc audioSsrc = ssrcGenerator_->Generate();
    const auto audioReader = uriMediaSourceReaderFactory_->GetAudioSourceReader(
        options, pipeline::PayloadIdentifier(static_cast<uint64_t>(audioSsrc)),
        static_cast<pipeline::audio::AudioChannels>(kDefaultAudioChannels),
        pipeline::FramesPerSecond::from_value(kAudioSampleRate),
        pipeline::FramesPerSecond::from_value(kDefaultAudioFramesPerSecond));
    const auto audioProvider = std::make_shared<audio::UriAudioPayloadProvider>(audioReader);
    const auto audioProtocol = audioReader->GetAudioMediaProtocol();
    const auto audioEntry = protocol::sdp::SdpDefaults::kAudioPayloadTypes.find(audioProtocol);
    // Checked before the origin exists, so that an unsupported audio protocol throws with nothing
    // to close.
    TAVRIN_CHECK(
        audioEntry != protocol::sdp::SdpDefaults::kAudioPayloadTypes.end(),
        "Unsupported audio protocol in UriAudioPayloadProvider: [" << pipeline::ToCString(audioProtocol) << "]");
    const auto audioOrigin =
        CreateStreamOrigin(audioSsrc, pipeline::MediaType::kAudio, audioProtocol, audioEntry->second);

    // A failure of the video track leaves no audio origin registered behind it.
    StreamAndPayloadProvider videoTrack;
    try {
        const protocol::sdp::SdpMediaSsrc videoSsrc = ssrcGenerator_->Generate();
        const auto videoReader = uriMediaSourceReaderFactory_->GetVideoSourceReader(
            options, pipeline::PayloadIdentifier(static_cast<uint64_t>(videoSsrc)), kVideoDimensions,
            pipeline::FramesPerSecond::from_value(kDefaultVideoFrameRate));
        const auto videoProvider = std::make_shared<video::UriVideoPayloadProvider>(videoReader);
        const auto videoProtocol = videoReader->GetVideoMediaProtocol();
        const auto videoEntry = protocol::sdp::SdpDefaults::kVideoPayloadTypes.find(videoProtocol);
        TAVRIN_CHECK(
            videoEntry != protocol::sdp::SdpDefaults::kVideoPayloadTypes.end(),
            "Unsupported video protocol in UriVideoPayloadProvider: [" << pipeline::ToCString(videoProtocol) << "]");
        const auto videoOrigin =
            CreateStreamOrigin(videoSsrc, pipeline::MediaType::kVideo, videoProtocol, videoEntry->second);
        // Last step of the block: once control passes the try, both members of the video track are
        // set.
        videoTrack = StreamAndPayloadProvider{videoOrigin, videoProvider};
    } catch (...) {
        // The audio origin is already created here, so it is closed by hand; the rethrow then
        // hands the caller the original error.
        audioOrigin->Close();
        throw;
    }

    // Handed over playing: both tracks are read into their origins from here on.
    auto stream = std::make_shared<UriStream>(mediaFrameReaderWorkerFactory_,
                                              StreamAndPayloadProvider{audioOrigin, audioProvider}, videoTrack);
    stream->Start();
    return stream;
}

// Describes one track as a single SDP media section, parses that text into an SDP object and lets
// the stream manager create the origin from it. A new cname is drawn on each call.
std::shared_ptr<webrtc::IStreamOrigin> UriStreamFactory::CreateStreamOrigin(
    const protocol::sdp::SdpMediaSsrc& ssrc, const pipeline::MediaType& mediaType,
    const pipeline::MediaProtocol& mediaProtocol, const protocol::sdp::PayloadTypeStruct& payloadTypeStruct) const {
    const std::string cname =
        alphaNumericRandomStringGenerator_->Generate(ProcessedStreamSdpMediaBuilder::kCnameLength);
    const char* kind = mediaType == pipeline::MediaType::kAudio ? "audio" : "video";
    // Held as unsigned so that it is written as digits; a character-sized integer would be
    // streamed as a character.
    const unsigned payloadType = payloadTypeStruct.payloadType;
    std::ostringstream text;
    // With payload type 96 and clock rate 90000, a video track starts with "m=video 1 RTP/AVPF 96"
    // and its rtpmap line ends in "/90000".
    text << "m=" << kind << " 1 RTP/AVPF " << payloadType << "\n"
         << "a=mid:" << kind << "\n"
         << "a=rtpmap:" << payloadType << " " << pipeline::ToCString(mediaProtocol) << "/"
         << payloadTypeStruct.clockRate << "\n"
         << "a=sendonly\n"
         << "a=x-origin\n"
         << "a=x-sdp-origination:" << protocol::sdp::XSdpOriginationValueType::kUnknown << "\n"
         << "a=ssrc:" << static_cast<uint32_t>(ssrc) << " cname:" << cname << "\n";
    std::shared_ptr<protocol::sdp::Sdp> sdp;
    // The parser's verdict is checked before the SDP is used, so text it refuses throws and no
    // stream is created.
    TAVRIN_CHECK(sdpStringReaderWriter_->TryFromString(text.str(), &sdp), "Failed to create SDP for stream");
    return streamManager_->CreateStream(sdp);
}

}  // namespace stream
}  // namespace media
}  // namespace tavrin
