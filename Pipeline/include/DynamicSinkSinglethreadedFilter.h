#pragma once

#include "Pipeline/IDynamicSinkFilter.h"

#include <optional>

namespace tavrin {
namespace pipeline {

// Hands payloads to the handler set last, without a lock: SetSinkHandler and ApplyFilter come from
// one thread in sequence. It keeps a copy of the handler (one reference count), never a reference to
// the caller's object, which may be gone by the next payload.
class DynamicSinkSinglethreadedFilter : public IDynamicSinkFilter {
public:
    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
    void SetSinkHandler(const SharedPayloadSinkHandler& handler) override { handler_ = handler; }
    void Print(std::ostream* stream) const override { *stream << "DynamicSinkSinglethreadedFilter[]"; }

private:
    std::optional<SharedPayloadSinkHandler> handler_;
};

}  // namespace pipeline
}  // namespace tavrin
