#pragma once

#include "Common/Environment/ICommandLineOptions.h"
#include "Common/Logging/LogLevel.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/date_time/posix_time/posix_time_duration.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/optional.hpp>

namespace tavrin {
namespace logging {

// The "File Logging Options" group: level, directory, names, sizes, disk limits and rotation time
// of the log files. Any file option given without "file-log-level" turns file logging on at Info.
class FileLoggingCommandLineOptions : public environment::ICommandLineOptions {
public:
    struct Options {
        Options();

        bool enableFileRotation = true;
        uint64_t maximumFileSize = 1073741824;
        LogLevel logLevel = LogLevel::Off;
        boost::filesystem::path directory;
        uint64_t maximumUsedDiskSpace = 32212254720;
        uint64_t minimumFreeDiskSpace = 5368709120;
        uint64_t maximumNumberOfFiles = 90;
        std::string nameTemplate = "%Y%m%d-%e.%N.log";
        std::string temporaryNameTemplate = "%e.log";
        // Time of day since midnight; absent for no time-based rotation.
        boost::optional<boost::posix_time::time_duration> rotationTimePoint{boost::posix_time::time_duration(0, 0, 0)};
    };

    static constexpr const char* kFileSize = "file-log-file-size";
    static constexpr const char* kLevel = "file-log-level";
    static constexpr const char* kDirectory = "file-log-directory";
    static constexpr const char* kMaximumUsedDisk = "file-log-max-used-disk";
    static constexpr const char* kMinimumFreeDisk = "file-log-min-free-disk";
    static constexpr const char* kMaximumNumberOfFiles = "file-log-max-num-files";
    static constexpr const char* kNameTemplate = "file-log-name-template";
    static constexpr const char* kTemporaryNameTemplate = "file-log-tmp-name-template";
    static constexpr const char* kRotationTimePoint = "file-log-rotation-time-point";

    static const char* const kLogNameTemplateWildcards[12];
    static const char* const kTemporaryLogNameTemplateWildcards[3];

    explicit FileLoggingCommandLineOptions(const std::function<void(Options*)>& initializer = {});

    void CreateOptions(
        const std::shared_ptr<environment::CommandLineOptionsDescriptionBuilder>& builder) const override;
    // Turns file logging on at Info when a file option is given without a level; never fails.
    bool ValidateOptions(const boost::program_options::variables_map& variables, std::string* error) const override;
    bool IsOptionDefaulted(const std::string& name, const boost::program_options::variables_map& variables) const;

    std::shared_ptr<const Options> GetOptions() const;

    // Accepts an existing directory or a path that does not exist yet; the file sink creates it
    // when it opens. A path naming something other than a directory is refused.
    static bool TryReadDirectory(const std::string& text, boost::filesystem::path* path, std::string* error);
    template <bool Temporary>
    static bool TryReadNameTemplate(const std::string& text, std::string* result, std::string* error);
    // "HH:MM:SS" (optionally ".ffffff"), below 24 hours, or "Unset".
    static bool TryReadOptionalTimeOfDay(const std::string& text,
                                         boost::optional<boost::posix_time::time_duration>* result, std::string* error);
    static bool TryWriteTimeOfDay(const boost::posix_time::time_duration& value, std::string* text, std::string* error);

private:
    static std::shared_ptr<Options> options_;
};

}  // namespace logging
}  // namespace tavrin
