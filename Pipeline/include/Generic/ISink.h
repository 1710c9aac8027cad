#pragma once

namespace tavrin {
namespace pipeline {
namespace generic {

// A stage of a generic pipeline of values.
template <typename T>
class ISink {
public:
    virtual ~ISink() = default;
    virtual void Sink(const T& value) = 0;
};

}  // namespace generic
}  // namespace pipeline
}  // namespace tavrin
