#include "Media/RtpRenderDeviceAdapter.h"

#include "Media/IRenderDevice.h"
#include "Media/RtpDecoderFilter.h"

#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

namespace tavrin {
namespace media {

namespace {

pipeline::SharedPayloadSinkHandler DecodingSink(const std::shared_ptr<RtpDecoderFilter>& decoder,
                                                const std::shared_ptr<IRenderDevice>& renderDevice) {
    IRenderDevice* const device = renderDevice.get();
    pipeline::SharedPayloadSinkHandler render(
        [device](const std::shared_ptr<pipeline::Payload>& payload) { device->Render(payload); });
    RtpDecoderFilter* const rtpDecoder = decoder.get();
    return pipeline::SharedPayloadSinkHandler([rtpDecoder, render](const std::shared_ptr<pipeline::Payload>& payload) {
        rtpDecoder->ApplyFilter(payload, render);
    });
}

}  // namespace

RtpRenderDeviceAdapter::RtpRenderDeviceAdapter(const std::shared_ptr<RtpDecoderFilter>& decoder,
                                               const std::shared_ptr<pipeline::ISharedPayloadFilter>& bufferTypeFilter,
                                               const std::shared_ptr<IRenderDevice>& renderDevice)
    : decoder_(decoder),
      bufferTypeFilter_(bufferTypeFilter),
      renderDevice_(renderDevice),
      decodingSink_(DecodingSink(decoder_, renderDevice_)) {}

void RtpRenderDeviceAdapter::HandleRtpMessage(const std::shared_ptr<pipeline::Payload>& message) const {
    bufferTypeFilter_->ApplyFilter(message, decodingSink_);
}

}  // namespace media
}  // namespace tavrin
