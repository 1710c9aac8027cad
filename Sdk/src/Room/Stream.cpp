#include "Sdk/Room/Stream.h"

#include "Room/MaskedStreamUri.h"

namespace tavrin {
namespace room {

std::ostream& operator<<(std::ostream& stream, const Stream& value) {
    return stream << "Stream[Uri=" << MaskedStreamUri{value.GetStreamUri()} << ", Type=" << value.GetStreamType()
                  << ", AudioState=" << value.GetObservableAudioState()->GetValue()
                  << ", VideoState=" << value.GetObservableVideoState()->GetValue() << "]";
}

}  // namespace room
}  // namespace tavrin
