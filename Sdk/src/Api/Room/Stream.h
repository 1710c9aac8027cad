#pragma once

#include "Api/Protocol/StreamData.h"

#include "Sdk/Api/Common/HotObservableProperty.h"
#include "Sdk/Api/Common/ObservablePropertyFactory.h"
#include "Sdk/Room/Stream.h"

#include <memory>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

// A member's stream: URI and type fixed, the two track states observable. No lock of its own.
class Stream : public tavrin::room::Stream {
public:
    using TrackStateProperty = api::common::HotObservableProperty<tavrin::room::TrackState>;

    Stream(const std::string& uri, const tavrin::room::StreamType& type, const tavrin::room::TrackState& audioState,
           const tavrin::room::TrackState& videoState,
           const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory);

    // The snapshot of any stream; an empty handle gives {Presentation, "", TrackDisabled, TrackDisabled}.
    static api::protocol::StreamData GetCurrentState(const std::shared_ptr<const tavrin::room::Stream>& stream);

    const std::string& GetStreamUri() const override { return uri_; }
    const tavrin::room::StreamType& GetStreamType() const override { return type_; }
    std::shared_ptr<tavrin::common::Observable<tavrin::room::TrackState>> GetObservableAudioState() const override {
        return audioState_;
    }
    std::shared_ptr<tavrin::common::Observable<tavrin::room::TrackState>> GetObservableVideoState() const override {
        return videoState_;
    }

    // Whether either track is enabled, read without handles to the properties.
    bool IsAnyTrackEnabled() const {
        return audioState_->GetValue() == tavrin::room::TrackState::TrackEnabled ||
               videoState_->GetValue() == tavrin::room::TrackState::TrackEnabled;
    }

    const std::shared_ptr<TrackStateProperty>& GetAudioStateProperty() const { return audioState_; }
    const std::shared_ptr<TrackStateProperty>& GetVideoStateProperty() const { return videoState_; }

private:
    const std::string uri_;
    const tavrin::room::StreamType type_;
    const std::shared_ptr<TrackStateProperty> audioState_;
    const std::shared_ptr<TrackStateProperty> videoState_;
};

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
