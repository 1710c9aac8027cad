#include "Media/MediaCapturePipelineBuilderFactory.h"

#include "Media/IPayloadPipelineBuilder.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {

std::shared_ptr<IPayloadPipelineBuilder> MediaCapturePipelineBuilderFactory::Create(
    const std::shared_ptr<IPipelineFiltersFactory>& /*pipelineFiltersFactory*/) const {
    TAVRIN_FAIL("Capture pipeline builder is not available");
}

}  // namespace media
}  // namespace tavrin
