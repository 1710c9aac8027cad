/*
 * Writes the options of a remote publication to a stream as one bracketed run of name=value pairs,
 * using the shared printing helpers for all but the duration and the detached flag.
 */
#include "Api/Express/PublishRemoteOptions.h"

#include "Api/Express/ExpressOptionsPrinting.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

void PublishRemoteOptions::Print(std::ostream* stream) const {
    using P = ExpressOptionsPrinting;
    *stream << "PublishRemoteOptions[Capabilities=";
    P::List(stream, Capabilities);
    *stream << ", StreamUri=";
    P::Value(stream, StreamUri);
    *stream << ", ConnectOptions=";
    P::List(stream, ConnectOptions);
    *stream << ", Tags=";
    P::List(stream, Tags);
    *stream << ", PrerollSkipDuration=";
    // Tests whether a duration was given, not its size: zero prints as "0ms", 1500 milliseconds as
    // "1500ms", and an unset one as "N/A".
    if (PrerollSkipDuration) {
        *stream << PrerollSkipDuration->count() << "ms";
    } else {
        *stream << "N/A";
    }
    *stream << ", MaxFrameRateInFramesPerSecond=";
    P::Value(stream, MaxFrameRateInFramesPerSecond);
    *stream << ", ExactFrameRateInFramesPerSecond=";
    P::Value(stream, ExactFrameRateInFramesPerSecond);
    *stream << ", StreamToken=";
    P::Secret(stream, StreamToken);
    *stream << ", IsDetachedPublisher=" << IsDetachedPublisher << "]";
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
