#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Statistics/PointBuilder.h"

#include <memory>

namespace tavrin {
namespace statistics {

// Hands out point builders over one clock; shared by producers.
class PointFactory {
public:
    explicit PointFactory(const std::shared_ptr<environment::ITimeProvider>& timeProvider)
        : timeProvider_(timeProvider) {}

    PointBuilder CreatePointBuilder() const { return PointBuilder(timeProvider_); }

private:
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
};

}  // namespace statistics
}  // namespace tavrin
