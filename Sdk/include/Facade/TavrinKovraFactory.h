#pragma once

#include "Sdk/Facade/TavrinString.h"

#include <memory>
#include <string>

namespace tavrin {
namespace facade {

class TavrinKovraWrapper;

// Makes streaming sessions; nothing runs until the session is initialised.
class TavrinKovraFactory {
public:
    // On the default backend.
    static std::shared_ptr<TavrinKovraWrapper> createKovra();
    // An empty URI selects the default backend; an absent one is read as "null".
    static std::shared_ptr<TavrinKovraWrapper> createKovra(const TavrinString& backendUri);
};

}  // namespace facade
}  // namespace tavrin
