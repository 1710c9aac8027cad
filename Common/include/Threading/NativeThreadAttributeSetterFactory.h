#pragma once

#include "Common/Threading/INativeThreadAttributeSetter.h"

#include <memory>

namespace tavrin {
namespace threading {

// Gives every thread a setter of its own.
class NativeThreadAttributeSetterFactory {
public:
    std::shared_ptr<INativeThreadAttributeSetter> CreateNativeThreadAttributeSetter() const;
};

}  // namespace threading
}  // namespace tavrin
