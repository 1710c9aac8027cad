#pragma once

#include "Pipeline/Generic/ISink.h"

namespace tavrin {
namespace pipeline {
namespace generic {

// A stage that takes values and passes values on to the next stage.
template <typename T>
class IFilter : public ISink<T> {
public:
    virtual void Apply(const T& value) = 0;
};

}  // namespace generic
}  // namespace pipeline
}  // namespace tavrin
