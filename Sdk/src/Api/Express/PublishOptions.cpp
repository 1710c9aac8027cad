/*
 * Writes the publish options to a stream as one bracketed run of name=value pairs, leaving the
 * format of most values to the shared printing helpers.
 */
#include "Api/Express/PublishOptions.h"

#include "Api/Express/ExpressOptionsPrinting.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

void PublishOptions::Print(std::ostream* stream) const {
    using P = ExpressOptionsPrinting;
    *stream << "PublishOptions[MediaConstraints=";
    P::Value(stream, MediaConstraints);
    *stream << ", UserMediaStream=" << UserMediaStream.is_initialized() << ", PreviewRendererOptions=";
    // The media stream, preview element and callbacks have only their presence printed, so a set
    // optional holding a null pointer still shows as set.
    P::Value(stream, PreviewRendererOptions);
    *stream << ", PreviewVideoElement=" << PreviewVideoElement.is_initialized()
            << ", SetupFailedCallback=" << SetupFailedCallback.is_initialized()
            << ", StreamEndedCallback=" << StreamEndedCallback.is_initialized() << ", MonitorOptions=";
    P::Printable(stream, MonitorOptions);
    *stream << ", StreamToken=";
    // The token goes through Secret, not Value like other optionals, to keep the class's promise
    // about tokens.
    P::Secret(stream, StreamToken);
    *stream << ", Capabilities=";
    P::List(stream, Capabilities);
    *stream << ", ConnectOptions=";
    P::List(stream, ConnectOptions);
    *stream << ", Tags=";
    P::List(stream, Tags);
    *stream << ", DoRenderPreview=" << DoRenderPreview << ", SkipRetryOnUnauthorized=" << SkipRetryOnUnauthorized
            << "]";
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
