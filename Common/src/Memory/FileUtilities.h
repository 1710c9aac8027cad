#pragma once

#include "Memory/FileModeType.h"
#include "Memory/SeekOriginType.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace tavrin {
namespace memory {

// The file-system calls of the file reader and writer. Failures of the file system are warnings and
// a false or null result; a value outside the enumerations throws.
class FileUtilities {
public:
    // Whether something exists at the path; false without looking when its parent folder is missing.
    static bool DoesFileExist(const std::string& path);

    // The open stream (owned by the caller), or null when the file cannot be opened.
    static FILE* SafelyOpenFile(const std::string& path, const FileModeType& mode, const FileType& type);

    static bool TrySeek(FILE* file, uint64_t offset, const SeekOriginType& origin);

    // *position is left untouched on failure.
    static bool TryGetCurrentPosition(FILE* file, uint64_t* position);

    // The size in bytes; the stream's position is the same before and after.
    static bool TryGetFileSize(FILE* file, uint64_t* size);
};

}  // namespace memory
}  // namespace tavrin
