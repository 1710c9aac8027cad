#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace pipeline {

// Copies the bytes of a container's payload into one contiguous buffer, every time.
class FlatBufferConverterFilter : public IContainerFilter {
public:
    FlatBufferConverterFilter(std::shared_ptr<logging::Logger> logger,
                              std::shared_ptr<memory::BufferFactory> bufferFactory,
                              std::shared_ptr<const PayloadFactory> payloadFactory);

    void ApplyFilter(ContainerFlow container, const ContainerSinkHandler& sink) override;
    void Print(std::ostream* stream) const override { *stream << "FlatBufferConverterFilter[]"; }

private:
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const PayloadFactory> payloadFactory_;
};

}  // namespace pipeline
}  // namespace tavrin
