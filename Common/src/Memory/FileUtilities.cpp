/*
 * Wraps stdio streams and boost path queries for callers that want a plain result instead of an
 * exception from the file system. The stream helpers build on one another: the size query saves
 * the position, seeks to the end, takes the position there as the size and seeks back. They keep
 * no state between calls, but they do move the stream they are given, so two threads must not use
 * them on one stream at once.
 */
#include "Memory/FileUtilities.h"

#include "Common/System/Checks.h"

#include <cerrno>

#include <boost/filesystem.hpp>

namespace tavrin {
namespace memory {

std::ostream& operator<<(std::ostream& stream, const FileModeType& mode) {
    switch (mode) {
        case FileModeType::kReadOnly:
            return stream << "kReadOnly";
        case FileModeType::kUpdate:
            return stream << "kUpdate";
        case FileModeType::kReadAndWrite:
            return stream << "kReadAndWrite";
        case FileModeType::kAppend:
            return stream << "kAppend";
    }
    // Reached by a number cast to the enumeration without a matching enumerator; 7 prints as
    // [Unknown tavrin::memory::FileModeType=7].
    return stream << "[Unknown tavrin::memory::FileModeType=" << static_cast<unsigned>(mode) << "]";
}

std::ostream& operator<<(std::ostream& stream, const SeekOriginType& origin) {
    switch (origin) {
        case SeekOriginType::kBeginning:
            return stream << "kBeginning";
        case SeekOriginType::kCurrent:
            return stream << "kCurrent";
        case SeekOriginType::kEnd:
            return stream << "kEnd";
    }
    return stream << "[Unknown tavrin::memory::SeekOriginType=" << static_cast<unsigned>(origin) << "]";
}

bool FileUtilities::DoesFileExist(const std::string& path) {
    const boost::filesystem::path filePath(path);
    try {
        const boost::filesystem::path parent = filePath.parent_path();
        // A bare name such as data.bin has an empty parent path. Asking whether that exists would
        // give false, so the check is skipped and the name is looked up in the working directory.
        if (!parent.empty() && !boost::filesystem::exists(parent)) {
            return false;
        }
        return boost::filesystem::exists(filePath);
    } catch (const boost::filesystem::filesystem_error& error) {
        // Denied access does not show that the file is absent, so the answer is true. A true
        // result is therefore no promise that the file can be opened.
        if (error.code() == boost::system::errc::permission_denied) {
            return true;
        }
        TAVRIN_DEBUG_ASSERT(false, "boost filesystem exists failed with [" << error.code().message() << "]");
        return false;
    }
}

FILE* FileUtilities::SafelyOpenFile(const std::string& path, const FileModeType& mode, const FileType& type) {
    // Indexed by the value of FileModeType, so the order must follow the enumerators: kUpdate is 1
    // and picks r+, which becomes r+b for a binary file.
    static const char* const kModes[] = {"r", "r+", "w+", "a"};
    const auto index = static_cast<size_t>(mode);
    if (index >= sizeof(kModes) / sizeof(kModes[0])) {
        TAVRIN_FAIL("Unexpected FileModeType [" << mode << "] passed to SafelyOpenFile()");
    }
    std::string modeString = kModes[index];
    if (type == FileType::kBinary) {
        modeString += "b";
    }
    FILE* file = std::fopen(path.c_str(), modeString.c_str());
    if (file == nullptr) {
        // The working directory is part of the message because a relative path is resolved against
        // it.
        TAVRIN_DEBUG_ASSERT(false, "Unable to open file with mode ["
                                       << mode << "] at destination [" << path << "] from directory ["
                                       << boost::filesystem::current_path().string() << "]");
    }
    return file;
}

bool FileUtilities::TrySeek(FILE* file, uint64_t offset, const SeekOriginType& origin) {
    if (file == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Need to open the file before you can seek into it.");
        return false;
    }
    if (static_cast<unsigned>(origin) > static_cast<unsigned>(SeekOriginType::kEnd)) {
        TAVRIN_FAIL("Unexpected SeekOriginType [" << origin << "] passed to Seek()");
    }
    // The origin's number is passed on as the whence argument, so the enumerators must keep the
    // values of SEEK_SET, SEEK_CUR and SEEK_END.
    return fseeko(file, static_cast<off_t>(offset), static_cast<int>(origin)) == 0;
}

bool FileUtilities::TryGetCurrentPosition(FILE* file, uint64_t* position) {
    if (file == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Need to open the file before you can get the current position.");
        return false;
    }
    const off_t current = ftello(file);
    if (current == -1) {
        // Copied at once, since building the message may change errno.
        const int error = errno;
        TAVRIN_DEBUG_ASSERT(false, "Not able to determine current file position with error code [" << error << "]");
        return false;
    }
    *position = static_cast<uint64_t>(current);
    return true;
}

bool FileUtilities::TryGetFileSize(FILE* file, uint64_t* size) {
    if (file == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Need to open the file before you can get the size of it.");
        return false;
    }
    uint64_t saved = 0;
    if (!TryGetCurrentPosition(file, &saved)) {
        TAVRIN_DEBUG_ASSERT(false, "Not able to get current position of file while retrieving file size");
        return false;
    }
    if (!TrySeek(file, 0, SeekOriginType::kEnd)) {
        const int error = errno;
        TAVRIN_DEBUG_ASSERT(
            false, "Not able to seek to end of file while retrieving file size with error code [" << error << "]");
        return false;
    }
    // The result is held back rather than returned, so that the position is restored even when
    // measuring failed. With the stream at 10 in a file of 100 bytes, saved is 10, *size becomes
    // 100 and the next seek returns to 10.
    const bool measured = TryGetCurrentPosition(file, size);
    if (!TrySeek(file, saved, SeekOriginType::kBeginning)) {
        const int error = errno;
        TAVRIN_DEBUG_ASSERT(
            false,
            "Not able to seek back to original position while retrieving file size with error code [" << error << "]");
        return false;
    }
    return measured;
}

}  // namespace memory
}  // namespace tavrin
