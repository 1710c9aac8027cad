#pragma once

#include "Pipeline/Generic/ISink.h"

namespace tavrin {
namespace pipeline {
namespace generic {

// The end of a pipeline: takes every value and does nothing.
template <typename T>
class EmptySink final : public ISink<T> {
public:
    void Sink(const T&) override {}
};

}  // namespace generic
}  // namespace pipeline
}  // namespace tavrin
