#pragma once

#include "Pipeline/IDynamicSinkFilter.h"

namespace tavrin {
namespace pipeline {

// Hands every payload to the handler given at construction; SetSinkHandler changes nothing.
class StaticSinkFilter : public IDynamicSinkFilter {
public:
    // Throws TavrinException when the handler is null.
    explicit StaticSinkFilter(const SharedPayloadSinkHandler& handler);

    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
    void SetSinkHandler(const SharedPayloadSinkHandler& handler) override;
    void Print(std::ostream* stream) const override { *stream << "StaticSinkFilter[]"; }

private:
    const SharedPayloadSinkHandler handler_;
};

}  // namespace pipeline
}  // namespace tavrin
