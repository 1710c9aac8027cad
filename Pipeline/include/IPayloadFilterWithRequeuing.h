#pragma once

#include "Common/Disposable/IDisposable.h"
#include "PayloadFlows.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace pipeline {

// A filter that may ask for a payload to be passed through it again, on its own thread, with what
// comes out going to the given sink.
class IPayloadFilterWithRequeuing : public ISharedPayloadFilter {
public:
    // The listener returns false once its target is gone, and is then removed.
    using RequeueRequestDelegate =
        std::function<bool(const std::shared_ptr<Payload>&, const SharedPayloadSinkHandler&)>;

    virtual std::unique_ptr<disposable::IDisposable> RegisterOnRequeueRequestHandler(
        const RequeueRequestDelegate& delegate) = 0;
};

}  // namespace pipeline
}  // namespace tavrin
