#include "Common/Threading/NativeThreadAttributeSetterFactory.h"

#include "Threading/AppleThreadAttributeSetter.h"

namespace tavrin {
namespace threading {

std::shared_ptr<INativeThreadAttributeSetter> NativeThreadAttributeSetterFactory::CreateNativeThreadAttributeSetter()
    const {
    return std::make_shared<AppleThreadAttributeSetter>();
}

}  // namespace threading
}  // namespace tavrin
