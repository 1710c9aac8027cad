#pragma once

#include "Common/Disposable/IWrappableInDisposable.h"

namespace tavrin {
namespace pipeline {

// An ordered chain of filters run with one call, on the calling thread.
template <typename T>
class IPayloadPipeline2 : public disposable::IWrappableInDisposable {
public:
    ~IPayloadPipeline2() override = default;

    virtual void ApplyFilters(T payload) = 0;
};

}  // namespace pipeline
}  // namespace tavrin
