#include "FlatBufferConverterFilter.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferUtilities.h"
#include "Pipeline/PayloadBuilder.h"

namespace tavrin {
namespace pipeline {

FlatBufferConverterFilter::FlatBufferConverterFilter(std::shared_ptr<logging::Logger> logger,
                                                     std::shared_ptr<memory::BufferFactory> bufferFactory,
                                                     std::shared_ptr<const PayloadFactory> payloadFactory)
    : logger_(std::move(logger)),
      bufferFactory_(std::move(bufferFactory)),
      payloadFactory_(std::move(payloadFactory)) {}

void FlatBufferConverterFilter::ApplyFilter(ContainerFlow container, const ContainerSinkHandler& sink) {
    const std::shared_ptr<const memory::IBuffer>& data = container.payload->GetMediaData();
    const size_t size = data->GetSize();
    std::shared_ptr<memory::Buffer> flat = bufferFactory_->CreateBuffer(size, size);
    if (size != 0) {
        memory::BufferUtilities::CopyIBuffer(flat->GetDirectPointer()->GetPointer(), 0, data, 0, size);
    }
    PayloadBuilder builder(container.payload);
    builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(std::move(flat)));
    container.payload = builder.BuildPayloadWithMoving();
    sink(std::move(container));
}

}  // namespace pipeline
}  // namespace tavrin
