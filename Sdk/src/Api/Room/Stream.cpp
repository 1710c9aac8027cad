/*
 * Implements a stream whose URI and type are fixed and whose two track states are observable,
 * along with a comparison of stream handles by content and a copy of a stream into a plain
 * protocol record.
 */
#include "Api/Room/Stream.h"

namespace tavrin {
namespace room {

// Track states are left out on purpose of identity: two handles with the same type and URI are
// equal even if one has audio disabled.
bool operator==(const std::shared_ptr<Stream>& left, const std::shared_ptr<Stream>& right) {
    if (left.get() == right.get()) {
        return true;
    }
    // Two null handles were already equal above, so at most one is null here.
    if (!left || !right) {
        return false;
    }
    return left->GetStreamType() == right->GetStreamType() && left->GetStreamUri() == right->GetStreamUri();
}

}  // namespace room

namespace sdk {
namespace api {
namespace room {

Stream::Stream(const std::string& uri, const tavrin::room::StreamType& type, const tavrin::room::TrackState& audioState,
               const tavrin::room::TrackState& videoState,
               const std::shared_ptr<const api::common::ObservablePropertyFactory>& /*observablePropertyFactory*/)
    : uri_(uri),
      type_(type),
      audioState_(TrackStateProperty::CreateHotObservableProperty(audioState)),
      videoState_(TrackStateProperty::CreateHotObservableProperty(videoState)) {}

api::protocol::StreamData Stream::GetCurrentState(const std::shared_ptr<const tavrin::room::Stream>& stream) {
    if (!stream) {
        return api::protocol::StreamData{tavrin::room::StreamType::Presentation, "",
                                         tavrin::room::TrackState::TrackDisabled,
                                         tavrin::room::TrackState::TrackDisabled};
    }
    // The two track states are read one after the other, so a change in between can pair an older
    // audio state with a newer video state.
    api::protocol::StreamData data;
    data.Type = stream->GetStreamType();
    data.Uri = stream->GetStreamUri();
    data.AudioState = stream->GetObservableAudioState()->GetValue();
    data.VideoState = stream->GetObservableVideoState()->GetValue();
    return data;
}

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
