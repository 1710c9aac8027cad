#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBufferReaderWriterFactory.h"

#include <memory>

namespace tavrin {
namespace memory {

// Creates file reader-writers; a file that cannot be opened gives an empty result.
class FileBufferReaderWriterFactory : public IBufferReaderWriterFactory {
public:
    explicit FileBufferReaderWriterFactory(const std::shared_ptr<const BufferFactory>& bufferFactory);

    boost::optional<std::shared_ptr<IBufferReaderWriter>> TryCreateReaderWriter(const std::string& location,
                                                                                bool truncate) const override;

private:
    const std::shared_ptr<const BufferFactory> bufferFactory_;
};

}  // namespace memory
}  // namespace tavrin
