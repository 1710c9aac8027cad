#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReaderFactory.h"
#include "Webrtc/IStunUsernameToSharedSocketDecorator.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// Makes the demultiplexer of one shared socket, each with a STUN reader manager of its own.
class StunUsernameToSharedSocketDecoratorFactory {
public:
    // The readers must be of datagram framing.
    StunUsernameToSharedSocketDecoratorFactory(
        const std::shared_ptr<const protocol::stun::parsing::IStunBufferedMessageReaderFactory>& readerFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger);

    std::shared_ptr<IStunUsernameToSharedSocketDecorator> CreateStunUsernameToSharedSocketDecorator() const;

private:
    const std::shared_ptr<const protocol::stun::parsing::IStunBufferedMessageReaderFactory> readerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace webrtc
}  // namespace tavrin
