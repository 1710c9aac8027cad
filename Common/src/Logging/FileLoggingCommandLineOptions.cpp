/*
 * Registers the file logging options, checks their text forms and keeps the values in one static
 * Options object shared by the instances. CreateOptions pairs the options that need it with a
 * reader and a writer, which turn text into a value and a value back into text. Name templates are
 * checked by replacing the known wildcards in a scratch copy and looking at what remains, and
 * times of day by writing the parsed value back and comparing. ValidateOptions runs on the
 * finished variables map, since it needs to know which options were given, and may still change
 * the log level.
 */
#include "Common/Logging/FileLoggingCommandLineOptions.h"

#include "Common/Environment/CommandLineArguments.h"
#include "Common/Environment/CommandLineOptionsDescriptionBuilder.h"
#include "Common/Logging/BytesUtilities.h"
#include "Common/Logging/CommonLoggingCommandLineOptions.h"
#include "Common/System/Checks.h"

#include <iomanip>
#include <limits>
#include <sstream>

#include <boost/algorithm/string/trim.hpp>
#include <boost/date_time/posix_time/time_parsers.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/regex.hpp>

namespace tavrin {
namespace logging {
namespace {

using Builder = environment::CommandLineOptionsDescriptionBuilder;

// The value behind "Unset" for the maximum file size and the maximum used disk space. The minimum
// free space uses 0 for this instead, because a lower limit asks for nothing when it is zero.
constexpr uint64_t kUnlimited = std::numeric_limits<uint64_t>::max();
// The rotation time reader compares with this exactly, case included, and the writer prints it, so
// an unset time survives being written and read again.
constexpr const char* kFileLoggingCommandLineOptionsUnset = "Unset";
// A regular expression, not a literal: it matches %N as well as a form with a width such as %5N.
constexpr const char* kOrderingNumberPattern = "%[0-9]*N";

bool WriteText(const std::string& value, std::string* text, std::string*) {
    *text = value;
    return true;
}

const std::string& SizeUnitsText() {
    // Built on the first call rather than during static initialization, so it does not depend on
    // the order in which source files are initialized.
    static const std::string text =
        "(e.g., 1.5GB. Supported units are: " + BytesUtilities::GetSupportedMetricAndBinarySuffixes() +
        ". If units are omitted, it is defaulted to B)";
    return text;
}

BytesUtilities::TryReadBytesImplementation BytesReader(unsigned long unsetValue) {
    return BytesUtilities::TryReadBytesImplementation{true, unsetValue, BytesUtilities::GetErrorHelpString};
}

BytesUtilities::TryWriteBytesImplementation BytesWriter(unsigned long unsetValue) {
    return BytesUtilities::TryWriteBytesImplementation{true, unsetValue};
}

template <size_t Count>
std::string JoinWildcards(const char* const (&wildcards)[Count]) {
    std::string joined;
    for (size_t index = 0; index < Count; ++index) {
        joined += (index == 0 ? "" : ", ");
        joined += wildcards[index];
    }
    return joined;
}

// Replaces every unescaped occurrence of the pattern by X; repeated so that adjacent occurrences,
// which share the character before them, are all found.
void ReplaceWildcard(const std::string& pattern, std::string* text) {
    // The leading group and the run of %% pairs make sure that the pattern's own % is not the
    // second half of an escape. In "%%Y" the %Y is therefore not matched, while in "%%%Y" it is.
    const boost::regex expression("(^|[^%])(?:%%)*(?:" + pattern + ")");
    for (;;) {
        // The ${1} puts back the character in front of the wildcard, which the match has consumed.
        // "%Y%Y" becomes "X%Y" in the first pass and "XX" in the second.
        std::string replaced = boost::regex_replace(*text, expression, "${1}X");
        // The loop ends because each replacement removes at least one % and adds none.
        if (replaced == *text) {
            return;
        }
        text->swap(replaced);
    }
}

// Decides whether a template would give a usable file name; it does not build that name. The array
// length is deduced, so both wildcard lists fit. The error quotes the text as the user typed it,
// before trimming.
template <size_t Count>
bool TryResolveNameTemplate(const std::string& text, const std::string& trimmed, const char* const (&wildcards)[Count],
                            std::string* error) {
    // Scratch copy for the check; the template itself keeps its wildcards.
    std::string working = trimmed;
    for (const char* wildcard : wildcards) {
        ReplaceWildcard(wildcard, &working);
    }
    // The lists hold %N without a width, so numbered forms such as %5N need this extra pass.
    ReplaceWildcard(kOrderingNumberPattern, &working);

    // Known wildcards and escaped percent signs are X by now, so a % that is left starts something
    // unknown.
    const size_t percent = working.find('%');
    if (percent != std::string::npos) {
        // The piece brings its own closing bracket to complete the one opened in the message:
        // "%q.log" reports [%q], and a template ending in a lone % reports [%] character at the
        // end.
        const std::string piece =
            percent + 1 < working.size() ? working.substr(percent, 2) + "]" : std::string("%] character at the end");
        *error = "Name template [" + text +
                 "] is not resolvable to an admissible filename because of unrecognized "
                 "wildcard [" +
                 piece + ". The admissible wildcards are:" + JoinWildcards(wildcards);
        return false;
    }
    // Each wildcard has left an X behind, so an empty copy means that the template was empty. A
    // slash is refused because the template names a file, not a path; the directory has its own
    // option.
    if (working.empty() || working.front() == ' ' || working.find('/') != std::string::npos) {
        *error = "Name template [" + text + "] contains characters, which are not allowed in file names";
        return false;
    }
    return true;
}

}  // namespace

// Serves both the check and the list of admissible wildcards in the error message, so an addition
// here reaches both.
const char* const FileLoggingCommandLineOptions::kLogNameTemplateWildcards[12] = {"%%", "%e", "%p", "%Y", "%y", "%m",
                                                                                  "%d", "%H", "%M", "%S", "%f", "%N"};
// The executable name and process ID stay the same while the process runs, unlike the date and
// time wildcards of the permanent name.
const char* const FileLoggingCommandLineOptions::kTemporaryLogNameTemplateWildcards[3] = {"%%", "%e", "%p"};

std::shared_ptr<FileLoggingCommandLineOptions::Options> FileLoggingCommandLineOptions::options_ =
    std::make_shared<FileLoggingCommandLineOptions::Options>();

FileLoggingCommandLineOptions::Options::Options() {
    // The default object is made during static initialization, where an escaping exception would
    // end the program. This overload reports failure through the error code instead and then
    // leaves the directory empty.
    boost::system::error_code error;
    directory = boost::filesystem::current_path(error);
}

FileLoggingCommandLineOptions::FileLoggingCommandLineOptions(const std::function<void(Options*)>& initializer) {
    ProtectedInitialize(initializer, &options_);
}

void FileLoggingCommandLineOptions::CreateOptions(const std::shared_ptr<Builder>& builder) const {
    const std::string levels = environment::CommandLineArguments::GetCliLogLevelsHelp();
    // Has the signature of the other writers, including the error parameter, which it leaves alone
    // because this conversion has no failure case.
    const auto writeDirectory = [](const boost::filesystem::path& path, std::string* text, std::string*) {
        *text = path.string();
        return true;
    };
    builder->AddSection("File Logging Options")
        .AddOption(Builder::OptionInfo<uint64_t>{kFileSize,
                                                 "Maximum size of individual log file. \"Unset\" enables files of "
                                                 "unlimited size " +
                                                     SizeUnitsText(),
                                                 {},
                                                 {}},
                   BytesReader(kUnlimited), BytesWriter(kUnlimited), &options_->maximumFileSize)
        .AddOption(Builder::OptionInfo<LogLevel>{kLevel, "File log level " + levels, {}, {}},
                   CommonLoggingCommandLineOptions::TryReadLogLevel, CommonLoggingCommandLineOptions::TryWriteLogLevel,
                   &options_->logLevel)
        .AddOption(Builder::OptionInfo<boost::filesystem::path>{kDirectory, "Directory to store log files", {}, {}},
                   TryReadDirectory, writeDirectory, &options_->directory)
        .AddOption(Builder::OptionInfo<uint64_t>{kMaximumUsedDisk,
                                                 "Maximum disk space allowed to be occupied by logs. \"Unset\" enables "
                                                 "unlimited disk space to be used " +
                                                     SizeUnitsText(),
                                                 {},
                                                 {}},
                   BytesReader(kUnlimited), BytesWriter(kUnlimited), &options_->maximumUsedDiskSpace)
        .AddOption(Builder::OptionInfo<uint64_t>{kMinimumFreeDisk,
                                                 "Minimum required free disk space. \"Unset\" enables using entire "
                                                 "disk " +
                                                     SizeUnitsText(),
                                                 {},
                                                 {}},
                   BytesReader(0), BytesWriter(0), &options_->minimumFreeDiskSpace)
        .AddOption(Builder::OptionInfo<uint64_t>{kMaximumNumberOfFiles, "Maximum number of log files", {}, {}},
                   &options_->maximumNumberOfFiles)
        .AddOption(Builder::OptionInfo<std::string>{kNameTemplate,
                                                    "Name pattern for log files (e.g., %Y%m%d_%H%M%S-%e.%N.log. "
                                                    "Supported wildcards are: %% - percent '%' character, %e - name "
                                                    "of executable, %p - process ID, %Y - year, %y - 2-digit year, "
                                                    "%m - month, %d - day, %H - hour, %M - minute, %S - second, %f "
                                                    "- fractional second, %N - file ordering number (supports "
                                                    "optional width specification, e.g., %5N))",
                                                    {},
                                                    {}},
                   TryReadNameTemplate<false>, WriteText, &options_->nameTemplate)
        .AddOption(Builder::OptionInfo<std::string>{kTemporaryNameTemplate,
                                                    std::string("Name pattern for the temporary log file (e.g., "
                                                                "%e.log, may contain %%, %e and %p wildcards for the "
                                                                "'%' character, name of executable and process ID, "
                                                                "respectively), where the most recent log records are "
                                                                "written prior to assigning a permanent name "
                                                                "specified by --") +
                                                        kNameTemplate +
                                                        " argument. When the name pattern is left empty, the temporary "
                                                        "log file is bypassed and a new log file is always created at "
                                                        "startup",
                                                    std::string(),
                                                    {}},
                   TryReadNameTemplate<true>, WriteText, &options_->temporaryNameTemplate)
        .AddOption(
            Builder::OptionInfo<boost::optional<boost::posix_time::time_duration>>{
                kRotationTimePoint,
                "Rotation time point (use format HH:MM:SS, e.g., 11:59:59). \"Unset\" disables time-based "
                "rotation",
                {},
                {}},
            TryReadOptionalTimeOfDay,
            [](const boost::optional<boost::posix_time::time_duration>& value, std::string* text, std::string* error) {
                // The unset case is handled here because TryWriteTimeOfDay takes a plain duration.
                if (!value) {
                    *text = kFileLoggingCommandLineOptionsUnset;
                    return true;
                }
                return TryWriteTimeOfDay(*value, text, error);
            },
            &options_->rotationTimePoint);
}

bool FileLoggingCommandLineOptions::ValidateOptions(const boost::program_options::variables_map& variables,
                                                    std::string*) const {
    static const char* const kOptions[] = {kDirectory,
                                           kFileSize,
                                           kLevel,
                                           kNameTemplate,
                                           kTemporaryNameTemplate,
                                           kMaximumNumberOfFiles,
                                           kMaximumUsedDisk,
                                           kMinimumFreeDisk,
                                           kRotationTimePoint};
    // Stays true if none of the file options was given by the user.
    bool allDefaulted = true;
    for (const char* name : kOptions) {
        allDefaulted = allDefaulted && IsOptionDefaulted(name, variables);
    }
    // Giving some file option without a level is taken as a wish for file logging at Info. With
    // just a directory given, the level becomes Info; with a level given, that level stays; with
    // nothing given, the stored default stays. The method is const but can write here because the
    // options are static.
    if (!allDefaulted && IsOptionDefaulted(kLevel, variables)) {
        options_->logLevel = LogLevel::Info;
    }
    return true;
}

bool FileLoggingCommandLineOptions::IsOptionDefaulted(const std::string& name,
                                                      const boost::program_options::variables_map& variables) const {
    const auto found = variables.find(name);
    // A name missing from the map counts as defaulted, like one whose value came from the option's
    // default.
    return found == variables.end() || found->second.defaulted();
}

std::shared_ptr<const FileLoggingCommandLineOptions::Options> FileLoggingCommandLineOptions::GetOptions() const {
    TAVRIN_CHECK(options_ != nullptr, "Options requested prior to being initialized");
    return options_;
}

bool FileLoggingCommandLineOptions::TryReadDirectory(const std::string& text, boost::filesystem::path* path,
                                                     std::string* error) {
    *path = boost::filesystem::path(text);
    boost::system::error_code status;
    const auto found = boost::filesystem::status(*path, status);
    // A path that does not exist yet is accepted, and nothing is created here. The file type is
    // tested before the error code, because a missing path may come with an error code as well.
    if (found.type() == boost::filesystem::file_not_found || boost::filesystem::is_directory(found)) {
        return true;
    }
    // The query itself succeeded but found something other than a directory, so there is no system
    // error to report and one is supplied for the message.
    if (!status) {
        status = boost::system::errc::make_error_code(boost::system::errc::not_a_directory);
    }
    *error = "Cannot find/create the directory [" + text + "]. " + status.message();
    return false;
}

// The flag selects the wildcard list and whether an empty template is allowed. The result is the
// trimmed text with its wildcards intact, and it is assigned before the checks, so it changes on
// failure too.
template <bool Temporary>
bool FileLoggingCommandLineOptions::TryReadNameTemplate(const std::string& text, std::string* result,
                                                        std::string* error) {
    *result = boost::algorithm::trim_copy(text);
    // An empty temporary template is a valid choice that turns the temporary file off, so it must
    // return before the check that refuses empty names.
    if (Temporary && result->empty()) {
        return true;
    }
    // Two separate calls, because the lists are arrays of different lengths and a conditional
    // expression would reduce them to pointers and lose the length.
    if (Temporary) {
        return TryResolveNameTemplate(text, *result, kTemporaryLogNameTemplateWildcards, error);
    }
    return TryResolveNameTemplate(text, *result, kLogNameTemplateWildcards, error);
}

// The template's body is in this source file, so both variants are instantiated here for other
// sources to link against.
template bool FileLoggingCommandLineOptions::TryReadNameTemplate<false>(const std::string&, std::string*, std::string*);
template bool FileLoggingCommandLineOptions::TryReadNameTemplate<true>(const std::string&, std::string*, std::string*);

bool FileLoggingCommandLineOptions::TryReadOptionalTimeOfDay(const std::string& text,
                                                             boost::optional<boost::posix_time::time_duration>* result,
                                                             std::string* error) {
    if (text == kFileLoggingCommandLineOptionsUnset) {
        *result = boost::none;
        return true;
    }
    // Exclusive limit: 23:59:59 is accepted and 24:00:00 is not.
    static const boost::posix_time::time_duration kDay = boost::posix_time::hours(24);
    // The parser may throw on malformed text; the empty handler lets such input fall through to
    // the same error as a value out of range.
    try {
        const auto value = boost::posix_time::duration_from_string(text);
        std::string written;
        std::string writeError;
        // The parser is more lenient than the documented format, so the value is written back and
        // must equal the input. "1:02:03" comes back as "01:02:03" and is refused. Special values
        // are ruled out first, before the comparison with the length of a day.
        if (!value.is_special() && !value.is_negative() && value < kDay &&
            TryWriteTimeOfDay(value, &written, &writeError) && written == text) {
            *result = value;
            return true;
        }
    } catch (const std::exception&) {
    }
    *error = "Misformatted time-of-day [" + text + "] (The valid format is HH:MM:SS)";
    return false;
}

bool FileLoggingCommandLineOptions::TryWriteTimeOfDay(const boost::posix_time::time_duration& value, std::string* text,
                                                      std::string* error) {
    // Special values such as not-a-date-time or infinity have no hours, minutes or seconds to
    // print.
    if (value.is_special()) {
        *error = "Failed to convert time-of-day variable into string";
        return false;
    }
    // The sign is printed separately, so the divisions and remainders below work on a value that
    // is not negative.
    const boost::posix_time::time_duration magnitude = value.is_negative() ? value.invert_sign() : value;
    const int64_t microseconds = magnitude.total_microseconds();
    const int64_t fraction = microseconds % 1000000;
    // For 11:59:59 this is 43199: divided by 3600 it gives 11 hours, 43199 / 60 = 719 leaves 59
    // minutes modulo 60, and 43199 % 60 leaves 59 seconds.
    const int64_t totalSeconds = microseconds / 1000000;
    std::ostringstream stream;
    // The fill character persists in the stream, but a width applies to the next output only, so
    // it is set again for each field.
    stream << (value.is_negative() ? "-" : "") << std::setfill('0') << std::setw(2) << totalSeconds / 3600 << ':'
           << std::setw(2) << (totalSeconds / 60) % 60 << ':' << std::setw(2) << totalSeconds % 60;
    // Whole seconds print as plain HH:MM:SS, the form the reader compares with. Otherwise six
    // digits keep the leading zeros: 5 microseconds print as .000005.
    if (fraction != 0) {
        stream << '.' << std::setw(6) << fraction;
    }
    if (!stream) {
        *error = "Failed to convert time-of-day variable into string";
        return false;
    }
    *text = stream.str();
    return true;
}

}  // namespace logging
}  // namespace tavrin
