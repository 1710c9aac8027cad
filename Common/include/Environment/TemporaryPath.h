#pragma once

#include <boost/filesystem/path.hpp>

namespace tavrin {
namespace environment {

// A unique path under the system temporary directory; whatever lies there when it is destroyed is
// removed with everything under it. Nothing is created on construction.
class TemporaryPath {
public:
    TemporaryPath();
    TemporaryPath(const TemporaryPath&) = delete;
    TemporaryPath& operator=(const TemporaryPath&) = delete;
    ~TemporaryPath();

    const boost::filesystem::path& GetPath() const { return path_; }

private:
    boost::filesystem::path path_;
};

}  // namespace environment
}  // namespace tavrin
