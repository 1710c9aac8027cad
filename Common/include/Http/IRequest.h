#pragma once

#include "Common/System/IPrintable.h"

namespace tavrin {
namespace http {

// An HTTP request. Implementations are owned by std::shared_ptr (Run requires it); the outcome arrives
// through the request's callbacks (Http/RequestCallbacks.h).
class IRequest : public system::IPrintable {
public:
    ~IRequest() override = default;

    virtual void Abort() = 0;
    virtual void Run() = 0;
};

}  // namespace http
}  // namespace tavrin
