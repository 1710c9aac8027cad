#pragma once

#include "Pipeline/IDynamicSinkFilter.h"

#include <mutex>
#include <optional>

namespace tavrin {
namespace pipeline {

// Hands payloads to the latest handler set, from any thread. The handler runs outside the lock, so
// it may replace itself or reach this filter again.
class DynamicSinkFilter : public IDynamicSinkFilter {
public:
    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
    void SetSinkHandler(const SharedPayloadSinkHandler& handler) override;
    void Print(std::ostream* stream) const override { *stream << "DynamicSinkFilter[]"; }

private:
    std::optional<SharedPayloadSinkHandler> handler_;
    std::mutex mutex_;
};

}  // namespace pipeline
}  // namespace tavrin
