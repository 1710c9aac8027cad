#pragma once

#include <memory>

namespace tavrin {
namespace event {
class SingleRegistrationEventHandlerFactory;
}

namespace network {

class ISocketReaderWriter;
class PassThroughSocketReaderWriter;

// Makes reader/writers that name themselves in reads and write completions.
class PassThroughSocketReaderWriterFactory {
public:
    explicit PassThroughSocketReaderWriterFactory(
        const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>&
            singleRegistrationEventHandlerFactory);

    std::shared_ptr<PassThroughSocketReaderWriter> CreatePassThroughSocketReaderWriter(
        const std::shared_ptr<ISocketReaderWriter>& readerWriter) const;

private:
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory> singleRegistrationEventHandlerFactory_;
};

}  // namespace network
}  // namespace tavrin
