#pragma once

#include <memory>

#include <boost/filesystem/path.hpp>

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {

// A directory of the stream's own (mode 0700) under the system's temporary directory, in which chunk
// files are made with mkstemp (mode 0600): nobody else can plant a name there, and no existing name is
// ever opened. Removed with whatever is left in it when the last reference goes.
class HlsChunkDirectory final {
public:
    // Null when the directory cannot be made.
    static std::shared_ptr<const HlsChunkDirectory> TryCreateHlsChunkDirectory();
    ~HlsChunkDirectory();

    HlsChunkDirectory(const HlsChunkDirectory&) = delete;
    HlsChunkDirectory& operator=(const HlsChunkDirectory&) = delete;

    const boost::filesystem::path& GetPath() const { return path_; }

private:
    explicit HlsChunkDirectory(boost::filesystem::path path) : path_(std::move(path)) {}

    const boost::filesystem::path path_;
};

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
