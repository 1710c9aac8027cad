#include "Api/Express/StreamHelper.h"

#include "Api/Express/KovraStreamUri.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

bool StreamHelper::IsActive(const tavrin::room::Stream& stream) {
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
