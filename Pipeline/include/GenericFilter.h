#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"

#include <functional>
#include <ostream>
#include <string>
#include <utility>

namespace tavrin {
namespace pipeline {

// A filter made of a name and a function that takes each payload and the next sink.
template <typename T>
class GenericFilter final : public IPayloadFilter2<T> {
public:
    using FunctionType = std::function<void(T, const MediaSinkHandler2<T>&)>;

    GenericFilter(FunctionType function, std::string name) : function_(std::move(function)), name_(std::move(name)) {}

    void ApplyFilter(T payload, const MediaSinkHandler2<T>& sink) override {
        function_(std::forward<T>(payload), sink);
    }

    void Print(std::ostream* stream) const override { *stream << "GenericFilter[" << name_ << "]"; }

    const std::string& GetName() const { return name_; }

private:
    const FunctionType function_;
    const std::string name_;
};

}  // namespace pipeline
}  // namespace tavrin
