#include "Common/Environment/TemporaryPath.h"

#include <boost/filesystem/operations.hpp>

namespace tavrin {
namespace environment {

namespace {

constexpr const char* kUniqueNameModel = "%%%%-%%%%-%%%%-%%%%";

}  // namespace

TemporaryPath::TemporaryPath()
    : path_(boost::filesystem::temp_directory_path() / boost::filesystem::unique_path(kUniqueNameModel)) {}

TemporaryPath::~TemporaryPath() {
    // A removal that fails leaves the files behind; a destructor must not throw.
    boost::system::error_code ignored;
    boost::filesystem::remove_all(path_, ignored);
}

}  // namespace environment
}  // namespace tavrin
