#include "Api/Express/StreamHelper.h"

#include "Api/Express/KovraStreamUri.h"
#include "Api/Room/Stream.h"

#include <typeinfo>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

bool StreamHelper::IsActive(const tavrin::room::Stream& stream) {
    // The room's own streams are read without handles to their properties.
    if (typeid(stream) == typeid(api::room::Stream)) {
        return static_cast<const api::room::Stream&>(stream).IsAnyTrackEnabled();
    }
    if (stream.GetObservableAudioState()->GetValue() == tavrin::room::TrackState::TrackEnabled) {
        return true;
    }
    return stream.GetObservableVideoState()->GetValue() == tavrin::room::TrackState::TrackEnabled;
}

bool StreamHelper::IsKovraStream(const tavrin::room::Stream& stream) {
    return static_cast<bool>(KovraStreamUri::TryParse(stream.GetStreamUri()));
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
