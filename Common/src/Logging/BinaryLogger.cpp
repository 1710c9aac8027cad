/*
 * Writes each logged buffer to a binary file of its own. The constructor works out the directory,
 * the name prefix with the start time and the extension, and creates the directory if needed. Log
 * then joins these with the running packet number to get the file name. A disabled logger touches
 * no files and only counts.
 */
#include "Common/Logging/BinaryLogger.h"

#include "Common/Logging/TimeLogging.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/System/Checks.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include <boost/filesystem.hpp>

namespace tavrin {
namespace logging {

BinaryLogger::BinaryLogger(const char* fullFilePath, const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                           bool enabled)
    : timeProvider_(timeProvider), enabled_(enabled) {
    if (!enabled_) {
        return;
    }
    // The path is a pattern, not the file written: for "logs/net.bin", packet number 3 goes to
    // "logs/<time>_net3.bin", where the time is that of construction and is shared by all files of
    // this logger.
    const boost::filesystem::path path(fullFilePath);
    directory_ = path.parent_path().string();
    extension_ = path.extension().string();
    std::ostringstream prefix;
    TimeLogging::TimeToStreamWithMillisecondsForFilename(&prefix, timeProvider_->GetPosixLocalTime());
    prefix << "_" << path.stem().string();
    namePrefix_ = prefix.str();

    const boost::filesystem::path directory(directory_);
    boost::system::error_code status;
    // An empty directory means a bare file name, which lands in the working directory, so there is
    // nothing to create.
    if (directory_.empty() || boost::filesystem::is_directory(directory, status)) {
        return;
    }
    const bool created = boost::filesystem::create_directories(directory);
    // Another process may have made it in between: only a directory that still is not there fails.
    TAVRIN_CHECK(created || boost::filesystem::is_directory(directory, status),
                 "Unable to create fullFilePath for BinaryLogger [" << directory_ << "]");
}

void BinaryLogger::Log(const memory::Buffer2View<const uint8_t*>& view) {
    if (enabled_) {
        const boost::filesystem::path filePath =
            boost::filesystem::path(directory_) / (namePrefix_ + std::to_string(packetCounter_) + extension_);
        const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(filePath.c_str(), "ab"), &std::fclose);
        if (!file) {
            // Saved at once, because building the message may make calls that change errno.
            const int error = errno;
            TAVRIN_DEBUG_ASSERT(false, "Unable to open " << filePath << " for appending. errno [" << error << "] ["
                                                         << std::strerror(error) << "]");
        } else if (view.GetSize() > 0) {
            // The loop reads a fragment before asking whether there is another, so the view must
            // not be empty. For an empty view the file has still been created, with no bytes in
            // it.
            for (auto iterator = view.GetFragmentIterator();;) {
                const auto fragment = iterator.GetFragmentInfo();
                const size_t written = std::fwrite(fragment.data, 1, fragment.size, file.get());
                if (written < fragment.size) {
                    const int error = errno;
                    TAVRIN_DEBUG_ASSERT(false, "Tried to write [" << fragment.size << "] elements but only wrote ["
                                                                  << written << "] elements. errno [" << error << "] ["
                                                                  << filePath << "]");
                }
                if (!iterator.HasNext()) {
                    break;
                }
                iterator = iterator.GetNext();
            }
        }
    }
    // Counts disabled and failed calls too, so the number in a file name is the position of the
    // call among all calls to Log.
    ++packetCounter_;
}

}  // namespace logging
}  // namespace tavrin
