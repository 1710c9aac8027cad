#pragma once

#include "Common/System/Checks.h"
#include "Pipeline/Generic/IFilter.h"

#include <memory>

namespace tavrin {
namespace pipeline {
namespace generic {

// A filter whose sink the pipeline sets once; Sink hands each value to Apply, which passes values on
// through PassOn.
template <typename T>
class Filter : public IFilter<T> {
public:
    void Sink(const T& value) override { this->Apply(value); }

    // Throws when a sink is set already.
    void SetSinkOnce(const std::shared_ptr<ISink<T>>& sink) {
        TAVRIN_CHECK(sink_ == nullptr, "Sink can be set only once at pipeline creation");
        sink_ = sink;
    }

protected:
    // To the next stage; nothing while no sink is set.
    void PassOn(const T& value) const {
        if (sink_ != nullptr) {
            sink_->Sink(value);
        }
    }

private:
    std::shared_ptr<ISink<T>> sink_;
};

}  // namespace generic
}  // namespace pipeline
}  // namespace tavrin
