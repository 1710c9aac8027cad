#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Webrtc/Master/ApplicationTrackEvents.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// Raises every RTP payload of one slave's application track as a payload message keyed by the
// slave connection's id.
class IApplicationTrackDecodingAdapter {
public:
    virtual ~IApplicationTrackDecodingAdapter() = default;
    virtual std::unique_ptr<disposable::IDisposable> RegisterPayloadMessageHandler(
        const KeyedEventHandler<PayloadPointer>::InternalDelegateType& handler) = 0;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
