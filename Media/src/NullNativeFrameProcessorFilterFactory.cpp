/*
 * Supplies a pass-through filter where native frames are not processed; observer and duration are
 * ignored, and the NullDisposable gives callers an object to dispose of as usual.
 */
#include "Media/NullNativeFrameProcessorFilterFactory.h"

#include "Common/Disposable/NullDisposable.h"
#include "Pipeline/PassThroughFilter.h"

namespace tavrin {
namespace media {

std::shared_ptr<pipeline::ISharedPayloadFilter> NullNativeFrameProcessorFilterFactory::CreateFilter(
    const std::shared_ptr<IPayloadPipelineObserver>& /*observer*/,
    const std::shared_ptr<MaxTotalDurationObservable>& /*maxTotalDuration*/,
    std::unique_ptr<disposable::IDisposable>* disposable) const {
    *disposable = std::make_unique<disposable::NullDisposable>();
    return std::make_shared<pipeline::PassThroughFilter>();
}

}  // namespace media
}  // namespace tavrin
