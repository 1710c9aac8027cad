/*
 * Ends a pipeline by rendering its payloads on a device; nothing goes to the next sink.
 */
#include "Media/RenderDeviceSinkFilter.h"

#include <ostream>

namespace tavrin {
namespace media {

void RenderDeviceSinkFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                         const pipeline::SharedPayloadSinkHandler& /*sink*/) {
    // The filter does not own the device, and payloads arriving after its destruction are dropped.
    if (const auto renderDevice = renderDevice_.lock()) {
        renderDevice->Render(payload);
    }
}

void RenderDeviceSinkFilter::Print(std::ostream* stream) const {
    *stream << "RenderDeviceSinkFilter[]";
}

}  // namespace media
}  // namespace tavrin
