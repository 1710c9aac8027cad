#pragma once

#include "Common/Disposable/IWrappableInDisposable.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace media {
class IRenderDevice;
class RtpDecoderFilter;

// Renders the RTP messages of a stream: each message passes the buffer-type filter (which makes sure
// its bytes are held as an IBuffer), then the decoder, into the render device. The chain is built
// once; a message costs no allocation here. Must outlive every call of HandleRtpMessage.
class RtpRenderDeviceAdapter final : public disposable::IWrappableInDisposable {
public:
    RtpRenderDeviceAdapter(const std::shared_ptr<RtpDecoderFilter>& decoder,
                           const std::shared_ptr<pipeline::ISharedPayloadFilter>& bufferTypeFilter,
                           const std::shared_ptr<IRenderDevice>& renderDevice);

    void HandleRtpMessage(const std::shared_ptr<pipeline::Payload>& message) const;

private:
    const std::shared_ptr<RtpDecoderFilter> decoder_;
    const std::shared_ptr<pipeline::ISharedPayloadFilter> bufferTypeFilter_;
    const std::shared_ptr<IRenderDevice> renderDevice_;
    const pipeline::SharedPayloadSinkHandler decodingSink_;
};

}  // namespace media
}  // namespace tavrin
