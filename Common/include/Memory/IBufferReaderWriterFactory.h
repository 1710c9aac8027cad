#pragma once

#include "Common/Memory/IBufferReaderWriter.h"

#include <memory>
#include <string>

#include <boost/optional.hpp>

namespace tavrin {
namespace memory {

class IBufferReaderWriterFactory {
public:
    virtual ~IBufferReaderWriterFactory() = default;

    // A reader-writer for the location; empty when it cannot be opened. For files, truncate asks
    // for an empty file.
    virtual boost::optional<std::shared_ptr<IBufferReaderWriter>> TryCreateReaderWriter(const std::string& location,
                                                                                        bool truncate) const = 0;
};

}  // namespace memory
}  // namespace tavrin
