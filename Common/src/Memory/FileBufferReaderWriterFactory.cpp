#include "Common/Memory/FileBufferReaderWriterFactory.h"

#include "Memory/FileBufferReaderWriter.h"

namespace tavrin {
namespace memory {

FileBufferReaderWriterFactory::FileBufferReaderWriterFactory(const std::shared_ptr<const BufferFactory>& bufferFactory)
    : bufferFactory_(bufferFactory) {}

boost::optional<std::shared_ptr<IBufferReaderWriter>> FileBufferReaderWriterFactory::TryCreateReaderWriter(
    const std::string& location, bool truncate) const {
    auto readerWriter = std::make_shared<FileBufferReaderWriter>(bufferFactory_, location, truncate);
    if (!readerWriter->IsOpen()) {
        // A file that could not be opened is a failure here, not an object whose every call fails later.
        return boost::none;
    }
    return std::shared_ptr<IBufferReaderWriter>(readerWriter);
}

}  // namespace memory
}  // namespace tavrin
