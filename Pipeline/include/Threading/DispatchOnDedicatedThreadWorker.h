#pragma once

#include "Pipeline/Threading/IBufferWorker.h"

namespace tavrin {
namespace pipeline {
namespace threading {

// Passes every payload on at once: the filter becomes a plain thread hop.
class DispatchOnDedicatedThreadWorker : public IBufferWorker {
public:
    // An empty sink throws std::bad_function_call.
    void ProcessIncomingPayload(const std::shared_ptr<Payload>& payload,
                                const MediaSinkHandler2<const std::shared_ptr<Payload>&>& sink) override {
        sink(payload);
    }

    void Print(std::ostream* stream) const override { *stream << "DispatchOnDedicatedThreadWorker[]"; }
};

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
