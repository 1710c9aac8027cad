/*
 * Writes a room stream as text, passing its URI through MaskedStreamUri instead of printing it
 * directly.
 */
#include "Sdk/Room/Stream.h"

#include "Api/Common/MaskedStreamUri.h"

namespace tavrin {
namespace room {

// The two states are read one after the other, so the line may mix moments; neither observable may
// be null.
std::ostream& operator<<(std::ostream& stream, const Stream& value) {
    return stream << "Stream[Uri=" << sdk::api::common::MaskedStreamUri{value.GetStreamUri()}
                  << ", Type=" << value.GetStreamType()
                  << ", AudioState=" << value.GetObservableAudioState()->GetValue()
                  << ", VideoState=" << value.GetObservableVideoState()->GetValue() << "]";
}

}  // namespace room
}  // namespace tavrin
