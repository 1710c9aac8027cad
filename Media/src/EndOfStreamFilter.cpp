/*
 * Watches for the end-of-stream control payload, calls the callback on the calling thread and then
 * hands each payload to the sink unchanged. The ended_ flag is never cleared, so without repeat
 * the callback runs once in the filter's lifetime.
 */
#include "EndOfStreamFilter.h"

#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <ostream>

namespace tavrin {
namespace media {

EndOfStreamFilter::EndOfStreamFilter(const std::shared_ptr<logging::Logger>& logger, const Callback& onEndOfStream,
                                     bool repeat)
    : logger_(logger), onEndOfStream_(onEndOfStream), repeat_(repeat) {}

void EndOfStreamFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                    const pipeline::SharedPayloadSinkHandler& sink) {
    const auto& info = payload->GetPayloadInfo();
    if (payload->GetMediaType() == pipeline::MediaType::kControl &&
        info.GetMediaType() == pipeline::MediaType::kControl &&
        info.GetControlInfo().GetControlPayloadType() == pipeline::control::ControlPayloadType::kEndOfStream) {
        // Setting the flag and reading its old value is one atomic step, so of two threads
        // arriving together only one sees false.
        const bool endedBefore = ended_.exchange(true);
        if (!endedBefore || repeat_) {
            onEndOfStream_(info.GetControlInfo());
        }
    }
    sink(payload);
}

void EndOfStreamFilter::Print(std::ostream* stream) const {
    *stream << "EndOfStreamFilter[ended=" << ended_.load() << "]";
}

}  // namespace media
}  // namespace tavrin
