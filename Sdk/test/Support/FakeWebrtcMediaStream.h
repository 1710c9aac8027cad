#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandler.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IStream.h"

#include <boost/uuid/uuid.hpp>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// An RTP stream that only records the bit-rate overrides published on it.
class FakeWebrtcStream : public webrtc::IStream {
    using Registration = std::unique_ptr<disposable::IDisposable>;

public:
    // Hands out a copy made under the lock, so a test can walk the list while another thread still
    // publishes.
    std::vector<protocol::bitrate::BitRateOverride> Overrides() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return overrides_;
    }

    // Overrides are kept in call order, repeats included. No observer hears of them, because
    // RegisterBitRateOverrideObserver keeps no listener; Overrides() is the way to see them.
    void PublishBitRateOverride(const protocol::bitrate::BitRateOverride& bitRateOverride) override {
        std::lock_guard<std::mutex> lock(mutex_);
        overrides_.push_back(bitRateOverride);
    }

    // The identifier is built anew on each call and carries nothing about this stream, so tests
    // should tell streams apart by pointer.
    protocol::rtp::StreamIdentifier GetStreamId() const override { return protocol::rtp::StreamIdentifier(); }
    std::shared_ptr<protocol::sdp::Sdp> GetSdp() const override { return sdp; }
    // The state is fixed, whatever Close or PublishStreamDataStateChange is called with, which is
    // why the state change registration has nothing to report.
    webrtc::StreamStateType GetState() const override { return webrtc::StreamStateType::kComplete; }
    webrtc::StreamMuteState GetMuteState() const override { return muteState_; }
    // Only stores the value: a change shows through GetMuteState, not through a mute state
    // observer.
    void SetMuteState(const webrtc::StreamMuteState& muteState) override { muteState_ = muteState; }
    void Close() override {}
    // The listener is dropped and the caller gets an empty pointer, so it must cope with holding
    // no registration.
    Registration RegisterOnStateChangeHandler(const webrtc::StreamListener<webrtc::StreamStateType>&) override {
        return nullptr;
    }
    Registration RegisterSenderReportHandler(
        const webrtc::StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>&) override {
        return nullptr;
    }
    Registration RegisterKeyFrameRequestObserver(
        const webrtc::StreamListener<protocol::rtcp::KeyFrameRequest>&) override {
        return nullptr;
    }
    Registration RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        const webrtc::StreamListener<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>&) override {
        return nullptr;
    }
    // Unlike most registrations here this one keeps its listener, which
    // PublishTavrinTemporaryMaximumMediaStreamBitRateNotification then reaches through
    // limitations_. The caller owns the returned registration.
    Registration RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
        const webrtc::StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener)
        override {
        return limitations_->AddListener(listener, "limitation");
    }
    Registration RegisterStreamMuteStateObserver(const webrtc::StreamListener<webrtc::StreamMuteState>&) override {
        return nullptr;
    }
    Registration RegisterStreamDataStateChangeObserver(
        const webrtc::StreamListener<webrtc::StreamDataState>& listener) override {
        return dataStates_->AddListener(listener, "data state");
    }
    Registration RegisterBitRateOverrideObserver(
        const webrtc::StreamListener<protocol::bitrate::BitRateOverride>&) override {
        return nullptr;
    }
    Registration RegisterNewFrameObserver(const webrtc::StreamListener<protocol::rtp::NewFrame>&) override {
        return nullptr;
    }
    // The request is discarded without a record, so a test cannot check afterwards that it was
    // published.
    void PublishTemporaryMaximumMediaStreamBitRate(
        const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest&) override {}
    void PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
        const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) override {
        limitations_->Trigger(notification);
    }
    // Feeds the listeners of RegisterStreamDataStateChangeObserver. The fake stores no data state
    // of its own, and GetState does not follow it.
    void PublishStreamDataStateChange(const webrtc::StreamDataState& dataState) override {
        dataStates_->Trigger(dataState);
    }
    std::shared_ptr<webrtc::IStreamSubscription> CreateStreamSubscription(
        const boost::optional<std::shared_ptr<logging::Logger>>&, const boost::optional<boost::uuids::uuid>&,
        const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>&,
        const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>&) override {
        return nullptr;
    }
    // The parameter takes ownership and nothing stores it, so the disposable is destroyed around
    // the end of this call instead of living as long as the stream.
    void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}
    void Print(std::ostream* stream) const override { *stream << "FakeWebrtcStream"; }

    // The description a renderer reads to learn whether it can render the stream; none by default.
    std::shared_ptr<protocol::sdp::Sdp> sdp;

private:
    // Guards overrides_; mutable so that the const Overrides() can lock it.
    mutable std::mutex mutex_;
    std::vector<protocol::bitrate::BitRateOverride> overrides_;
    webrtc::StreamMuteState muteState_ = webrtc::StreamMuteState::kUnmuted;
    // Event handlers live in shared pointers: their registrations refer back to them.
    std::shared_ptr<event::EventHandler<const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&>>
        limitations_ = std::make_shared<
            event::EventHandler<const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&>>(
            std::make_shared<const disposable::DisposableFactory>());
    std::shared_ptr<event::EventHandler<const webrtc::StreamDataState&>> dataStates_ =
        std::make_shared<event::EventHandler<const webrtc::StreamDataState&>>(
            std::make_shared<const disposable::DisposableFactory>());
};

// A track of one kind over its own recording stream.
class FakeWebrtcTrack : public webrtc::IMediaStreamTrack {
public:
    // Kind and id stay fixed for the life of the track. The media stream filters by kind and
    // returns the first track with a given id, so tracks of one stream need distinct ids.
    FakeWebrtcTrack(protocol::sdp::SdpMediaValueType kind, boost::uuids::uuid id) : kind_(kind), id_(id) {}

    protocol::sdp::SdpMediaValueType GetKind() const override { return kind_; }
    boost::uuids::uuid GetId() const override { return id_; }
    // Returns a reference into the track, valid only as long as the track lives. The label is
    // never set, so the optional is always empty.
    const boost::optional<std::string>& GetLabel() const override { return label_; }
    bool IsEnabled() const override { return enabled_; }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    bool IsMuted() const override { return false; }
    std::unique_ptr<disposable::IDisposable> RegisterOnMuteHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterOnUnMuteHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return nullptr;
    }
    // Derived from ended_ alone: live until the first Stop, then ended for good, as nothing sets
    // the flag back.
    webrtc::MediaStreamTrackReadyState GetReadyState() const override {
        return ended_ ? webrtc::MediaStreamTrackReadyState::kEnded : webrtc::MediaStreamTrackReadyState::kLive;
    }
    std::unique_ptr<disposable::IDisposable> RegisterOnStartedHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return nullptr;
    }
    // No listener is kept although Stop ends the track, so the end of a track can be seen only by
    // asking GetReadyState.
    std::unique_ptr<disposable::IDisposable> RegisterOnEndedHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return nullptr;
    }
    std::shared_ptr<webrtc::IMediaStreamTrack> Clone() const override { return nullptr; }
    void Stop() override { ended_ = true; }
    std::shared_ptr<webrtc::IStream> GetIStream() const override { return stream; }
    void Print(std::ostream* stream) const override { *stream << "FakeWebrtcTrack"; }

    // Public and of the fake's own type, so a test can set sdp or read Overrides() without a cast,
    // while the code under test gets the same object from GetIStream.
    std::shared_ptr<FakeWebrtcStream> stream = std::make_shared<FakeWebrtcStream>();

private:
    const protocol::sdp::SdpMediaValueType kind_;
    const boost::uuids::uuid id_;
    const boost::optional<std::string> label_;
    std::atomic<bool> enabled_{true};
    std::atomic<bool> ended_{false};
};

// A WebRTC media stream whose tracks the test sets; Stop ends it (and raises its ended event on the stopping
// thread) unless told otherwise, as a stream does once all its tracks have ended.
class FakeWebrtcMediaStream : public webrtc::IMediaStream {
public:
    explicit FakeWebrtcMediaStream(Tracks tracks = {}) : tracks_(std::move(tracks)) {}

    // One byte of 0x11 followed by fifteen zero bytes, the same for every instance, so two of
    // these streams cannot be told apart by id.
    boost::uuids::uuid GetId() const override { return boost::uuids::uuid{{0x11}}; }
    boost::uuids::uuid GetLabel() const override { return boost::uuids::uuid{{0x22}}; }
    Tracks GetAudioTracks() const override { return Of(protocol::sdp::SdpMediaValueType::kAudio); }
    Tracks GetVideoTracks() const override { return Of(protocol::sdp::SdpMediaValueType::kVideo); }
    Tracks GetApplicationTracks() const override { return Of(protocol::sdp::SdpMediaValueType::kApplication); }
    // Returns a copy made under the lock. The lookups by kind and id walk such a copy, so they
    // call into the tracks without holding mutex_.
    Tracks GetTracks() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return tracks_;
    }
    // Gives the first match in insertion order, or null when there is none. Entries are
    // dereferenced unchecked, so the track list must hold no null pointers.
    std::shared_ptr<webrtc::IMediaStreamTrack> GetTrackById(boost::uuids::uuid id) const override {
        for (const auto& track : GetTracks()) {
            if (track->GetId() == id) {
                return track;
            }
        }
        return nullptr;
    }
    void AddTrack(const std::shared_ptr<webrtc::IMediaStreamTrack>& track) override {
        std::lock_guard<std::mutex> lock(mutex_);
        tracks_.push_back(track);
    }
    // Compares pointers, not ids, and removes each occurrence: taking a out of {a, b, a} leaves
    // {b}. A track that is not in the list changes nothing.
    void RemoveTrack(const std::shared_ptr<webrtc::IMediaStreamTrack>& track) override {
        std::lock_guard<std::mutex> lock(mutex_);
        tracks_.erase(std::remove(tracks_.begin(), tracks_.end(), track), tracks_.end());
    }
    std::shared_ptr<webrtc::IMediaStream> Clone() const override { return nullptr; }
    bool IsEnded() const override { return ended_; }
    // Each call is counted, but exchange returns the old flag, so the event is raised only by the
    // call that turns it from false to true: two calls give stops == 2 and one event. With
    // endsWhenStopped false the flag is not touched, and a later EndByItself can still raise the
    // event.
    void Stop() override {
        ++stops;
        if (endsWhenStopped && !ended_.exchange(true)) {
            RaiseEnded();
        }
    }
    // Ends by itself, as when its tracks end.
    void EndByItself() {
        if (!ended_.exchange(true)) {
            RaiseEnded();
        }
    }
    // Does not look at ended_, so a caller that may register late should also check IsEnded.
    std::unique_ptr<disposable::IDisposable> RegisterOnEndedHandler(
        const EndedEventHandler::InternalDelegateType& listener) override {
        return endedEvent_->AddListener(listener, "ended");
    }
    std::unique_ptr<disposable::IDisposable> RegisterOnAddTrackHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterOnRemoveTrackHandler(
        const TrackEventHandler::InternalDelegateType&) override {
        return nullptr;
    }
    void Print(std::ostream* stream) const override { *stream << "FakeWebrtcMediaStream"; }

    std::atomic<int> stops{0};
    std::atomic<bool> endsWhenStopped{true};

private:
    // Keeps the order of the tracks. It locks through GetTracks, so it must not be called with
    // mutex_ held: the mutex is not recursive.
    Tracks Of(protocol::sdp::SdpMediaValueType kind) const {
        Tracks selected;
        for (const auto& track : GetTracks()) {
            if (track->GetKind() == kind) {
                selected.push_back(track);
            }
        }
        return selected;
    }

    // Callers set ended_ first, so a listener already sees IsEnded() as true, and no lock is held,
    // so it may call back into the stream. The pointer it gets has no owner behind it: keeping it
    // does not prolong the fake's life, and a weak_ptr made from it is expired at once.
    void RaiseEnded() {
        // The handler takes the stream shared; a fake owned elsewhere hands out a non-owning share.
        endedEvent_->Trigger(std::shared_ptr<webrtc::IMediaStream>(std::shared_ptr<webrtc::IMediaStream>(), this));
    }

    // Guards tracks_ only; the flags and the counter are atomics so that they can be used without
    // it.
    mutable std::mutex mutex_;
    Tracks tracks_;
    std::atomic<bool> ended_{false};
    std::shared_ptr<EndedEventHandler> endedEvent_ =
        std::make_shared<EndedEventHandler>(std::make_shared<const disposable::DisposableFactory>());
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
