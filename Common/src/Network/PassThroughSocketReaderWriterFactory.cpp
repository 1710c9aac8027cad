/*
 * Makes pass-through wrappers for callers that have only a reader/writer at hand: the event
 * handler factory is taken once, in the constructor, kept by shared ownership and handed to the
 * static creator on every call, so one factory can serve many wrappers.
 */
#include "Common/Network/PassThroughSocketReaderWriterFactory.h"

#include "Network/PassThroughSocketReaderWriter.h"

namespace tavrin {
namespace network {

PassThroughSocketReaderWriterFactory::PassThroughSocketReaderWriterFactory(
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>& singleRegistrationEventHandlerFactory)
    : singleRegistrationEventHandlerFactory_(singleRegistrationEventHandlerFactory) {}

std::shared_ptr<PassThroughSocketReaderWriter>
PassThroughSocketReaderWriterFactory::CreatePassThroughSocketReaderWriter(
    const std::shared_ptr<ISocketReaderWriter>& readerWriter) const {
    return PassThroughSocketReaderWriter::CreatePassThroughSocketReaderWriter(readerWriter,
                                                                              singleRegistrationEventHandlerFactory_);
}

}  // namespace network
}  // namespace tavrin
