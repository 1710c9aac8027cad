/*
 * Controls one running local capture: it stops the sources with their media stream, delivers the
 * last video frame to the application and changes capture settings in place. The factory method
 * constructs the object and then registers its handlers. Each end of stream counts down the
 * remaining tracks; the last one stops the media stream, whose stopped handler stops both sources.
 * New options are checked against the current ones, recorded, then sent to the video control and
 * after it to the audio control. One mutex guards the options and the frame callback, a second one
 * the countdown, and a third serializes the changes of options.
 */
#include "Api/Kovra/UserMediaStream.h"

#include "Api/Kovra/MediaStream.h"
#include "Api/Kovra/MediaStreamWithUserMediaStreamReference.h"
#include "Api/Kovra/PayloadPipelineObserverManager.h"

#include "Sdk/Api/Kovra/DeviceCapabilityConstraintHelper.h"
#include "Sdk/Api/Kovra/UserMediaOptionsHelper.h"
#include "Sdk/Media/Audio/IAudioSourceControl.h"
#include "Sdk/Media/MediaSourceHelper.h"
#include "Sdk/Media/NativeFrameHolder.h"
#include "Sdk/Media/Video/IVideoSourceControl.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Common/System/ScopeExit.h"
#include "Media/IMediaSource.h"
#include "Media/IMediaSourceControl.h"
#include "Media/IPayloadPipelineObserver.h"
#include "Media/IPayloadToNativeFrameConverterStrategy.h"
#include "Peer/MediaObjectFactory.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Payload.h"
#include "Webrtc/IMediaStreamTrack.h"

#include <cstring>
#include <exception>
#include <sstream>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace {

using media::MediaStatus;
using media::SourceDeviceCapability;
using media::SourceDeviceConstraintSet;
using tavrin::common::RequestStatus;
using tavrin::kovra::MediaTrackOptions;
using tavrin::kovra::UserMediaOptions;

// The stop reason when all tracks have ended and none of them gave a reason of its own.
constexpr const char* kMediaStreamEnded = "media-stream-ended";

// Which capabilities may change while capturing, per media type.
bool MayChangeForVideo(SourceDeviceCapability capability) {
    // An unlisted capability is refused while capturing. Each one listed has a matching step in
    // UpdateVideoSource; a new entry here needs one there too, or the change would be accepted
    // without reaching the control.
    switch (capability) {
        case SourceDeviceCapability::kWidth:
        case SourceDeviceCapability::kHeight:
        case SourceDeviceCapability::kFrameRate:
        case SourceDeviceCapability::kFacingMode:
        case SourceDeviceCapability::kFlashMode:
        case SourceDeviceCapability::kVideoSourceAutoFocusMode:
            return true;
        default:
            return false;
    }
}

// The counterpart for audio is ApplyAcceptedOptions: the echo cancelation mode has its own call
// there, and the other three go together into the choice of the data source. A differing
// kAudioChannels ends in the default case and is refused.
bool MayChangeForAudio(SourceDeviceCapability capability) {
    switch (capability) {
        case SourceDeviceCapability::kFacingMode:
        case SourceDeviceCapability::kLocation:
        case SourceDeviceCapability::kPolarPattern:
        case SourceDeviceCapability::kAudioEchoCancelationMode:
            return true;
        default:
            return false;
    }
}

SourceDeviceConstraintSet SetOf(const MediaTrackOptions& options, SourceDeviceCapability capability) {
    return DeviceCapabilityConstraintHelper::GetSourceDeviceConstraintSet(options.capabilityConstraints, capability);
}

// Compares the constraint sets before any value is resolved from them. A caller that needs a
// single value resolves it afterwards and has to deal with the default it may get.
bool Differs(const MediaTrackOptions& left, const MediaTrackOptions& right, SourceDeviceCapability capability) {
    return SetOf(left, capability) != SetOf(right, capability);
}

// The first capability of one media type that differs and may not change: its refusal; otherwise none, and
// *changed tells whether any capability differs.
boost::optional<std::string> CheckCapabilities(const MediaTrackOptions& current, const MediaTrackOptions& next,
                                               const char* kind, bool (*mayChange)(SourceDeviceCapability),
                                               bool* changed) {
    // The walk visits each integer from kWidth to kAudioChannels, so it relies on the numbering of
    // the enumerators: one placed outside that range would be neither refused nor reported as
    // changed. Both media types walk the whole range. A differing kWidth in the audio options is
    // therefore refused, because MayChangeForAudio does not list it.
    for (int32_t value = static_cast<int32_t>(SourceDeviceCapability::kWidth);
         value <= static_cast<int32_t>(SourceDeviceCapability::kAudioChannels); ++value) {
        const auto capability = static_cast<SourceDeviceCapability>(value);
        if (!Differs(current, next, capability)) {
            continue;
        }
        // *changed may already be true from an earlier capability when a later one is refused, so
        // the flag means something only if no refusal comes back. It is not reset here; the caller
        // starts it at false.
        if (!mayChange(capability)) {
            std::ostringstream refusal;
            refusal << "Changing " << kind << " constraint for capability [" << capability << "] is not supported";
            return refusal.str();
        }
        *changed = true;
    }
    return boost::none;
}

// The refusal of options that cannot replace the current ones while capturing, in the order of checking.
boost::optional<std::string> CheckOptions(const UserMediaOptions& current, const UserMediaOptions& next,
                                          bool* videoChanged, bool* audioChanged) {
    // The sources are handed over at construction and not replaced later, so new options cannot
    // give a track a source it did not start with. When both tracks differ in their enabled state,
    // the refusal names video.
    if (current.video.enabled != next.video.enabled) {
        return std::string("Cannot change enabled state for video. Consider muting the video track instead");
    }
    if (current.audio.enabled != next.audio.enabled) {
        return std::string("Cannot change enabled state for audio. Consider muting the audio track instead");
    }
    // Audio is compared only after video has passed; on a video refusal *audioChanged keeps the
    // value the caller gave it.
    if (auto refusal = CheckCapabilities(current.video, next.video, "video", &MayChangeForVideo, videoChanged)) {
        return refusal;
    }
    return CheckCapabilities(current.audio, next.audio, "audio", &MayChangeForAudio, audioChanged);
}

// The reason of one end of stream; none for an orderly end or a value that is no text.
boost::optional<std::string> ReasonOf(const pipeline::control::ControlPayloadInfo& info) {
    if (info.GetControlValueType() != pipeline::control::ControlValueType::kCString) {
        return boost::none;
    }
    const char* text = info.GetCStringValue();
    // The comparisons are exact and case-sensitive: "Ok" yields no reason, while "ok" would match
    // nothing and come out at the end as the reason itself.
    if (text == nullptr || std::strcmp(text, "Ok") == 0) {
        return boost::none;
    }
    if (std::strcmp(text, "End of File") == 0) {
        return std::string("pipe-ended");
    }
    if (std::strcmp(text, "Failed") == 0) {
        return std::string("pipe-read-error");
    }
    if (std::strcmp(text, "Timeout") == 0) {
        return std::string("pipe-read-timeout");
    }
    return std::string(text);
}

// May be called only inside a catch block: the bare throw rethrows the exception being handled,
// and without one it ends the process through std::terminate. It gives the catch-all handlers
// below a text to log without a second handler for std::exception.
std::string CurrentExceptionText() {
    try {
        throw;
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "unknown exception";
    }
}

std::string TrackText(const std::shared_ptr<webrtc::IMediaStreamTrack>& track) {
    if (!track) {
        return "N/A";
    }
    std::ostringstream text;
    text << *track;
    return text.str();
}

// The microphone that goes with a camera facing mode.
struct MicrophoneChoice {
    // Both fields stay empty for a facing mode without a preferred microphone, and the empty
    // optionals are passed on as they are to SelectDataSourceBasedOnProperties.
    boost::optional<pipeline::SourceDeviceLocation> location;
    boost::optional<media::audio::PolarPattern> polarPattern;
};

// Both camera directions take the upper microphone and differ in the pattern: cardioid favours
// sound from the front more strongly, subcardioid lets in more from the sides and the rear.
MicrophoneChoice MicrophoneFollowingCamera(pipeline::SourceDeviceFacingMode cameraFacingMode) {
    switch (cameraFacingMode) {
        case pipeline::SourceDeviceFacingMode::kUserFacing:
            return {pipeline::SourceDeviceLocation::kUpper, media::audio::PolarPattern::kCardioid};
        case pipeline::SourceDeviceFacingMode::kEnvironmentFacing:
            return {pipeline::SourceDeviceLocation::kUpper, media::audio::PolarPattern::kSubcardioid};
        default:
            return {};
    }
}

}  // namespace

std::shared_ptr<UserMediaStream> UserMediaStream::CreateUserMediaStream(
    const std::shared_ptr<MediaStream>& mediaStream, const UserMediaOptions& options,
    const std::shared_ptr<media::IMediaSource>& videoSource, const std::shared_ptr<media::IMediaSource>& audioSource,
    const std::shared_ptr<event::EventHandlerFactory>& /*eventHandlerFactory*/,
    const std::shared_ptr<const peer::MediaObjectFactory>& mediaObjectFactory,
    const std::shared_ptr<logging::Logger>& logger,
    const std::shared_ptr<media::IPayloadPipelineObserver>& payloadPipelineObserver,
    const std::shared_ptr<PayloadPipelineObserverManager>& payloadPipelineObserverManager,
    const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/,
    const std::shared_ptr<const ISdkContext>& sdkContext) {
    std::shared_ptr<UserMediaStream> stream(new UserMediaStream(mediaStream, options, videoSource, audioSource,
                                                                mediaObjectFactory, logger, payloadPipelineObserver,
                                                                payloadPipelineObserverManager, sdkContext));
    // Registration cannot happen in the constructor: Initialize calls shared_from_this, which
    // needs a shared_ptr that already owns the object. If it throws, releasing that pointer runs
    // the destructor, which stops the media stream.
    stream->Initialize();
    return stream;
}

// remainingTracks_ starts at the number of observers in the manager, the same entries on which
// Initialize registers its end-of-stream handlers, and at 0 without a manager. It is computed from
// the parameter, not from observerManager_, so it does not depend on the order in which the
// members are declared.
UserMediaStream::UserMediaStream(const std::shared_ptr<MediaStream>& mediaStream, const UserMediaOptions& options,
                                 const std::shared_ptr<media::IMediaSource>& videoSource,
                                 const std::shared_ptr<media::IMediaSource>& audioSource,
                                 const std::shared_ptr<const peer::MediaObjectFactory>& mediaObjectFactory,
                                 const std::shared_ptr<logging::Logger>& logger,
                                 const std::shared_ptr<media::IPayloadPipelineObserver>& payloadPipelineObserver,
                                 const std::shared_ptr<PayloadPipelineObserverManager>& payloadPipelineObserverManager,
                                 const std::shared_ptr<const ISdkContext>& sdkContext)
    : mediaStream_(mediaStream),
      videoSource_(videoSource),
      audioSource_(audioSource),
      mediaObjectFactory_(mediaObjectFactory),
      logger_(logger),
      videoObserver_(payloadPipelineObserver),
      observerManager_(payloadPipelineObserverManager),
      sdkContext_(sdkContext),
      endOfStreamRegistrations_(std::make_unique<disposable::DisposableList>()),
      currentOptions_(options),
      remainingTracks_(payloadPipelineObserverManager ? payloadPipelineObserverManager->GetTrackId2Observer().size()
                                                      : 0) {
    // The methods below dereference mediaStream_ without a test, so a null has to be caught here.
    // The sources, the video observer and the observer manager may be null and are tested where
    // they are used.
    TAVRIN_CHECK(mediaStream_, "A valid media stream is required");
}

UserMediaStream::~UserMediaStream() {
    try {
        // The stop comes first, while stopRegistration_ is still held, so that the stopped handler
        // can still stop the sources. An exception leaving a destructor would terminate the
        // process, so it ends in the log.
        mediaStream_->Stop("");
    } catch (...) {
        TAVRIN_LOG(logger_, Error) << "[" << *this << "]: Failed to stop the media stream: " << CurrentExceptionText();
    }
    // The frame and end-of-stream handlers hold weak references that can no longer be locked at
    // this point; the stop handler holds a plain pointer and depends on being removed here.
    stopRegistration_.reset();
    lastFrameRegistration_.reset();
    endOfStreamRegistrations_->Dispose();
}

// The stop handler captures this directly because it must also work for the stop made by the
// destructor, when a weak reference can no longer be locked. The observer handlers capture a weak
// reference, so they do not keep the stream alive and do nothing once it is gone.
void UserMediaStream::Initialize() {
    // The destructor ends this registration before any member goes.
    stopRegistration_ = mediaStream_->RegisterOnStoppedHandler(
        [this](const std::shared_ptr<MediaStream>& /*stream*/, const std::string& reason) {
            OnMediaStreamStopped(reason);
            return true;
        });
    const std::weak_ptr<UserMediaStream> weakSelf = shared_from_this();
    if (videoObserver_) {
        lastFrameRegistration_ = videoObserver_->RegisterLastFrameCapturedOrRenderedReceivedHandler(
            [weakSelf](const std::shared_ptr<const pipeline::Payload>& payload) {
                // The locked pointer keeps the stream alive until the handler returns. If the
                // other owners let go in the meantime, the destructor runs at the end of this
                // handler, on the thread that called it.
                const auto self = weakSelf.lock();
                if (!self) {
                    return false;
                }
                self->OnLastVideoFrameCapturedReceived(payload);
                return true;
            });
    }
    if (observerManager_) {
        // One registration per observer, to match remainingTracks_. A counted track without a
        // handler would hold the countdown above zero, and the ends of the other tracks would not
        // stop the media stream.
        for (const auto& entry : observerManager_->GetTrackId2Observer()) {
            endOfStreamRegistrations_->AddDisposable(entry.second->RegisterEndOfMediaStreamTrackHandler(
                [weakSelf](const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
                           const pipeline::control::ControlPayloadInfo& info) {
                    const auto self = weakSelf.lock();
                    if (!self) {
                        return false;
                    }
                    self->OnEndOfMediaStreamTrackReceived(track, info);
                    return true;
                }));
        }
    }
}

// The last end of stream and the destructor both stop the media stream, not the sources; the
// sources follow from here. The reason is used for the log alone.
void UserMediaStream::OnMediaStreamStopped(const std::string& reason) {
    TAVRIN_LOG(logger_, Info) << "[" << *this << "]: Media stream has been stopped for reason [" << reason
                              << "]. Will stop audio and video sources.";
    StopSource(videoSource_, "video");
    StopSource(audioSource_, "audio");
}

void UserMediaStream::StopSource(const std::shared_ptr<media::IMediaSource>& source, const char* kind) {
    if (!source) {
        return;
    }
    TAVRIN_LOG(logger_, Debug) << "[" << *this << "]: Stopping " << kind << " source";
    // The stop may run on a capture thread (the last end of stream): a failing control is reported, and the
    // other source is still stopped.
    try {
        const auto controls = source->GetControls();
        // A source that offers no controls has nothing to stop and counts as OK.
        const MediaStatus status = controls ? controls->Stop() : MediaStatus::OK;
        if (status != MediaStatus::OK) {
            TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: Failed to stop " << kind << " source with status ["
                                      << status << "]";
        }
    } catch (...) {
        TAVRIN_LOG(logger_, Error) << "[" << *this << "]: Failed to stop " << kind
                                   << " source: " << CurrentExceptionText();
    }
}

void UserMediaStream::OnEndOfMediaStreamTrackReceived(const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
                                                      const pipeline::control::ControlPayloadInfo& info) {
    // Declared outside the locked block so that the reason outlives it: the log and the stop below
    // run without endOfStreamMutex_, and handlers reached by the stop do not find it held.
    std::string stopReason;
    {
        std::unique_lock<std::mutex> lock(endOfStreamMutex_);
        // A surplus end must not reach the decrement, which would carry the count past zero, nor
        // stop the stream a second time. The lock is released before the report is put together.
        if (remainingTracks_ == 0) {
            lock.unlock();
            TAVRIN_DEBUG_ASSERT(false, "[" << *this << "]: Received EOS event from media stream track ["
                                           << TrackText(track) << "] with control payload info [" << info
                                           << "] when we were not expecting any more EOS events.");
            return;
        }
        // The first track that gives a reason decides. With two tracks, "End of File" followed by
        // "Ok" takes the count from 2 to 0 and stops with "pipe-ended"; "Ok" followed by "Timeout"
        // stops with "pipe-read-timeout"; two times "Ok" leaves endReason_ empty and
        // kMediaStreamEnded is used.
        if (!endReason_) {
            endReason_ = ReasonOf(info);
        }
        if (--remainingTracks_ != 0) {
            return;
        }
        stopReason = endReason_ ? *endReason_ : kMediaStreamEnded;
    }
    TAVRIN_LOG(logger_, Debug) << "[" << *this
                               << "]: Last media stream track has reported EOS. Will stop now with reason ["
                               << stopReason << "]";
    // Runs on the capture thread of the last track: what the stop throws stays here.
    try {
        mediaStream_->Stop(stopReason);
    } catch (...) {
        TAVRIN_LOG(logger_, Error) << "[" << *this << "]: Failed to stop the media stream with reason [" << stopReason
                                   << "]: " << CurrentExceptionText();
    }
}

// Called through the handler that Initialize registered on videoObserver_, the same object that
// RequestLastVideoFrameCaptured asks for a frame. A null payload is logged and the application is
// not called.
void UserMediaStream::OnLastVideoFrameCapturedReceived(const std::shared_ptr<const pipeline::Payload>& payload) {
    if (!payload) {
        TAVRIN_LOG(logger_, Warn) << "[" << *this
                                  << "]: Last video frame captured callback triggered before any frame was captured";
        return;
    }
    TAVRIN_LOG(logger_, Debug) << "[" << *this << "]: Received last video frame captured with SEQ# ["
                               << payload->GetSequenceNumber() << "]";
    LastVideoFrameCapturedReceivedCallback callback;
    {
        // Copied under the lock and called without it: the application may set another callback or
        // apply options from inside its callback, and both take optionsMutex_, which is not
        // recursive.
        std::lock_guard<std::mutex> lock(optionsMutex_);
        callback = lastFrameCallback_;
    }
    if (!callback) {
        return;
    }
    // Runs on the thread of the capture pipeline: neither the conversion nor the application's callback may
    // throw into it.
    try {
        const auto converter = mediaObjectFactory_->videoPayloadToNativeFrameConverterStrategyFactory_->Create();
        const std::shared_ptr<tavrin::kovra::UserMediaStream> self = shared_from_this();
        // The lambda refers to callback and self by reference, so it is valid only until this
        // function returns, and the converter must not keep it for later. A missing converter is
        // reported like a failed conversion.
        const bool converted = converter && converter->TryConvertToNativeFrame(
                                                payload, [&callback, &self](const media::NativeFrameHolder& frame) {
                                                    callback(self, frame.GetFrame());
                                                });
        if (!converted) {
            TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: Unable to convert video payload [" << *payload
                                      << "] to a native frame";
        }
    } catch (...) {
        TAVRIN_LOG(logger_, Error) << "[" << *this
                                   << "]: Failed to deliver the last video frame captured: " << CurrentExceptionText();
    }
}

// Answers kBadRequest when the change is refused or there is no control to carry it out, and
// kFailed when a control reports an error. The new options become the current ones before the
// sources are touched, so log lines written in between already show them.
RequestStatus UserMediaStream::ApplyOptions(const UserMediaOptions& options) {
    // One call at a time: its undo then restores exactly the options it replaced.
    std::lock_guard<std::mutex> applyLock(applyOptionsMutex_);
    UserMediaOptions previousOptions;
    bool videoChanged = false;
    bool audioChanged = false;
    boost::optional<std::string> refusal;
    {
        // Check and replacement happen under one lock, so a concurrent Print sees either the old
        // options or the new ones, not a mixture. A refusal leaves currentOptions_ as it was.
        std::lock_guard<std::mutex> lock(optionsMutex_);
        refusal = CheckOptions(currentOptions_, options, &videoChanged, &audioChanged);
        if (!refusal) {
            previousOptions = currentOptions_;
            currentOptions_ = options;
        }
    }
    // Logged only after the lock is released: writing *this ends in Print, which takes
    // optionsMutex_ itself and would deadlock under it.
    if (refusal) {
        TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: Unable to apply new User Media options [" << options
                                  << "]. Reason: " << *refusal;
        return RequestStatus::kBadRequest;
    }
    // With both tracks equal the sources are left alone. The new options have already been stored,
    // so anything in them outside audio and video is taken over as well.
    if (previousOptions.audio == options.audio && previousOptions.video == options.video) {
        return RequestStatus::kOk;
    }

    // Runs on each exit without a Dismiss, including an exception out of a control, and puts the
    // former options back into currentOptions_. Being declared after applyLock and
    // previousOptions, it runs while that lock is still held and the saved options still exist.
    // The warning is written before optionsMutex_ is taken because Print needs the same mutex.
    system::ScopeExit undo([this, &options, &previousOptions] {
        TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: Unable to apply new User Media options [" << options
                                  << "], will undo";
        std::lock_guard<std::mutex> lock(optionsMutex_);
        currentOptions_ = previousOptions;
    });
    const RequestStatus status = ApplyAcceptedOptions(options, previousOptions, videoChanged, audioChanged);
    if (status == RequestStatus::kOk) {
        undo.Dismiss();
    }
    return status;
}

// Video goes first, and a video failure returns before the audio source is touched. The caller
// learns only the kind of failure; the status of the control goes to the log.
RequestStatus UserMediaStream::ApplyAcceptedOptions(const UserMediaOptions& options,
                                                    const UserMediaOptions& previousOptions, bool videoChanged,
                                                    bool audioChanged) {
    std::shared_ptr<media::video::IVideoSourceControl> videoControl;
    // A failed lookup matters only if a video capability changed; otherwise audio still gets its
    // turn. A lookup that succeeds but leaves the control null means nothing to update, which
    // UpdateVideoSource accepts for video and the null test further down for audio.
    if (!media::MediaSourceHelper::TryGetControlInterface(videoSource_, &videoControl)) {
        if (videoChanged) {
            return RequestStatus::kBadRequest;
        }
    } else if (UpdateVideoSource(videoControl, options, previousOptions) != MediaStatus::OK) {
        return RequestStatus::kFailed;
    }

    std::shared_ptr<media::audio::IAudioSourceControl> audioControl;
    if (!media::MediaSourceHelper::TryGetControlInterface(audioSource_, &audioControl)) {
        return audioChanged ? RequestStatus::kBadRequest : RequestStatus::kOk;
    }
    if (!audioControl) {
        return RequestStatus::kOk;
    }
    if (Differs(previousOptions.audio, options.audio, SourceDeviceCapability::kAudioEchoCancelationMode)) {
        audioControl->SelectAudioEchoCancelationMode(
            SetOf(options.audio, SourceDeviceCapability::kAudioEchoCancelationMode)
                .GetExactIdealOrDefault(media::audio::AudioEchoCancelationMode::Undefined));
    }
    // The microphone follows the camera only while the new audio options name no facing mode or
    // location. It is then chosen anew in two cases: the facing mode of an enabled camera changed,
    // or the previous options had a microphone choice that has now been dropped, which hands the
    // decision back to the camera even if the camera itself stays the same.
    const bool followsCamera =
        !UserMediaOptionsHelper::HasCustomMicrophoneLocationOrOrientationOptions(options) &&
        ((options.video.enabled &&
          Differs(previousOptions.video, options.video, SourceDeviceCapability::kFacingMode)) ||
         UserMediaOptionsHelper::HasCustomMicrophoneLocationOrOrientationOptions(previousOptions));
    if (followsCamera) {
        // With the camera at kUserFacing the call receives that mode, kUpper and kCardioid; with
        // no facing mode constrained it receives kUndefined and two empty optionals.
        const auto cameraFacingMode = SetOf(options.video, SourceDeviceCapability::kFacingMode)
                                          .GetExactIdealOrDefault(pipeline::SourceDeviceFacingMode::kUndefined);
        const MicrophoneChoice choice = MicrophoneFollowingCamera(cameraFacingMode);
        audioControl->SelectDataSourceBasedOnProperties(cameraFacingMode, choice.location, choice.polarPattern);
    } else if (Differs(previousOptions.audio, options.audio, SourceDeviceCapability::kLocation) ||
               Differs(previousOptions.audio, options.audio, SourceDeviceCapability::kFacingMode) ||
               Differs(previousOptions.audio, options.audio, SourceDeviceCapability::kPolarPattern)) {
        // Here the audio options decide. All three properties are sent even if just one changed,
        // because the call carries the complete choice: a new location alone still repeats the
        // facing mode and the pattern. An unconstrained property goes out as kUndefined or
        // kUnknown, not as an empty optional.
        audioControl->SelectDataSourceBasedOnProperties(
            SetOf(options.audio, SourceDeviceCapability::kFacingMode)
                .GetExactIdealOrDefault(pipeline::SourceDeviceFacingMode::kUndefined),
            SetOf(options.audio, SourceDeviceCapability::kLocation)
                .GetExactIdealOrDefault(pipeline::SourceDeviceLocation::kUnknown),
            SetOf(options.audio, SourceDeviceCapability::kPolarPattern)
                .GetExactIdealOrDefault(media::audio::PolarPattern::kUnknown));
    }
    // The selections above are made without looking at a result, so this status is where an audio
    // failure shows. It has to come after them, and it is also called when no audio constraint
    // changed.
    const MediaStatus status = audioControl->EnsurePendingUpdatesApplied();
    if (status != MediaStatus::OK) {
        TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: Unable to apply audio source updates. Status [" << status
                                  << "]";
        return RequestStatus::kFailed;
    }
    return RequestStatus::kOk;
}

// Sends only the constraints that differ, one group after the other, and returns at the first
// status other than OK, so later groups are not sent. ApplyAcceptedOptions turns each such status
// into kFailed.
MediaStatus UserMediaStream::UpdateVideoSource(const std::shared_ptr<media::video::IVideoSourceControl>& control,
                                               const UserMediaOptions& options,
                                               const UserMediaOptions& previousOptions) {
    if (!control) {
        return MediaStatus::OK;
    }
    const MediaTrackOptions& next = options.video;
    const MediaTrackOptions& previous = previousOptions.video;

    if (Differs(previous, next, SourceDeviceCapability::kFacingMode)) {
        constexpr auto kUndefined = pipeline::SourceDeviceFacingMode::kUndefined;
        const auto facingMode = SetOf(next, SourceDeviceCapability::kFacingMode).GetExactIdealOrDefault(kUndefined);
        // The control takes one definite mode, not a constraint set, so a change that resolves to
        // the default kUndefined is not sent.
        if (facingMode == kUndefined) {
            TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: Facing mode [" << facingMode << "] not recognized";
            return MediaStatus::SettingNotSupported;
        }
        const MediaStatus status = control->SetPreferredFacingMode(facingMode);
        if (status != MediaStatus::OK) {
            TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: Unable to update preferred video facing mode to ["
                                      << facingMode << "]. Status is [" << status << "]";
            return status;
        }
        TAVRIN_LOG(logger_, Info)
            << "[" << *this << "]: Updated video facing mode from ["
            << SetOf(previous, SourceDeviceCapability::kFacingMode).GetExactIdealOrDefault(kUndefined) << "] to ["
            << facingMode << "]";
    }

    if (Differs(previous, next, SourceDeviceCapability::kFlashMode)) {
        constexpr auto kUndefined = media::SourceDeviceFlashMode::kUndefined;
        const auto flashMode = SetOf(next, SourceDeviceCapability::kFlashMode).GetExactIdealOrDefault(kUndefined);
        // The same rule as for the facing mode: new options that drop the flash constraint differ
        // from the previous ones but resolve to kUndefined, and the control is not called.
        if (flashMode == kUndefined) {
            TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: Flash mode [" << flashMode << "] not recognized";
            return MediaStatus::SettingNotSupported;
        }
        const MediaStatus status = control->SetPreferredFlashMode(flashMode);
        if (status != MediaStatus::OK) {
            TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: Unable to update preferred video flash mode to ["
                                      << flashMode << "]. Status is [" << status << "]";
            return status;
        }
        TAVRIN_LOG(logger_, Info)
            << "[" << *this << "]: Updated video flash mode from ["
            << SetOf(previous, SourceDeviceCapability::kFlashMode).GetExactIdealOrDefault(kUndefined) << "] to ["
            << flashMode << "]";
    }

    // Width and height travel in one call, so a change in either sends both: going from 1280 x 720
    // to 1280 x 960 hands over the unchanged width again.
    if (Differs(previous, next, SourceDeviceCapability::kWidth) ||
        Differs(previous, next, SourceDeviceCapability::kHeight)) {
        const auto width = SetOf(next, SourceDeviceCapability::kWidth);
        const auto height = SetOf(next, SourceDeviceCapability::kHeight);
        const MediaStatus status = control->SetResolutionConstraints(width, height);
        if (status != MediaStatus::OK) {
            TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: Unable to update video resolution constraint to [" << width
                                      << "] x [" << height << "]. Status is [" << status << "]";
            return status;
        }
        TAVRIN_LOG(logger_, Info) << "[" << *this << "]: Updated video resolution constraint from ["
                                  << SetOf(previous, SourceDeviceCapability::kWidth) << "] x ["
                                  << SetOf(previous, SourceDeviceCapability::kHeight) << "] to [" << width << "] x ["
                                  << height << "]";
    }

    // The set is handed over whole, so there is no default to reject here; whether the frame rate
    // can be met is left to the status the control returns.
    if (Differs(previous, next, SourceDeviceCapability::kFrameRate)) {
        const auto frameRate = SetOf(next, SourceDeviceCapability::kFrameRate);
        const MediaStatus status = control->SetFrameRateConstraints(frameRate);
        if (status != MediaStatus::OK) {
            TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: Unable to update video frame rate constraint to ["
                                      << frameRate << "]. Status is [" << status << "]";
            return status;
        }
        TAVRIN_LOG(logger_, Info) << "[" << *this << "]: Updated video frame rate constraint from ["
                                  << SetOf(previous, SourceDeviceCapability::kFrameRate) << "] to [" << frameRate
                                  << "]";
    }

    // Also passed as a whole set. As the last group, it is reached only when the changes before it
    // were accepted.
    if (Differs(previous, next, SourceDeviceCapability::kVideoSourceAutoFocusMode)) {
        const auto autoFocus = SetOf(next, SourceDeviceCapability::kVideoSourceAutoFocusMode);
        const MediaStatus status = control->SetAutoFocusModeConstraints(autoFocus);
        if (status != MediaStatus::OK) {
            TAVRIN_LOG(logger_, Warn) << "[" << *this << "]: Unable to update auto focus constraint to [" << autoFocus
                                      << "]. Status is [" << status << "]";
            return status;
        }
        TAVRIN_LOG(logger_, Info) << "[" << *this << "]: Updated auto focus constraint from ["
                                  << SetOf(previous, SourceDeviceCapability::kVideoSourceAutoFocusMode) << "] to ["
                                  << autoFocus << "]";
    }
    return MediaStatus::OK;
}

std::shared_ptr<tavrin::kovra::MediaStream> UserMediaStream::GetMediaStream() const {
    // The wrapper receives a shared pointer to this object next to the media stream. The cast is
    // needed because shared_from_this yields a pointer to const inside a const method.
    return std::make_shared<MediaStreamWithUserMediaStreamReference>(
        mediaStream_, std::const_pointer_cast<UserMediaStream>(shared_from_this()));
}

void UserMediaStream::SetLastVideoFrameCapturedReceivedCallback(
    const LastVideoFrameCapturedReceivedCallback& callback) {
    // An empty callback turns the delivery off, as OnLastVideoFrameCapturedReceived returns early
    // on it. A delivery that has already made its copy still calls the former one.
    std::lock_guard<std::mutex> lock(optionsMutex_);
    lastFrameCallback_ = callback;
}

void UserMediaStream::SetFrameReadyCallback(const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& track,
                                            const FrameReadyForProcessingCallback& callback) {
    // Without an observer manager the callback is dropped silently. The manager is called with
    // optionsMutex_ held, so nothing it reaches in that call may print this stream or set options
    // on it.
    std::lock_guard<std::mutex> lock(optionsMutex_);
    if (observerManager_) {
        observerManager_->SetFrameReadyCallbackForTrack(track, callback);
    }
}

void UserMediaStream::RequestLastVideoFrameCaptured() {
    TAVRIN_LOG(logger_, Debug) << "[" << *this << "]: Requesting last video frame captured";
    // Without a video observer the request has no effect, and the frame callback is not called for
    // it.
    if (videoObserver_) {
        videoObserver_->RequestLastFrameCapturedOrRendered();
    }
}

void UserMediaStream::Print(std::ostream* stream) const {
    // The options are copied under the lock and written after it, so slow output does not hold up
    // other users of the mutex. Code that holds optionsMutex_ must not print this object.
    UserMediaOptions options;
    {
        std::lock_guard<std::mutex> lock(optionsMutex_);
        options = currentOptions_;
    }
    *stream << "UserMediaStream[This=[" << static_cast<const void*>(this) << "], MediaStream=["
            << static_cast<const system::IPrintable&>(*mediaStream_) << "], CurrentOptions=[" << options << "]]";
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
