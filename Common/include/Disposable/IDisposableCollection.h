/*
 * Lets code hand over registrations without knowing how or when their holder ends them.
 */
#pragma once

#include "Common/Disposable/IDisposable.h"

#include <memory>

namespace tavrin {
namespace disposable {

class IDisposableCollection {
public:
    virtual ~IDisposableCollection() = default;

    virtual void AddDisposable(std::unique_ptr<IDisposable> disposable) = 0;
};

}  // namespace disposable
}  // namespace tavrin
