#include "Api/Express/JoinChannelOptions.h"

#include "Api/Express/ExpressOptionsPrinting.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

void JoinChannelOptions::Print(std::ostream* stream) const {
    using P = ExpressOptionsPrinting;
    *stream << "JoinChannelOptions[RendererOptions=";
    P::Value(stream, RendererOptions);
    *stream << ", RendererVideoElement=" << RendererVideoElement.is_initialized() << ", StreamSelectionStrategy=";
    P::Value(stream, StreamSelectionStrategy);
    *stream << ", JoinRoomOptions=";
    P::Printable(stream, JoinRoomOptions);
    *stream << ", StreamToken=";
    P::Secret(stream, StreamToken);
    *stream << ", DoRender=" << DoRender << ", SkipRetryOnUnauthorized=" << SkipRetryOnUnauthorized << "]";
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
