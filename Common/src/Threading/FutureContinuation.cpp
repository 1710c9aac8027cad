#include "Common/Threading/FutureContinuation.h"

#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace threading {

FutureContinuation::FutureContinuation(FunctionType function) : function_(std::move(function)) {}

void FutureContinuation::Invoke() {
    if (result_) {
        TAVRIN_DEBUG_ASSERT(false, "Future continuations should only be invoked once");
        return;
    }
    result_ = function_();
}

}  // namespace threading
}  // namespace tavrin
