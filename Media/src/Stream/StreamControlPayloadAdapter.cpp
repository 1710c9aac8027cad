/*
 * Turns mute changes and key frame requests of a stream into control payloads for a render device.
 * Attach registers one observer for each kind of event, and both go through Render, which numbers
 * and stamps the payload before handing it to the device. Attaching several streams adds up their
 * registrations, and the payloads of all of them share one sequence.
 */
#include "Media/Stream/StreamControlPayloadAdapter.h"

#include "Media/IRenderDevice.h"

#include "Common/Environment/ITimeProvider.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtcp/KeyFrameRequest.h"
#include "Webrtc/IStream.h"
#include "Webrtc/StreamMuteState.h"

#include <chrono>

namespace tavrin {
namespace media {
namespace stream {

StreamControlPayloadAdapter::StreamControlPayloadAdapter(
    const std::shared_ptr<IRenderDevice>& renderDevice,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : renderDevice_(renderDevice),
      bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      timeProvider_(timeProvider),
      disposableFactory_(disposableFactory) {}

void StreamControlPayloadAdapter::Attach(const std::shared_ptr<webrtc::IStream>& stream,
                                         const std::shared_ptr<webrtc::IStream>& /*secondStream*/) {
    // The observers hold a weak pointer, so the stream does not keep the adapter alive through
    // them. shared_from_this needs the adapter to be owned by a shared_ptr already, so Attach
    // cannot be called from the constructor.
    const std::weak_ptr<StreamControlPayloadAdapter> weakSelf = shared_from_this();
    auto muteRegistration = stream->RegisterStreamMuteStateObserver([weakSelf](const webrtc::StreamMuteState& state) {
        const auto self = weakSelf.lock();
        if (!self) {
            return false;
        }
        self->Render(pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kSetMute,
                                                           state == webrtc::StreamMuteState::kMuted));
        return true;
    });
    auto keyFrameRegistration =
        stream->RegisterKeyFrameRequestObserver([weakSelf](const protocol::rtcp::KeyFrameRequest& /*request*/) {
            const auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            self->Render(
                pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kRequestKeyFrame));
            return true;
        });
    // Both observers are registered before the lock is taken, so the mutex guards just the list
    // and is not held while the stream's code runs.
    std::lock_guard<std::mutex> lock(registrationsMutex_);
    registrations_.push_back(std::move(muteRegistration));
    registrations_.push_back(std::move(keyFrameRegistration));
}

void StreamControlPayloadAdapter::Render(const pipeline::control::ControlPayloadInfo& info) {
    const auto now = pipeline::Payload::TimeStamp(std::chrono::duration_cast<std::chrono::microseconds>(
        timeProvider_->GetSteadyClockTimePoint().time_since_epoch()));
    // One reading of the steady clock serves as both time stamps, so they are equal and unrelated
    // to the time of day. fetch_add returns the old value, so observers running at once on
    // different threads still get different sequence numbers.
    renderDevice_->Render(pipeline::PayloadBuilder()
                              .WithMediaType(pipeline::MediaType::kControl)
                              .WithMediaProtocol(pipeline::MediaProtocol::kTavrin)
                              .WithSequenceNumber(sequenceNumber_.fetch_add(1))
                              .WithLocalTimeStamp(now)
                              .WithTimeStamp(now)
                              .WithPayloadInfo(pipeline::PayloadInfo(info))
                              .BuildPayload());
}

}  // namespace stream
}  // namespace media
}  // namespace tavrin
