#pragma once

#include "IPayloadFilter2.h"
#include "IPayloadFilterDecorator2.h"
#include "IPayloadPipeline2.h"
#include "PayloadPipeline2.h"

#include <memory>
#include <optional>
#include <vector>

namespace tavrin {
namespace pipeline {

// Collects filters in flow order, wrapping each with every decorator registered before it (the last
// registered outermost). Used on one thread while a pipeline is assembled.
template <typename T>
class PayloadPipelineBuilder2 {
public:
    PayloadPipelineBuilder2& AddDecorator(const std::shared_ptr<IPayloadFilterDecorator2<T>>& decorator) {
        decorators_.push_back(decorator);
        return *this;
    }

    PayloadPipelineBuilder2& AddFilter(std::shared_ptr<IPayloadFilter2<T>> filter) {
        std::optional<std::shared_ptr<IPayloadFilter2<T>>> previous;
        if (!filters_.empty()) {
            previous = filters_.back();
        }
        for (const auto& decorator : decorators_) {
            filter = decorator->Decorate(previous, filter);
        }
        filters_.push_back(std::move(filter));
        return *this;
    }

    // Building again gives another pipeline over the same filter objects.
    std::shared_ptr<IPayloadPipeline2<T>> BuildPayloadPipeline() const {
        return std::make_shared<PayloadPipeline2<T>>(filters_);
    }

    const std::vector<std::shared_ptr<IPayloadFilter2<T>>>& GetFilters() const { return filters_; }

private:
    std::vector<std::shared_ptr<IPayloadFilterDecorator2<T>>> decorators_;
    std::vector<std::shared_ptr<IPayloadFilter2<T>>> filters_;
};

}  // namespace pipeline
}  // namespace tavrin
