#pragma once

#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Kovra/RendererOptions.h"
#include "Sdk/Kovra/RendererStartStatus.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/IObservable.h"
#include "Common/Observable/ObservableFactory.h"
#include "Media/Video/NativeRenderLayerReference.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Creates and starts a renderer of a source (a media stream or a subscriber) per subscription.
class RendererStartHelper {
public:
    using RendererObservable =
        observable::IObservable<std::shared_ptr<tavrin::kovra::Renderer>, tavrin::common::RequestStatus>;
    using RenderLayer = std::shared_ptr<const media::video::NativeRenderLayerReference>;

    // Cold: each subscription creates a renderer (with the options when given), starts it on the layer (or
    // without a surface) inside Subscribe and delivers it with completion, or fails with the start's status
    // (400 for a conflict). A started renderer belongs to whoever keeps the delivered value.
    template <typename Source>
    static std::shared_ptr<RendererObservable> StartRenderer(
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<Source>& source,
        const boost::optional<RenderLayer>& renderLayer,
        const boost::optional<tavrin::kovra::RendererOptions>& rendererOptions) {
        using Subscriber =
            observable::ISubscriber<std::shared_ptr<tavrin::kovra::Renderer>, tavrin::common::RequestStatus>;
        return observableFactory
            ->CreateObservable<std::shared_ptr<tavrin::kovra::Renderer>, tavrin::common::RequestStatus>(
                [logger, source, renderLayer, rendererOptions](
                    const std::shared_ptr<Subscriber>& subscriber) -> std::unique_ptr<disposable::IDisposable> {
                    const std::shared_ptr<tavrin::kovra::Renderer> renderer =
                        rendererOptions ? source->CreateRenderer(*rendererOptions) : source->CreateRenderer();
                    // A source that gives no renderer fails like a renderer that cannot start.
                    const tavrin::kovra::RendererStartStatus status =
                        !renderer                     ? tavrin::kovra::RendererStartStatus::Failed
                        : renderLayer && *renderLayer ? renderer->Start((*renderLayer)->GetLayer())
                                                      : renderer->Start();
                    const tavrin::common::RequestStatus failure = ToRequestStatus(status, logger);
                    if (failure == tavrin::common::RequestStatus::kOk) {
                        subscriber->OnNext(renderer);
                        subscriber->OnCompleted();
                    } else {
                        subscriber->OnError(failure);
                    }
                    return std::make_unique<disposable::NullDisposable>();
                });
    }

private:
    // Logs a failed start at Warn; kOk for a started renderer.
    static tavrin::common::RequestStatus ToRequestStatus(tavrin::kovra::RendererStartStatus status,
                                                         const std::shared_ptr<logging::Logger>& logger);
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
