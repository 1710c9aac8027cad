/*
 * Holds the catchers and the setter factory that thread creation shares; a null setter factory is
 * replaced by a default one, while null catchers are kept as given.
 */
#include "Common/Threading/ThreadFactory.h"

namespace tavrin {
namespace threading {

ThreadFactory::ThreadFactory(std::shared_ptr<exceptions::IExceptionCatcher> exceptionCatcher,
                             std::shared_ptr<exceptions::ISignalCatcher> signalCatcher,
                             std::shared_ptr<NativeThreadAttributeSetterFactory> setterFactory)
    : exceptionCatcher_(std::move(exceptionCatcher)),
      signalCatcher_(std::move(signalCatcher)),
      setterFactory_(setterFactory ? std::move(setterFactory)
                                   : std::make_shared<NativeThreadAttributeSetterFactory>()) {}

}  // namespace threading
}  // namespace tavrin
