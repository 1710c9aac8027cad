/*
 * Turns a request for local audio and video into a running stream. It writes an SDP text for the
 * enabled kinds, builds a WebRTC stream from the parsed text, picks a device for each kind and
 * publishes it to the matching track. It then applies the requested settings through the source
 * controls, starts the sources and wraps everything in a user media stream. Settings come before
 * the start, so a source begins with them in place. Problems in describing the media or selecting
 * a device are raised as exceptions and turned into request statuses by TryGetDefaultUserMedia and
 * TrySelectSourceDevice.
 */
#include "Api/Kovra/UserMedia.h"

#include "Api/Kovra/MediaStream.h"
#include "Api/Kovra/PayloadPipelineObserverManagerBuilderFactory.h"
#include "Api/Kovra/UserMediaStream.h"

#include "Sdk/Api/Kovra/DeviceCapabilityConstraintHelper.h"
#include "Sdk/Api/Kovra/UserMediaOptionsHelper.h"
#include "Sdk/Api/MediaStatusConverter.h"
#include "Sdk/Media/Audio/IAudioSourceControl.h"
#include "Sdk/Media/MediaSourceHelper.h"
#include "Sdk/Media/MediaStatus.h"
#include "Sdk/Media/Video/IVideoSourceControl.h"

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Logging/CollectionSeparator.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Common/Random/UuidGenerator.h"
#include "Common/System/Checks.h"
#include "Common/System/ScopeExit.h"
#include "Common/System/TavrinException.h"
#include "Media/AutoStoppingMediaSource.h"
#include "Media/IDeviceIdCompositionStrategy.h"
#include "Media/IMediaSource.h"
#include "Media/IMediaSourceControl.h"
#include "Media/ISourceDeviceEnumerator.h"
#include "Media/LatencyMonitorFactory.h"
#include "Media/MediaSourcePublisher.h"
#include "Media/MediaSourceType.h"
#include "Media/PayloadPipelineObserverFactory.h"
#include "Peer/CommonObjectFactory.h"
#include "Peer/MediaObjectFactory.h"
#include "Peer/SdpObjectFactory.h"
#include "Peer/WebrtcObjectFactory.h"
#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/MediaProtocol.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpMediaFormatParameterType.h"
#include "Protocol/Sdp/SdpStringReaderWriter.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "Protocol/Sdp/XSdpOriginationValueType.h"
#include "Protocol/Telemetry/TelemetryNullEventNotifier.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/MediaStreamFactory.h"
#include "Webrtc/SdpToolName.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <locale>
#include <sstream>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace {

constexpr size_t kCnameLength = 16;
// Written both to the rtpmap line and to the sfreq parameter, so the two stay in agreement.
constexpr uint32_t kAudioSampleRate = 48000;
// The RTP timestamp clock for video, in ticks per second. It is not a frame rate; that goes into
// the fps parameter.
constexpr uint32_t kVideoClockRate = 90000;
// Compared only after the device-id strategy has composed it with the source type, so an
// application that passes this bare text matches only if composing leaves it unchanged.
constexpr const char* kMpegTsSocketVideoDeviceId = "mpegTsSocketVideo";

// GCC 12 takes the storage of an empty boost::optional of a trivially copyable type, returned by value, for
// uninitialized: boost copies it whole, and reads it only when a value is set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// An index: an optional sign, then decimal digits only; a minus sign negates in two's complement.
boost::optional<uint64_t> TryParseIndex(const std::string& text) {
    size_t position = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        position = 1;
    }
    // Empty text and a lone sign both end up here, because no digit follows.
    if (position == text.size()) {
        return boost::none;
    }
    uint64_t value = 0;
    for (; position < text.size(); ++position) {
        const char character = text[position];
        if (character < '0' || character > '9') {
            return boost::none;
        }
        const uint64_t digit = static_cast<uint64_t>(character - '0');
        // Tests for overflow before multiplying, since unsigned arithmetic would wrap silently.
        // With value 1844674407370955161 a digit 5 still fits and gives the 64-bit maximum, while
        // a digit 6 lowers the limit to 1844674407370955160 and is refused.
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            return boost::none;
        }
        value = value * 10 + digit;
    }
    // "-1" becomes the largest 64-bit value, which the range test in GetSourceDevice turns down,
    // while "-0" is simply 0.
    return negative ? uint64_t{0} - value : value;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

std::string ToUpper(const std::string& text) {
    // A default-constructed locale is a copy of the global one. Wildcard and device name both pass
    // through here, so they are folded by the same rules.
    const std::locale locale;
    std::string upper(text);
    for (auto& character : upper) {
        // This is the overload from the locale header, which takes a plain char. The one-argument
        // C function would need a conversion to unsigned char first.
        character = std::toupper(character, locale);
    }
    return upper;
}

// The text of the first constraint of the device-id entry, if the map has one with a constraint.
boost::optional<std::string> TryGetDeviceId(const tavrin::kovra::DeviceCapabilityConstraints& constraints) {
    const auto entry = constraints.find(tavrin::kovra::DeviceCapability::DeviceId);
    // An entry can exist with an empty list, and front() on that would be undefined behaviour.
    if (entry == constraints.end() || entry->second.empty()) {
        return boost::none;
    }
    return entry->second.front().GetValueAsString();
}

// The value, or "N/A" when there is none.
template <typename T>
std::string OrNotAvailable(const boost::optional<T>& value) {
    if (!value) {
        return "N/A";
    }
    // Works for whatever type has a stream operator, so enums and strings are printed the same way
    // as elsewhere in the log.
    std::ostringstream text;
    text << *value;
    return text.str();
}

// Semicolons separate the parameters of an fmtp line, so one inside a device id would start a new
// parameter. "cam;1" becomes "cam1".
std::string WithoutSemicolons(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ';'), text.end());
    return text;
}

// Reads one capability from the constraints: the exact value, else the ideal one, else the
// default. The default also fixes the result type, so callers pass an enum value or a std::string
// of the type they want back.
template <typename T>
T Resolve(const tavrin::kovra::MediaTrackOptions& options, media::SourceDeviceCapability capability,
          const T& defaultValue) {
    return DeviceCapabilityConstraintHelper::GetSourceDeviceConstraintSet(options.capabilityConstraints, capability)
        .GetExactIdealOrDefault(defaultValue);
}

std::string LabelOf(const std::shared_ptr<webrtc::IMediaStreamTrack>& track) {
    const auto& label = track->GetLabel();
    return label ? *label : "N/A";
}

// Stops a source that a failed request started; what goes wrong is logged, nothing is thrown.
void StopStartedSource(const std::shared_ptr<media::IMediaSource>& source, const char* kind,
                       const std::shared_ptr<logging::Logger>& logger) {
    // This runs from a scope guard, possibly while another exception is unwinding the stack. An
    // exception that got out at that point would end the program.
    try {
        const auto controls = source->GetControls();
        // A source without controls counts as stopped, just as the start loop counts it as
        // started.
        const media::MediaStatus status = controls ? controls->Stop() : media::MediaStatus::OK;
        if (status != media::MediaStatus::OK) {
            TAVRIN_LOG(logger, Warn) << "Failed to stop " << kind << " source of a failed request with status ["
                                     << status << "]";
        }
    } catch (const std::exception& exception) {
        TAVRIN_LOG(logger, Error) << "Failed to stop " << kind << " source of a failed request: " << exception.what();
    }
}

}  // namespace

// Only stores what it is given. The observer manager builder factory may be null, in which case a
// request uses a default-constructed builder; the common, SDP, WebRTC and media factories are
// dereferenced without a test. A wildcard, when set, is tried before the device id and facing mode
// of a request.
UserMedia::UserMedia(const std::shared_ptr<const peer::CommonObjectFactory>& commonObjectFactory,
                     const std::shared_ptr<const peer::SdpObjectFactory>& sdpObjectFactory,
                     const std::shared_ptr<const peer::WebrtcObjectFactory>& webrtcObjectFactory,
                     const std::shared_ptr<const peer::MediaObjectFactory>& mediaObjectFactory,
                     const std::shared_ptr<ISdkContext>& sdkContext,
                     const std::shared_ptr<const IRendererFactory>& firstRendererFactory,
                     const std::shared_ptr<const IRendererFactory>& secondRendererFactory,
                     const std::shared_ptr<const PayloadPipelineObserverManagerBuilderFactory>&
                         payloadPipelineObserverManagerBuilderFactory,
                     const std::shared_ptr<const BitRateOverridePublisherFactory>& bitRateOverridePublisherFactory,
                     const boost::optional<std::string>& audioDeviceWildcard,
                     const boost::optional<std::string>& videoDeviceWildcard)
    : commonObjectFactory_(commonObjectFactory),
      sdpObjectFactory_(sdpObjectFactory),
      webrtcObjectFactory_(webrtcObjectFactory),
      mediaObjectFactory_(mediaObjectFactory),
      sdkContext_(sdkContext),
      firstRendererFactory_(firstRendererFactory),
      secondRendererFactory_(secondRendererFactory),
      payloadPipelineObserverManagerBuilderFactory_(payloadPipelineObserverManagerBuilderFactory),
      bitRateOverridePublisherFactory_(bitRateOverridePublisherFactory),
      audioDeviceWildcard_(audioDeviceWildcard),
      videoDeviceWildcard_(videoDeviceWildcard) {}

UserMedia::~UserMedia() = default;

// The stream argument is written only on success, so after another status the caller still has its
// old value. Most failures come back as a status, but exceptions from steps outside the two try
// blocks reach the caller.
tavrin::common::RequestStatus UserMedia::TryGetDefaultUserMedia(const tavrin::kovra::UserMediaOptions& options,
                                                                const api::protocol::KovraInfo& info,
                                                                std::shared_ptr<UserMediaStream>* stream,
                                                                const system::Uri& /*uri*/) const {
    using media::SourceDeviceCapability;
    using tavrin::common::RequestStatus;
    const auto& logger = commonObjectFactory_->logger_;

    // Without this test the SDP would have no media section at all. The request itself is at
    // fault, hence kBadRequest rather than kFailed.
    if (!options.audio.enabled && !options.video.enabled) {
        TAVRIN_LOG(logger, Warn) << "Provided user media options are not valid: "
                                 << "Attempting to retrieve user media without audio or video enabled";
        return RequestStatus::kBadRequest;
    }

    std::shared_ptr<tavrin::protocol::sdp::Sdp> description;
    // GenerateSdp raises an exception when its text does not parse. The caller of this method gets
    // a status instead.
    try {
        description = GenerateSdp(options, info);
    } catch (const system::TavrinException& exception) {
        TAVRIN_LOG(logger, Warn) << "Unable to describe the local media: " << exception.what();
        return RequestStatus::kFailed;
    }
    std::vector<std::shared_ptr<webrtc::IStreamOrigin>> origins;
    const std::shared_ptr<webrtc::IMediaStream> webrtcStream =
        webrtcObjectFactory_->mediaStreamFactory_->CreateMediaStreamFromSendingTracks(description, &origins);
    if (!webrtcStream) {
        TAVRIN_LOG(logger, Warn) << "Unable to build media stream from local SDP [" << *description << "]";
        return RequestStatus::kFailed;
    }

    // Collects pairs of track and observer as tracks are published, and is built into a manager
    // when the user media stream is created. A track whose publishing failed is not added.
    PayloadPipelineObserverManagerBuilder builder = payloadPipelineObserverManagerBuilderFactory_
                                                        ? payloadPipelineObserverManagerBuilderFactory_->CreateBuilder()
                                                        : PayloadPipelineObserverManagerBuilder();
    const auto& publisher = mediaObjectFactory_->mediaSourcePublisher_;
    // Both stay null when their kind is off or the stream has no track for it. The start loop
    // tests for that.
    std::shared_ptr<media::IMediaSource> videoSource;
    std::shared_ptr<media::IMediaSource> audioSource;

    if (options.video.enabled) {
        std::shared_ptr<const media::ISourceDeviceInfo> device;
        // A set result means failure here. No source has been started by this method yet, so
        // returning early leaves nothing to stop.
        if (const auto failure =
                TrySelectSourceDevice(pipeline::MediaType::kVideo, options.video, videoDeviceWildcard_, &device)) {
            return *failure;
        }
        TAVRIN_LOG(logger, Info) << "Selected video device [" << *device << "]";
        const auto tracks = webrtcStream->GetVideoTracks();
        // More than one video track raises an exception instead of returning a status, because
        // this check is outside the try blocks.
        TAVRIN_CHECK(tracks.size() < 2,
                     "More than 1 video stream tracks are not yet support. Counted [" << tracks.size() << "] tracks");
        // Created even if the stream turns out to have no video track, because the user media
        // stream receives it separately from the builder.
        videoPayloadPipelineObserver_ =
            mediaObjectFactory_->payloadPipelineObserverFactory_->CreatePayloadPipelineObserver();
        if (tracks.size() == 1) {
            const auto constraints =
                DeviceCapabilityConstraintHelper::GetSourceDeviceConstraints(options.video.capabilityConstraints);
            if (!publisher->TryPublishTo(
                    tracks.front(), pipeline::MediaType::kVideo,
                    {pipeline::MediaProtocol::kI420, pipeline::MediaProtocol::kNv12, pipeline::MediaProtocol::kArgb},
                    device, videoPayloadPipelineObserver_, constraints, &videoSource)) {
                TAVRIN_LOG(logger, Warn) << "Failed to publish to video media stream track [" << LabelOf(tracks.front())
                                         << "]";
                return RequestStatus::kFailed;
            }
            builder.AddTrackAndObserver(tracks.front(), videoPayloadPipelineObserver_);
        }
    }

    if (options.audio.enabled) {
        std::shared_ptr<const media::ISourceDeviceInfo> device;
        if (const auto failure =
                TrySelectSourceDevice(pipeline::MediaType::kAudio, options.audio, audioDeviceWildcard_, &device)) {
            return *failure;
        }
        TAVRIN_LOG(logger, Info) << "Selected audio device [" << *device << "]";
        const auto tracks = webrtcStream->GetAudioTracks();
        // Unlike video, several audio tracks are accepted, but only the first is published and
        // observed. With no track the audio source stays null and the request goes on.
        if (!tracks.empty()) {
            const std::shared_ptr<media::IPayloadPipelineObserver> observer =
                mediaObjectFactory_->payloadPipelineObserverFactory_->CreatePayloadPipelineObserver();
            const auto constraints =
                DeviceCapabilityConstraintHelper::GetSourceDeviceConstraints(options.audio.capabilityConstraints);
            if (!publisher->TryPublishTo(tracks.front(), pipeline::MediaType::kAudio, {pipeline::MediaProtocol::kPcm},
                                         device, observer, constraints, &audioSource)) {
                TAVRIN_LOG(logger, Warn) << "Failed to publish to audio media stream track [" << LabelOf(tracks.front())
                                         << "]";
                return RequestStatus::kFailed;
            }
            builder.AddTrackAndObserver(tracks.front(), observer);
        }
    }

    // A device already published hands back the source that other requests share: each request starts and stops
    // a claim of its own, so that ending one stream leaves the device running for the others.
    videoSource = media::AutoStoppingMediaSource::ClaimOf(videoSource);
    audioSource = media::AutoStoppingMediaSource::ClaimOf(audioSource);

    std::shared_ptr<media::video::IVideoSourceControl> videoControl;
    // The lookup comes first in the condition, so it runs and can fill videoControl whether or not
    // the kind is enabled; the option decides only about the log message. Without a control the
    // request continues and the settings for that kind are skipped.
    if (!media::MediaSourceHelper::TryGetControlInterface(videoSource, &videoControl) && options.video.enabled) {
        TAVRIN_LOG(logger, Info)
            << "No support for video controls, will not be able to dynamically update video properties";
    }
    std::shared_ptr<media::audio::IAudioSourceControl> audioControl;
    if (!media::MediaSourceHelper::TryGetControlInterface(audioSource, &audioControl) && options.audio.enabled) {
        TAVRIN_LOG(logger, Info)
            << "No support for audio controls, will not be able to dynamically update audio properties";
    }

    if (options.audio.enabled && audioControl) {
        audioControl->SelectAudioEchoCancelationMode(Resolve(options.audio,
                                                             SourceDeviceCapability::kAudioEchoCancelationMode,
                                                             media::audio::AudioEchoCancelationMode::Undefined));
        // The microphone is chosen by its own constraints when there is no camera to follow, or
        // when the request customizes the microphone's location or orientation. Otherwise the
        // camera's facing mode decides. An audio-only request therefore takes this branch whatever
        // its constraints are.
        if (!options.video.enabled ||
            UserMediaOptionsHelper::HasCustomMicrophoneLocationOrOrientationOptions(options)) {
            audioControl->SelectDataSourceBasedOnProperties(
                Resolve(options.audio, SourceDeviceCapability::kFacingMode,
                        pipeline::SourceDeviceFacingMode::kUndefined),
                Resolve(options.audio, SourceDeviceCapability::kLocation, pipeline::SourceDeviceLocation::kUnknown),
                Resolve(options.audio, SourceDeviceCapability::kPolarPattern, media::audio::PolarPattern::kUnknown));
        } else {
            // The microphone follows the camera.
            const auto cameraFacingMode = Resolve(options.video, SourceDeviceCapability::kFacingMode,
                                                  pipeline::SourceDeviceFacingMode::kUndefined);
            // Both stay unset when the camera faces neither the user nor the environment, so no
            // preference for location or pattern is passed on.
            boost::optional<pipeline::SourceDeviceLocation> location;
            boost::optional<media::audio::PolarPattern> polarPattern;
            // A user-facing camera asks for the upper microphone with a cardioid pattern. An
            // environment-facing one also asks for the upper microphone, but with a subcardioid
            // pattern.
            if (cameraFacingMode == pipeline::SourceDeviceFacingMode::kUserFacing) {
                location = pipeline::SourceDeviceLocation::kUpper;
                polarPattern = media::audio::PolarPattern::kCardioid;
            } else if (cameraFacingMode == pipeline::SourceDeviceFacingMode::kEnvironmentFacing) {
                location = pipeline::SourceDeviceLocation::kUpper;
                polarPattern = media::audio::PolarPattern::kSubcardioid;
            }
            audioControl->SelectDataSourceBasedOnProperties(cameraFacingMode, location, polarPattern);
        }
        // Applies the selections made above before the source is started. A failure is only
        // logged, so the request can still succeed without these settings.
        const media::MediaStatus status = audioControl->EnsurePendingUpdatesApplied();
        if (status != media::MediaStatus::OK) {
            TAVRIN_LOG(logger, Info) << "Unable to apply audio source updates. Status [" << status << "]";
        }
    }

    if (options.video.enabled && videoControl) {
        // Without a flash constraint the mode is automatic. As with the audio settings, a refusal
        // is logged and does not fail the request.
        const auto flashMode =
            Resolve(options.video, SourceDeviceCapability::kFlashMode, media::SourceDeviceFlashMode::kAutomatic);
        const media::MediaStatus status = videoControl->SetPreferredFlashMode(flashMode);
        if (status != media::MediaStatus::OK) {
            TAVRIN_LOG(logger, Info) << "Unable to update video source for flash mode [" << flashMode << "]. Status ["
                                     << status << "]";
        }
    }

    // From the first start on, a request that does not succeed stops what it started.
    std::vector<std::pair<std::shared_ptr<media::IMediaSource>, const char*>> started;
    // The guard refers to the list, so the list must be declared first: locals are destroyed in
    // reverse order, and the guard then runs while the list still exists. Sources are stopped in
    // the opposite order to their start, audio before video.
    system::ScopeExit stopStarted([&started, &logger] {
        for (auto source = started.rbegin(); source != started.rend(); ++source) {
            StopStartedSource(source->first, source->second, logger);
        }
    });
    // make_pair turns both string literals into plain character pointers, which gives the two
    // pairs the one type that a braced list needs. Video is started before audio.
    for (const auto& source : {std::make_pair(videoSource, "video"), std::make_pair(audioSource, "audio")}) {
        if (!source.first) {
            continue;
        }
        const auto controls = source.first->GetControls();
        // A source that offers no controls cannot be started from here and is taken as running.
        const media::MediaStatus status = controls ? controls->Start() : media::MediaStatus::OK;
        if (status != media::MediaStatus::OK) {
            TAVRIN_LOG(logger, Info) << "Failed to start " << source.second << " source with status [" << status << "]";
            return MediaStatusConverter::ConvertMediaStatusToRequestStatus(status);
        }
        // Added only after a successful start, so the guard does not touch a source that refused.
        // If video starts and audio then fails, video is stopped and the audio status is returned.
        started.push_back(source);
    }

    // The guard is still armed while the two stream objects are created, so an exception from
    // either of them stops the sources again.
    const auto mediaStream = MediaStream::CreateMediaStream(
        webrtcStream, std::string(), commonObjectFactory_->disposableFactory_, firstRendererFactory_,
        secondRendererFactory_, tavrin::protocol::telemetry::TelemetryNullEventNotifier::Instance(), nullptr,
        std::make_shared<media::LatencyMonitor>(mediaObjectFactory_->latencyMonitorFactory_->GetObservableFactory(),
                                                mediaObjectFactory_->latencyMonitorFactory_->GetDisposableFactory()),
        commonObjectFactory_->eventHandlerFactory_, mediaObjectFactory_->timerFactory_,
        bitRateOverridePublisherFactory_, logger);
    // Receives the same source claims that were started above, along with the observers gathered
    // by the builder.
    const auto userMediaStream = UserMediaStream::CreateUserMediaStream(
        mediaStream, options, videoSource, audioSource, commonObjectFactory_->eventHandlerFactory_, mediaObjectFactory_,
        logger, videoPayloadPipelineObserver_, builder.Build(), commonObjectFactory_->disposableFactory_, sdkContext_);
    // Must come after both objects exist and before the return, or the guard would stop the
    // sources of a successful request.
    stopStarted.Dismiss();
    *stream = userMediaStream;
    return RequestStatus::kOk;
}

// The result is reversed from what the name suggests: none means that a device was written to the
// out parameter, and a value is the status with which the request should end.
boost::optional<tavrin::common::RequestStatus> UserMedia::TrySelectSourceDevice(
    const pipeline::MediaType& mediaType, const tavrin::kovra::MediaTrackOptions& options,
    const boost::optional<std::string>& wildcard, std::shared_ptr<const media::ISourceDeviceInfo>* device) const {
    // An undefined facing mode is the value for no preference; GetSourceDevice then accepts a
    // device facing either way.
    const auto facingMode =
        Resolve(options, media::SourceDeviceCapability::kFacingMode, pipeline::SourceDeviceFacingMode::kUndefined);
    // An empty id stands for no id given. It decides both how GetSourceDevice matches and which
    // status a failure produces.
    const auto deviceId = Resolve(options, media::SourceDeviceCapability::kDeviceId, std::string());
    try {
        *device = GetSourceDevice(mediaType, true, facingMode, deviceId, wildcard);
        return boost::none;
    } catch (const system::TavrinException& exception) {
        // A device the application named and that is not there is its own mistake; any other is ours.
        TAVRIN_LOG(commonObjectFactory_->logger_, Warn)
            << "Unable to select [" << mediaType << "] source device: " << exception.what();
        return deviceId.empty() ? tavrin::common::RequestStatus::kFailed : tavrin::common::RequestStatus::kBadRequest;
    }
}

// Describes the local media as text and parses that, instead of filling an Sdp object field by
// field. The order of the writes matters, because attributes belong to the media section above
// them and the fmtp line is completed in several steps.
std::shared_ptr<tavrin::protocol::sdp::Sdp> UserMedia::GenerateSdp(const tavrin::kovra::UserMediaOptions& options,
                                                                   const api::protocol::KovraInfo& /*info*/) const {
    const auto& logger = commonObjectFactory_->logger_;
    // Generated once and written to both media sections. A shared CNAME marks the audio and video
    // as coming from one endpoint, which lets a receiver synchronize them.
    const std::string cname = sdpObjectFactory_->GetCnameGenerator()->Generate(kCnameLength);
    const std::string origin =
        webrtcObjectFactory_->sdpToolName_->GetName() + " " + buildinfo::BuildInfo::GetBuildInfo()->GetVersion();
    // Writes the closing lines of a media section. The SSRC is kept in a local so that the cname
    // and label lines carry the same number, and each call draws a new one, as audio and video are
    // separate RTP sources.
    const auto writeSourceLines = [&](std::ostream& text) {
        const auto ssrc = sdpObjectFactory_->GetSsrcGenerator()->Generate();
        text << "a=ssrc:" << ssrc << " cname:" << cname << "\n"
             << "a=ssrc:" << ssrc << " label:" << commonObjectFactory_->uuidGenerator_->GenerateRandomNumberAsString()
             << "\n"
             << "a=x-origin-tool:" << origin << "\n"
             << "a=x-origin\n";
    };
    // Continues the fmtp line that is being written, so it has to run before the line break. With
    // an id the video line reads "fps=30; ", then the parameter name, "=" and the id; without one
    // it stays as it is.
    const auto writeDeviceIdParameter = [](std::ostream& text, const boost::optional<std::string>& deviceId) {
        if (deviceId) {
            text << "; " << tavrin::protocol::sdp::SdpMediaFormatParameterType::kXTavrinSourceDeviceId << "="
                 << WithoutSemicolons(*deviceId);
        }
    };

    std::ostringstream text;
    // Stands before the first media section and so applies to the whole session.
    text << "a=tool:" << origin << "\n";
    if (options.audio.enabled) {
        const auto deviceId = TryGetDeviceId(options.audio.capabilityConstraints);
        if (deviceId) {
            TAVRIN_LOG(logger, Debug) << "Audio deviceId [" << *deviceId << "] will be used for the SDP generation";
        }
        const auto layout = DeviceCapabilityConstraintHelper::GetSourceDeviceConstraintSet(
                                options.audio.capabilityConstraints, media::SourceDeviceCapability::kAudioChannels)
                                .GetExactIdealOrDefault(pipeline::audio::AudioChannels::kMono);
        TAVRIN_DEBUG_ASSERT(
            layout == pipeline::audio::AudioChannels::kMono || layout == pipeline::audio::AudioChannels::kStereo,
            "Only mono or stereo audio are currently supported, received request for [" << layout
                                                                                        << "], will assume stereo");
        // Any layout other than mono is written as two channels, in line with the message of the
        // assertion above.
        const int channels = layout == pipeline::audio::AudioChannels::kMono ? 1 : 2;
        // The payload number 2 must be the same in the m, rtpmap and fmtp lines, since it links
        // the format to its parameters. A mono request ends its rtpmap line with "/48000/1", a
        // stereo one with "/48000/2".
        text << "m=audio 101 RTP/AVPF 2\n"
             << "a=mid:audio\n"
             << "a=x-sdp-origination:" << tavrin::protocol::sdp::XSdpOriginationValueType::kGetUserMedia << "\n"
             << "a=rtpmap:2 " << pipeline::MediaProtocol::kPcm << "/" << kAudioSampleRate << "/" << channels << "\n"
             << "a=sendonly\n"
             << "a=fmtp:2 sfreq=" << kAudioSampleRate;
        writeDeviceIdParameter(text, deviceId);
        text << "\n"
             << "a=x-playout-delay:0\n";
        writeSourceLines(text);
    }
    if (options.video.enabled) {
        const auto deviceId = TryGetDeviceId(options.video.capabilityConstraints);
        if (deviceId) {
            TAVRIN_LOG(logger, Debug) << "Video deviceId [" << *deviceId << "] will be used for the SDP generation";
        }
        // A device id that equals the composed MPEG-TS socket id is announced as H.264. Other ids,
        // and a request without an id, are announced as NV12.
        const bool fromMpegTsSocket =
            deviceId && *deviceId == mediaObjectFactory_->deviceIdCompositionStrategy_->ComposeDeviceId(
                                         media::MediaSourceType::MpegTsSocket, kMpegTsSocketVideoDeviceId);
        // Video uses payload number 1 in all three lines. The frame rate is always written as 30,
        // whatever the constraints ask for.
        text << "m=video 100 RTP/AVPF 1\n"
             << "a=mid:video\n"
             << "a=x-sdp-origination:" << tavrin::protocol::sdp::XSdpOriginationValueType::kGetUserMedia << "\n"
             << "a=rtpmap:1 " << (fromMpegTsSocket ? pipeline::MediaProtocol::kH264 : pipeline::MediaProtocol::kNv12)
             << "/" << kVideoClockRate << "\n"
             << "a=sendonly\n"
             << "a=fmtp:1 fps=30";
        writeDeviceIdParameter(text, deviceId);
        text << "\n"
             << "a=x-playout-delay:0\n";
        writeSourceLines(text);
    }

    const std::string description = text.str();
    std::shared_ptr<tavrin::protocol::sdp::Sdp> sdp;
    // Both a successful parse and a non-null result are required, so callers need not test the
    // returned pointer. The failure message carries the whole text, and TryGetDefaultUserMedia
    // answers it with kFailed.
    TAVRIN_CHECK(sdpObjectFactory_->GetSdpStringReaderWriter()->TryFromString(description, &sdp) && sdp,
                 "Invalid SDP detected: " << description);
    return sdp;
}

// Tries the rules in a fixed order: a disabled track, the wildcard as an index, the wildcard as
// part of a name, then the device id or facing mode. Within a rule the first match in enumeration
// order wins, so the enumerator's order affects the choice. If nothing matches it raises an
// exception and does not return null.
std::shared_ptr<const media::ISourceDeviceInfo> UserMedia::GetSourceDevice(
    const pipeline::MediaType& mediaType, bool enabled,
    const boost::optional<pipeline::SourceDeviceFacingMode>& facingMode, const std::string& deviceId,
    const boost::optional<std::string>& wildcard) const {
    const auto candidates = mediaObjectFactory_->sourceDeviceEnumerator_->EnumerateSourceDevices(mediaType);
    {
        // Logged before the test for an empty list, so that a failure for lack of devices still
        // leaves the request's properties in the log.
        std::ostringstream available;
        logging::CollectionSeparator separator("", ", ");
        for (const auto& candidate : candidates) {
            available << separator << *candidate;
        }
        TAVRIN_LOG(commonObjectFactory_->logger_, Info)
            << "Attempting to select source device for the following properties: [" << mediaType << "], enabled ["
            << (enabled ? 1 : 0) << "], facing mode [" << OrNotAvailable(facingMode) << "], device id [" << deviceId
            << "], and wildcard [" << OrNotAvailable(wildcard)
            << "]. Selecting from available devices: " << available.str();
    }

    // A disabled track takes the last device (the null device, with the system's enumerator).
    TAVRIN_CHECK(!candidates.empty(), "Found no [" << mediaType << "] devices");
    // Calling back() relies on the check above, as it is undefined for an empty list.
    if (!enabled) {
        return candidates.back();
    }

    // A wildcard that matches nothing is not an error; selection goes on with the id and facing
    // mode.
    if (wildcard) {
        if (!wildcard->empty()) {
            // With three devices, "1" picks the second. "7" is a valid number but out of range, so
            // it is next searched for as text in the device names.
            const auto index = TryParseIndex(*wildcard);
            if (index && *index < candidates.size()) {
                return candidates[*index];
            }
        }
        // Matches part of a name without regard to case, so "front" finds "Front Camera". An empty
        // wildcard is contained in every name and therefore picks the first device.
        const std::string upperWildcard = ToUpper(*wildcard);
        for (const auto& candidate : candidates) {
            if (ToUpper(candidate->GetName()).find(upperWildcard) != std::string::npos) {
                return candidate;
            }
        }
    }

    for (const auto& candidate : candidates) {
        // A given id is decisive: it must match exactly, including case, and the facing mode is
        // then ignored.
        if (!deviceId.empty()) {
            if (candidate->GetId() == deviceId) {
                return candidate;
            }
        } else if (!facingMode || *facingMode == pipeline::SourceDeviceFacingMode::kUndefined ||
                   candidate->GetFacingMode() == pipeline::SourceDeviceFacingMode::kUndefined ||
                   candidate->GetFacingMode() == *facingMode) {
            // A device that reports no facing mode suits any request. If the user-facing mode is
            // asked for and such a device is listed before a user-facing one, the former is
            // returned.
            return candidate;
        }
    }
    // Ends the method by an exception, which TrySelectSourceDevice turns into kBadRequest if an id
    // was given and kFailed if not.
    TAVRIN_FAIL("Requested [" << mediaType << "] source device with ID [" << deviceId << "] and facing mode ["
                              << OrNotAvailable(facingMode) << "] not registered");
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
