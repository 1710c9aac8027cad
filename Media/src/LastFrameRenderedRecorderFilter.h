#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>
#include <mutex>

namespace tavrin {
namespace media {

class IPayloadPipelineObserver;

// Remembers the last media payload that passed and hands it to the observer whenever the observer asks for
// the last frame; the answer is an empty payload until one passed. Made only by Create.
class LastFrameRenderedRecorderFilter final : public pipeline::ISharedPayloadFilter {
public:
    // Throws TavrinException without an observer.
    static std::shared_ptr<LastFrameRenderedRecorderFilter> Create(
        const std::shared_ptr<IPayloadPipelineObserver>& observer);

    explicit LastFrameRenderedRecorderFilter(const std::shared_ptr<IPayloadPipelineObserver>& observer);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    void Initialize();
    void OnLastFrameRenderedRequested();

    const std::shared_ptr<IPayloadPipelineObserver> observer_;
    mutable std::mutex mutex_;
    std::shared_ptr<const pipeline::Payload> lastFrame_;
    std::unique_ptr<disposable::IDisposable> registration_;
};

}  // namespace media
}  // namespace tavrin
