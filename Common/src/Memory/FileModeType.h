#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace memory {

// How a file is opened, with its C stdio mode string.
enum class FileModeType : uint16_t {
    kReadOnly = 0,      // "r": read an existing file
    kUpdate = 1,        // "r+": read and write an existing file, keeping its contents
    kReadAndWrite = 2,  // "w+": create or truncate, then read and write
    kAppend = 3,        // "a": create if needed, write at the end
};

std::ostream& operator<<(std::ostream& stream, const FileModeType& mode);

// Binary files get "b" appended to the mode string; every other value behaves as text.
enum class FileType : uint16_t {
    kBinary = 0,
    kText = 1,
};

}  // namespace memory
}  // namespace tavrin
