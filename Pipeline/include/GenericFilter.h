#pragma once

#include "Pipeline/PayloadFlows.h"

#include <functional>
#include <ostream>
#include <string>
#include <utility>

namespace tavrin {
namespace pipeline {

// A named filter made of a function, which receives each payload with the next sink and decides what
// goes on.
class GenericFilter : public ISharedPayloadFilter {
public:
    using Function = std::function<void(SharedPayloadFlow, const SharedPayloadSinkHandler&)>;

    GenericFilter(Function function, std::string name) : function_(std::move(function)), name_(std::move(name)) {}

    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override {
        function_(payload, sink);
    }
    void Print(std::ostream* stream) const override { *stream << "GenericFilter[" << name_ << "]"; }
    const std::string& GetName() const { return name_; }

private:
    const Function function_;
    const std::string name_;
};

}  // namespace pipeline
}  // namespace tavrin
