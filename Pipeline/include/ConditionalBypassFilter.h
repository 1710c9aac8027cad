#pragma once

#include "Pipeline/PayloadFlows.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace pipeline {

// Runs a payload through the wrapped filter when the predicate holds, around it otherwise; both ways
// lead to the same sink.
class ConditionalBypassFilter : public ISharedPayloadFilter {
public:
    using Predicate = std::function<bool(const std::shared_ptr<Payload>&)>;

    ConditionalBypassFilter(Predicate predicate, std::shared_ptr<ISharedPayloadFilter> filter)
        : predicate_(std::move(predicate)), filter_(std::move(filter)) {}

    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override {
        if (predicate_(payload)) {
            filter_->ApplyFilter(payload, sink);
        } else {
            sink(payload);
        }
    }

    void Print(std::ostream* stream) const override {
        *stream << "ConditionalBypassFilter[useFilterWhenPredicateIsTrue=" << *filter_ << "]";
    }

private:
    const Predicate predicate_;
    const std::shared_ptr<ISharedPayloadFilter> filter_;
};

}  // namespace pipeline
}  // namespace tavrin
