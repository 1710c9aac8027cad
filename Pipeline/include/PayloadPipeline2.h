#pragma once

#include "IPayloadFilter2.h"
#include "IPayloadPipeline2.h"
#include "MediaSinkHandler2.h"

#include <memory>
#include <utility>
#include <vector>

namespace tavrin {
namespace pipeline {

// A chain built once: the head calls filter 0 with the handler of filter 1 and so on; what the last
// filter passes on is discarded. Ownership runs downstream only.
template <typename T>
class PayloadPipeline2 : public IPayloadPipeline2<T>, public std::enable_shared_from_this<PayloadPipeline2<T>> {
public:
    using Filters = std::vector<std::shared_ptr<IPayloadFilter2<T>>>;

    explicit PayloadPipeline2(const Filters& filters) : filters_(filters), head_(CreatePipeline(filters_)) {}

    MediaSinkHandler2<T> CreatePipeline(const Filters& filters) const {
        MediaSinkHandler2<T> current([](T) {});
        for (auto it = filters.rbegin(); it != filters.rend(); ++it) {
            current = MediaSinkHandler2<T>(std::make_shared<const MediaSinkHandler2Data<T>>(*it, std::move(current)));
        }
        return current;
    }

    void ApplyFilters(T payload) override { head_(std::forward<T>(payload)); }

private:
    const Filters filters_;
    const MediaSinkHandler2<T> head_;
};

}  // namespace pipeline
}  // namespace tavrin
