/*
 * Builds socket decorators that each get a message reader manager of their own, while the reader
 * factory, disposable factory, time provider and logger are shared by every decorator this factory
 * makes.
 */
#include "Webrtc/StunUsernameToSharedSocketDecoratorFactory.h"

#include "StunUsernameToSharedSocketDecorator.h"

#include "Protocol/Stun/StunBufferedMessageReaderManager.h"

namespace tavrin {
namespace webrtc {

StunUsernameToSharedSocketDecoratorFactory::StunUsernameToSharedSocketDecoratorFactory(
    const std::shared_ptr<const protocol::stun::parsing::IStunBufferedMessageReaderFactory>& readerFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider, const std::shared_ptr<logging::Logger>& logger)
    : readerFactory_(readerFactory),
      disposableFactory_(disposableFactory),
      timeProvider_(timeProvider),
      logger_(logger) {}

std::shared_ptr<IStunUsernameToSharedSocketDecorator>
StunUsernameToSharedSocketDecoratorFactory::CreateStunUsernameToSharedSocketDecorator() const {
    // The reader manager is created inside the call, so no two decorators receive the same one;
    // making it a member would tie all decorators to a single manager.
    return std::make_shared<StunUsernameToSharedSocketDecorator>(
        std::make_shared<protocol::stun::StunBufferedMessageReaderManager>(readerFactory_, logger_), disposableFactory_,
        timeProvider_, logger_);
}

}  // namespace webrtc
}  // namespace tavrin
