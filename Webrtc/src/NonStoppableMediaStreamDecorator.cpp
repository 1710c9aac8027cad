/*
 * Wraps a given stream with NonStoppableMediaStream, passing on the two factories this decorator
 * holds; it keeps no state of its own per stream.
 */
#include "Webrtc/NonStoppableMediaStreamDecorator.h"

#include "NonStoppableMediaStream.h"

namespace tavrin {
namespace webrtc {

std::shared_ptr<IMediaStream> NonStoppableMediaStreamDecorator::Decorate(
    const std::shared_ptr<IMediaStream>& stream) const {
    return NonStoppableMediaStream::CreateNonStoppableMediaStream(stream, eventHandlerFactory_, disposableFactory_);
}

}  // namespace webrtc
}  // namespace tavrin
