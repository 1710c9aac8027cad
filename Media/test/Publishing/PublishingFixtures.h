/*
 * Gives publishing tests both ends of the road: a source the test pushes payloads into, and a
 * collector on a real stream. A test makes a track with PublishingStreams, opens ReceivedPayloads
 * on the track's stream, publishes a PushedSource into the track and calls Push; what got through
 * is then read with Get. Subscribe before anything is pushed or started, so that the first
 * payloads are counted too. The counters are atomic and the collected payloads sit behind a mutex,
 * because real sources deliver on other threads.
 */
#pragma once

#include "WebrtcTest/StreamTestServices.h"

#include "Media/IMediaSource.h"
#include "Media/IMediaSourceControl.h"
#include "Media/IRenderDevice.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

#include <boost/uuid/nil_generator.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace test {

// A track over a real stream: only the kind, the stream and Stop matter to publishing.
class StreamTrack final : public webrtc::IMediaStreamTrack {
public:
    StreamTrack(protocol::sdp::SdpMediaValueType kind, std::shared_ptr<webrtc::IStream> stream, std::string name)
        : kind_(kind), stream_(std::move(stream)), name_(std::move(name)) {}

    protocol::sdp::SdpMediaValueType GetKind() const override { return kind_; }
    boost::uuids::uuid GetId() const override { return boost::uuids::nil_uuid(); }
    const boost::optional<std::string>& GetLabel() const override { return label_; }
    bool IsEnabled() const override { return true; }
    void SetEnabled(bool /*enabled*/) override {}
    bool IsMuted() const override { return false; }
    // The listener is dropped and no registration comes back. The started and ended handlers do
    // the same, so code that waits for one of these events on this track would wait forever.
    std::unique_ptr<disposable::IDisposable> RegisterOnMuteHandler(
        const TrackEventHandler::InternalDelegateType& /*listener*/) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterOnUnMuteHandler(
        const TrackEventHandler::InternalDelegateType& /*listener*/) override {
        return nullptr;
    }
    // Derived from the stop count: the first Stop turns kLive into kEnded, later ones change only
    // the count.
    webrtc::MediaStreamTrackReadyState GetReadyState() const override {
        return stops_ == 0 ? webrtc::MediaStreamTrackReadyState::kLive : webrtc::MediaStreamTrackReadyState::kEnded;
    }
    std::unique_ptr<disposable::IDisposable> RegisterOnStartedHandler(
        const TrackEventHandler::InternalDelegateType& /*listener*/) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterOnEndedHandler(
        const TrackEventHandler::InternalDelegateType& /*listener*/) override {
        return nullptr;
    }
    std::shared_ptr<webrtc::IMediaStreamTrack> Clone() const override { return nullptr; }
    void Stop() override { ++stops_; }
    std::shared_ptr<webrtc::IStream> GetIStream() const override { return stream_; }
    void Print(std::ostream* stream) const override { *stream << "StreamTrack[" << name_ << "]"; }

    int Stops() const { return stops_; }

private:
    const protocol::sdp::SdpMediaValueType kind_;
    const std::shared_ptr<webrtc::IStream> stream_;
    const std::string name_;
    // Stays empty, but has to be a member because GetLabel returns a reference to it.
    const boost::optional<std::string> label_;
    std::atomic<int> stops_{0};
};

// Real stream origins with one media section each, and subscriptions that collect what reaches them.
struct PublishingStreams {
    webrtc::test::StreamTestServices services;

    // One VP8 format, payload type 96 on a 90 kHz clock. SSRC 555 ends the section with
    // "a=ssrc:555 cname:publishing-test", and published device frames carry that number as their
    // payload identifier.
    static std::string VideoSection(uint32_t ssrc) {
        return "m=video 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\na=rtpmap:96 VP8/90000\na=ssrc:" +
               std::to_string(ssrc) + " cname:publishing-test\n";
    }

    // Any type but kVideo gets the audio section. The session lines go first, as SDP requires.
    std::shared_ptr<webrtc::IStreamOrigin> Origin(pipeline::MediaType mediaType, uint32_t ssrc) const {
        const auto section = mediaType == pipeline::MediaType::kVideo
                                 ? VideoSection(ssrc)
                                 : webrtc::test::StreamTestServices::AudioSection(ssrc);
        return services.streamFactory->CreateStreamOrigin(
            services.Read(webrtc::test::StreamTestServices::SessionLines() + section));
    }

    // Each call makes a new origin, so two tracks share no stream. The SSRC is also in the name: 9
    // prints as "StreamTrack[ssrc 9]".
    std::shared_ptr<StreamTrack> Track(pipeline::MediaType mediaType, uint32_t ssrc) const {
        return std::make_shared<StreamTrack>(mediaType == pipeline::MediaType::kVideo
                                                 ? protocol::sdp::SdpMediaValueType::kVideo
                                                 : protocol::sdp::SdpMediaValueType::kAudio,
                                             Origin(mediaType, ssrc), "ssrc " + std::to_string(ssrc));
    }
};

// Collects the payloads that reach a stream's subscribers.
class ReceivedPayloads {
public:
    // The handler captures this, so the object must stay where it is; the mutex member already
    // rules out copying and moving.
    explicit ReceivedPayloads(const std::shared_ptr<webrtc::IStream>& stream)
        : subscription_(stream->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none)),
          registration_(subscription_->RegisterRtpMessageHandler(
              [this](const std::shared_ptr<pipeline::Payload>& payload) {
                  std::lock_guard<std::mutex> lock(mutex_);
                  payloads_.push_back(payload);
                  return true;
              },
              "received")) {}

    // Copies under the lock, so the caller can index the result while more payloads arrive.
    std::vector<std::shared_ptr<pipeline::Payload>> Get() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return payloads_;
    }
    size_t Count() const { return Get().size(); }

private:
    // The order of these members matters. The mutex and the vector exist before the handler is
    // registered, and on destruction the registration goes first, then the subscription, and only
    // then the storage the handler writes to.
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<pipeline::Payload>> payloads_;
    const std::shared_ptr<webrtc::IStreamSubscription> subscription_;
    const std::unique_ptr<disposable::IDisposable> registration_;
};

constexpr auto kMediaStatusOk = static_cast<MediaStatus>(0);

// The payload must carry media data. The direct pointer is held in a local until the copy is done.
inline std::vector<uint8_t> Bytes(const pipeline::Payload& payload) {
    const auto& data = payload.GetMediaData();
    const auto pointer = data->GetDirectPointer();
    return std::vector<uint8_t>(pointer->GetPointer(), pointer->GetPointer() + data->GetSize());
}

// Counts what is rendered into it; may be told what to do while rendering.
class CountingDevice final : public IRenderDevice {
public:
    // The count rises before the lock is taken, so Rendered may already include a payload that
    // Last does not return yet.
    void Render(const std::shared_ptr<pipeline::Payload>& payload) override {
        ++rendered_;
        std::lock_guard<std::mutex> lock(mutex_);
        last_ = payload;
        order_.push_back(tag_);
        if (log_ != nullptr) {
            log_->push_back(tag_);
        }
    }
    std::shared_ptr<IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

    // Several devices can share one log, which then shows the order they were served in. The
    // caller owns the vector and must keep it alive while the device renders. Nothing is locked
    // here, so call this before rendering begins.
    void LogInto(std::vector<std::string>* log, std::string tag) {
        log_ = log;
        tag_ = std::move(tag);
    }
    int Rendered() const { return rendered_; }
    std::shared_ptr<pipeline::Payload> Last() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return last_;
    }

private:
    std::atomic<int> rendered_{0};
    mutable std::mutex mutex_;
    std::shared_ptr<pipeline::Payload> last_;
    std::vector<std::string> order_;
    std::vector<std::string>* log_ = nullptr;
    std::string tag_;
};

// A source whose payloads the test pushes; records its attachments and start and stop calls.
class PushedSource final : public IMediaSource,
                           public IMediaSourceControl,
                           public std::enable_shared_from_this<PushedSource> {
public:
    void Attach(const std::weak_ptr<IRenderDevice>& renderDevice) override {
        ++attaches_;
        std::lock_guard<std::mutex> lock(mutex_);
        device_ = renderDevice;
    }
    void Detach() override {
        ++detaches_;
        std::lock_guard<std::mutex> lock(mutex_);
        device_.reset();
    }
    // In a const method shared_from_this points to const, hence the cast. The source must be owned
    // by a shared_ptr.
    std::shared_ptr<IMediaSourceControl> GetControls() const override {
        return std::const_pointer_cast<PushedSource>(shared_from_this());
    }
    // Start's 7 and Stop's 9 differ from each other and from kMediaStatusOk, so a test can tell a
    // result passed on from this source from one a wrapper made itself.
    MediaStatus Start() override {
        ++starts_;
        return static_cast<MediaStatus>(7);
    }
    MediaStatus Stop() override {
        ++stops_;
        return static_cast<MediaStatus>(9);
    }
    void RecoverSignal() override { ++recoveries_; }
    std::shared_ptr<IMediaSourceControl> Unwrap() override { return shared_from_this(); }

    // Takes a strong pointer under the lock and renders after releasing it. The device stays alive
    // for the call, and Attach or Detach can run meanwhile without a deadlock. With no device, or
    // a destroyed one, the payload is dropped.
    void Push(const std::shared_ptr<pipeline::Payload>& payload) {
        std::shared_ptr<IRenderDevice> device;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            device = device_.lock();
        }
        if (device) {
            device->Render(payload);
        }
    }

    std::atomic<int> attaches_{0};
    std::atomic<int> detaches_{0};
    std::atomic<int> starts_{0};
    std::atomic<int> stops_{0};
    std::atomic<int> recoveries_{0};

private:
    std::mutex mutex_;
    std::weak_ptr<IRenderDevice> device_;
};

// Built without media data, since tests tell these payloads apart by pointer; do not hand one to
// Bytes.
inline std::shared_ptr<pipeline::Payload> VideoPayload(uint64_t sequenceNumber) {
    return pipeline::PayloadBuilder()
        .WithMediaType(pipeline::MediaType::kVideo)
        .WithMediaProtocol(pipeline::MediaProtocol::kI420)
        .WithSequenceNumber(sequenceNumber)
        .BuildPayload();
}

inline std::shared_ptr<pipeline::Payload> EndOfStream() {
    return pipeline::PayloadBuilder()
        .WithMediaType(pipeline::MediaType::kControl)
        .WithMediaProtocol(pipeline::MediaProtocol::kTavrin)
        .WithPayloadInfo(pipeline::PayloadInfo(
            pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kEndOfStream)))
        .BuildPayload();
}

}  // namespace test
}  // namespace media
}  // namespace tavrin
