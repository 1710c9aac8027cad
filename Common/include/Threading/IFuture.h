#pragma once

#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/System/IPrintable.h"
#include "Common/Threading/FutureStatus.h"
#include "Common/Threading/IFutureContinuation.h"
#include "Common/Threading/ResultVisitor.h"

#include <chrono>
#include <memory>

namespace tavrin {
namespace threading {

class FutureFactory;

// The reading end of one result: a value of T (for void, the fact of completion) or a failure,
// which is rethrown as the exception it was failed with.
template <typename T>
class IFuture : public system::IPrintable, public disposable::IWrappableInDisposable {
public:
    // Waits for the result; calls the visitor with the value or rethrows the failure.
    virtual void Visit(const ResultVisitor<T>& visitor) = 0;
    virtual void MoveVisit(const MoveResultVisitor<T>& visitor) = 0;
    // Waits until the promise is settled; does not rethrow a failure.
    virtual void Wait() = 0;
    virtual FutureStatus WaitFor(const std::chrono::microseconds& timeout) = 0;
    // The continuation is invoked once, when the promise is settled: on the settling thread, or at
    // once on this thread when it already is. No lock of the future is held while it runs.
    virtual void AddContinuation(const std::weak_ptr<IFutureContinuation>& continuation) = 0;
    virtual const FutureFactory& GetFutureFactory() const = 0;
};

}  // namespace threading
}  // namespace tavrin
