#pragma once

#include <boost/filesystem/path.hpp>

#include "Media/DVR/IChunk.h"

namespace tavrin {
namespace media {
namespace dvr {

// A chunk whose bytes are in a local file; the file stays while any chunk object refers to it.
class ILocalFileChunk : public IChunk {
public:
    virtual const boost::filesystem::path& GetPath() const = 0;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
