#pragma once

#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"

#include <memory>

namespace tavrin {
namespace os {
namespace event {

class IApplicationStatusChangeNotifierFactory {
public:
    virtual ~IApplicationStatusChangeNotifierFactory() = default;

    // A notifier that is already initialised.
    virtual std::shared_ptr<IApplicationStatusChangeNotifier> Create() const = 0;
};

}  // namespace event
}  // namespace os
}  // namespace tavrin
