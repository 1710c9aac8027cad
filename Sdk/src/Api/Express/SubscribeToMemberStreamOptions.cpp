#include "Api/Express/SubscribeToMemberStreamOptions.h"

#include "Api/Express/ExpressOptionsPrinting.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

void SubscribeToMemberStreamOptions::Print(std::ostream* stream) const {
    using P = ExpressOptionsPrinting;
    *stream << "SubscribeToMemberStreamOptions[RendererOptions=";
    P::Value(stream, RendererOptions);
    *stream << ", RendererVideoElement=" << RendererVideoElement.is_initialized()
            << ", SetupFailedCallback=" << SetupFailedCallback.is_initialized()
            << ", StreamEndedCallback=" << StreamEndedCallback.is_initialized() << ", MonitorOptions=";
    P::Printable(stream, MonitorOptions);
    *stream << ", StreamToken=";
    P::Secret(stream, StreamToken);
    *stream << ", Capabilities=";
    P::List(stream, Capabilities);
    *stream << ", ConnectOptions=";
    P::List(stream, ConnectOptions);
    *stream << ", Tags=";
    P::List(stream, Tags);
    *stream << ", DoRender=" << DoRender << ", SkipRetryOnUnauthorized=" << SkipRetryOnUnauthorized << "]";
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
