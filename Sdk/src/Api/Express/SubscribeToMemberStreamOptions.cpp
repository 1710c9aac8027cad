#include "Api/Express/SubscribeToMemberStreamOptions.h"

#include "Api/Express/ExpressOptionsPrinting.h"
#include "Api/Express/KovraStreamUri.h"
#include "Api/Express/SubscribeOptions.h"
#include "Api/Express/WildcardStreamTokenHelper.h"
#include "Sdk/Room/Stream.h"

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

bool SubscribeToMemberStreamOptions::TryConvertToSubscribeOptions(
    const std::shared_ptr<const tavrin::room::Stream>& stream,
    std::shared_ptr<const tavrin::express::SubscribeOptions>* out) const {
    if (!stream) {
        return false;
    }
    const boost::optional<KovraStreamUri> uri = KovraStreamUri::TryParse(stream->GetStreamUri());
    if (!uri) {
        return false;
    }
    auto options = std::make_shared<SubscribeOptions>();
    options->StreamId = uri->streamId;
    options->StreamToken = StreamToken ? StreamToken : WildcardStreamTokenHelper::TrySelectToken(Capabilities, *uri);
    options->RendererOptions = RendererOptions;
    options->RendererVideoElement = RendererVideoElement;
    options->SetupFailedCallback = SetupFailedCallback;
    options->StreamEndedCallback = StreamEndedCallback;
    options->MonitorOptions = MonitorOptions;
    options->Capabilities = Capabilities;
    options->ConnectOptions = ConnectOptions;
    options->Tags = Tags;
    options->DoRender = DoRender;
    options->SkipRetryOnUnauthorized = SkipRetryOnUnauthorized;
    *out = std::move(options);
    return true;
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
