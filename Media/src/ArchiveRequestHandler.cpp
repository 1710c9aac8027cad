#include "Media/ArchiveRequestHandler.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/Environment/PathNormalizer.h"
#include "Common/System/Checks.h"
#include "Media/ArchivePipelineFactory.h"
#include "Media/Converter/Utilities.h"
#include "Media/Stream/Transcoder/Factory.h"
#include "Media/Stream/Transcoder/Options.h"
#include "Media/Stream/Transcoder/VideoOptions.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IRtcPeerConnection.h"
#include "Webrtc/IStreamManager.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/RtcSessionDescription.h"
#include "Webrtc/StreamHelper.h"

#include <boost/filesystem/path.hpp>

#include <cstdio>

namespace tavrin {
namespace media {

namespace {

constexpr uint64_t kArchiveUpsampledFrameRate = 60;

bool ArchiveAcceptsProtocol(pipeline::MediaProtocol protocol) {
    return protocol == pipeline::MediaProtocol::kVp8 || protocol == pipeline::MediaProtocol::kOpus;
}

}  // namespace

std::vector<std::string> ArchiveRequestHandler::HandleArchiveRequest(
    const webrtc::ArchiveRequestParametersType& parameters,
    const std::shared_ptr<webrtc::IRtcPeerConnection>& connection,
    std::shared_ptr<webrtc::IArchivePipeline>* pipeline) {
    TAVRIN_CHECK_AT_LEVEL(connection != nullptr, logging::LogLevel::Warn, "An archive request needs a peer connection");
    const std::string filePath =
        environment::PathNormalizer::GenerateFullFilePath(parameters.directory, parameters.fileName);
    const uint32_t remoteStreams = connection->GetNumberOfRemoteStreams();
    if (remoteStreams == 0) {
        char message[1024];
        std::snprintf(message, sizeof(message), "The number of remote streams [%d] needs to be greater than 0.",
                      static_cast<int>(remoteStreams));
        TAVRIN_CHECK_AT_LEVEL(false, logging::LogLevel::Warn, message);
    }
    std::shared_ptr<webrtc::IMediaStream> mediaStream;
    for (const auto& stream : connection->GetRemoteStreams()) {
        if (stream && !stream->IsEnded()) {
            mediaStream = stream;
            break;
        }
    }
    TAVRIN_CHECK_AT_LEVEL(mediaStream != nullptr, logging::LogLevel::Warn,
                          "We need to be able to retrieve a media stream from peer connection");
    // The local description decides the video payload types; a connection without one cannot archive.
    const auto localDescription = connection->GetLocalDescription();
    TAVRIN_CHECK_AT_LEVEL(localDescription && localDescription->sdp, logging::LogLevel::Warn,
                          "Archiving needs the peer connection's local description");
    const auto localSdp = localDescription->sdp;

    ArchivePipelineFactory::Subscriptions audioSubscriptions;
    if (parameters.archiveAudio) {
        for (const auto& track : mediaStream->GetAudioTracks()) {
            const auto subscription = GetStreamSubscription(track->GetIStream());
            if (CanBeArchived(subscription)) {
                audioSubscriptions.push_back(subscription);
            }
        }
    }

    const std::string extension = boost::filesystem::path(filePath).extension().string();
    boost::optional<video::FrameRateResampling> frameRateOptions;
    if (extension == ".webmpipe") {
        video::FrameRateResampling upsampling;
        upsampling.desiredFrameRate = kArchiveUpsampledFrameRate;
        upsampling.upsamplingMode = video::FrameRateResampleMode::upsample;
        upsampling.downsamplingMode = video::FrameRateResampleMode::none;
        frameRateOptions = upsampling;
    } else if (extension != ".webm" && extension != ".chkm") {
        TAVRIN_DEBUG_ASSERT(false,
                            "Failed to parse extension [" << extension << "] for file path [" << filePath << "]");
    }

    boost::optional<std::shared_ptr<webrtc::IStreamSubscription>> videoSubscription;
    const auto videoTracks = mediaStream->GetVideoTracks();
    if (parameters.archiveVideo && !videoTracks.empty()) {
        const auto videoMedia =
            protocol::sdp::SdpAccessHelper::GetSdpMedia(localSdp, protocol::sdp::SdpMediaValueType::kVideo);
        const auto candidate =
            TryGetVideoStreamSubscription(videoTracks.front()->GetIStream(), videoMedia, frameRateOptions);
        if (candidate) {
            TAVRIN_CHECK_AT_LEVEL(CanBeArchived(*candidate), logging::LogLevel::Warn,
                                  "We need to be able to archive this subscription, but we can't, stream ssrc=["
                                      << webrtc::StreamHelper::GetSsrc(*candidate) << "]");
            videoSubscription = candidate;
        }
    }

    *pipeline = archivePipelineFactory_->CreateArchivePipeline(filePath, audioSubscriptions, videoSubscription);
    return {filePath};
}

std::shared_ptr<webrtc::IStreamSubscription> ArchiveRequestHandler::GetStreamSubscription(
    const std::shared_ptr<webrtc::IStream>& stream) const {
    const auto subscription = streamManager_->SubscribeToStream(stream);
    TAVRIN_CHECK_AT_LEVEL(subscription != nullptr, logging::LogLevel::Warn, "Not a valid stream subscription");
    stream->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(subscription));
    return subscription;
}

bool ArchiveRequestHandler::CanBeArchived(const std::shared_ptr<webrtc::IStreamSubscription>& subscription) const {
    const auto sdp = subscription->GetSdp();
    TAVRIN_CHECK_AT_LEVEL(sdp && sdp->GetSdpMedias().size() == 1, logging::LogLevel::Warn,
                          "Stream must have one media track");
    const auto& media = sdp->GetSdpMedias().front();
    const auto& payloadTypes = media->GetMediaLineValue()->GetFormats().GetList();
    TAVRIN_CHECK_AT_LEVEL(!payloadTypes.empty(), logging::LogLevel::Warn, "Must have at least one payload type");
    for (const auto& payloadType : payloadTypes) {
        if (ArchiveAcceptsProtocol(protocol::sdp::SdpAccessHelper::GetProtocol(media, payloadType))) {
            return true;
        }
    }
    return false;
}

boost::optional<std::shared_ptr<webrtc::IStreamSubscription>> ArchiveRequestHandler::TryGetVideoStreamSubscription(
    const std::shared_ptr<webrtc::IStream>& stream, const std::shared_ptr<protocol::sdp::SdpMedia>& videoMedia,
    const boost::optional<video::FrameRateResampling>& frameRateOptions) const {
    const auto inputProtocol = webrtc::StreamHelper::GetMediaProtocols(stream).front();
    if (inputProtocol == pipeline::MediaProtocol::kVp8 && !frameRateOptions) {
        return GetStreamSubscription(stream);
    }
    const auto origin = std::dynamic_pointer_cast<webrtc::IStreamOrigin>(stream);
    if (!origin) {
        TAVRIN_DEBUG_ASSERT(false, "IStream must be IStreamOrigin at archiving pipeline to use transcoding");
        return boost::none;
    }
    const auto payloadType = protocol::sdp::SdpAccessHelper::TryGetPayloadType(videoMedia, inputProtocol);
    if (!payloadType) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to get sdpRtpPayloadType from inputMediaProtocol=[" << inputProtocol << "]");
        return boost::none;
    }
    const auto controls = converter::Utilities::CreateBitRateControlsType(*payloadType, videoMedia);
    stream::transcoder::VideoOptions options;
    options.outputMediaProtocol = pipeline::MediaProtocol::kVp8;
    options.encoderOptions.bitRate = *controls.MaximumBitRateInBps;
    options.encoderOptions.frameRateResampling = frameRateOptions;
    options.variableBitrate = false;
    options.requestedBitrate = controls.MaximumBitRateInBps->GetValue();
    const auto transcoded = transcoderFactory_->ConvertStream(origin, stream::transcoder::Options(options));
    origin->AddDisposable(std::make_unique<disposable::DisposableWrapper<>>(transcoded));
    return GetStreamSubscription(transcoded);
}

}  // namespace media
}  // namespace tavrin
