// Compiles the pipeline templates once for both payload flows, so that their errors surface here.
#include "Pipeline/FullFrameThroughputLoggingPayloadFilter.h"
#include "Pipeline/MediaDataBufferTypeEnsuringFilter.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadContainer.h"
#include "Pipeline/PayloadLoggingFilter.h"
#include "Pipeline/PayloadPipelineFactory2.h"

namespace tavrin {
namespace pipeline {

template class PayloadPipeline2<const std::shared_ptr<Payload>&>;
template class PayloadPipeline2<PayloadContainer&&>;
template class PayloadPipelineBuilder2<const std::shared_ptr<Payload>&>;
template class PayloadPipelineBuilder2<PayloadContainer&&>;
template class PayloadPipelineFactory2<const std::shared_ptr<Payload>&>;
template class PayloadPipelineFactory2<PayloadContainer&&>;
template class LoggingPayloadFilter<const std::shared_ptr<Payload>&>;
template class LoggingPayloadFilter<PayloadContainer&&>;
template class MediaDataBufferTypeEnsuringFilter<memory::Buffer2, const std::shared_ptr<Payload>&>;
template class MediaDataBufferTypeEnsuringFilter<memory::IBuffer, const std::shared_ptr<Payload>&>;
template class MediaDataBufferTypeEnsuringFilter<memory::Buffer2, PayloadContainer&&>;
template class MediaDataBufferTypeEnsuringFilter<memory::IBuffer, PayloadContainer&&>;
template class FullFrameThroughputLoggingPayloadFilter<const std::shared_ptr<Payload>&>;
template class FullFrameThroughputLoggingPayloadFilter<PayloadContainer&&>;
template class PayloadLoggingFilter<const std::shared_ptr<Payload>&>;
template class PayloadLoggingFilter<PayloadContainer&&>;

}  // namespace pipeline
}  // namespace tavrin
