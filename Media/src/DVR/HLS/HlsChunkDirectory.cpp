/*
 * Owns a uniquely named directory under the system's temporary path and removes it, with
 * everything in it, on destruction. Creation answers a file system failure with null.
 */
#include "Media/DVR/HLS/HlsChunkDirectory.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {

std::shared_ptr<const HlsChunkDirectory> HlsChunkDirectory::TryCreateHlsChunkDirectory() {
    boost::system::error_code error;
    const boost::filesystem::path base = boost::filesystem::temp_directory_path(error);
    if (error) {
        return nullptr;
    }
    const std::string pattern = (base / "tavrin-hls-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable, terminated buffer, which
    // then holds the real path.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp makes the directory with mode 0700.
    if (mkdtemp(name.data()) == nullptr) {
        return nullptr;
    }
    return std::shared_ptr<const HlsChunkDirectory>(new HlsChunkDirectory(boost::filesystem::path(name.data())));
}

HlsChunkDirectory::~HlsChunkDirectory() {
    boost::system::error_code ignored;
    // Errors are dropped because a destructor must not throw; what cannot be removed stays behind.
    boost::filesystem::remove_all(path_, ignored);
}

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
