#pragma once

#include "Pipeline/PayloadFlows.h"

namespace tavrin {
namespace pipeline {

// Passes every payload on unchanged.
class PassThroughFilter : public ISharedPayloadFilter {
public:
    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override { sink(payload); }
    void Print(std::ostream* stream) const override { *stream << "PassThroughFilter[]"; }
};

}  // namespace pipeline
}  // namespace tavrin
