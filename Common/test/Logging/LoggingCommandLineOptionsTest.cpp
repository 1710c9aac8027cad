/*
 * Feeds command lines and environment variables to the logging option groups and checks the parsed
 * options, the error texts and the help output. Parse makes new groups and runs the real parser
 * over them, so no value carries over between cases. Tables then cover accepted and refused
 * spellings, and the two writers are tested on their own. The last test follows options into
 * LoggingBuilder, where they become the logging configuration.
 */
#include "Common/Environment/CommandLineArguments.h"
#include "Common/Logging/CommonLoggingCommandLineOptions.h"
#include "Common/Logging/ConsoleLoggingCommandLineOptions.h"
#include "Common/Logging/FileLoggingCommandLineOptions.h"
#include "Common/Logging/LoggingBuilder.h"
#include "Common/Logging/LoggingUtilities.h"
#include "Common/Logging/SysLoggingCommandLineOptions.h"
#include "Common/Logging/TelemetryLoggingCommandLineOptions.h"
#include "CommonTest/ScratchDirectory.h"

#include <cstdlib>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/filesystem/operations.hpp>

namespace tavrin {
namespace logging {
namespace {

using Bounds = CommonLoggingCommandLineOptions::BitRateBounds;
using system::BitsPerSecond;

// The five logging groups, freshly reset, parsed from the given words.
struct Parse {
    // The groups declared below have initializers, which run before this body, so they exist by
    // the time the parser receives them. With the second argument set, the parser reads
    // environment variables too.
    explicit Parse(const std::vector<std::string>& words, bool environment = false) {
        std::vector<const char*> argv{"program"};
        for (const auto& word : words) {
            // The pointers refer to the caller's strings, which outlive the parse because it
            // finishes inside this constructor.
            argv.push_back(word.c_str());
        }
        std::shared_ptr<environment::CommandLineArguments> arguments;
        ok = environment::CommandLineArguments::TryCreateCommandLineArguments(
            static_cast<int>(argv.size()), argv.data(), {common, file, sysLog, console, telemetry},
            {false, environment}, &arguments, &error);
        // Help text is taken only when the parser hands back an object, so it stays empty
        // otherwise and a failed parse can still be inspected through ok and error.
        if (arguments) {
            std::ostringstream stream;
            stream << arguments->GetDescription();
            help = stream.str();
        }
    }

    std::shared_ptr<CommonLoggingCommandLineOptions> common = std::make_shared<CommonLoggingCommandLineOptions>();
    std::shared_ptr<FileLoggingCommandLineOptions> file = std::make_shared<FileLoggingCommandLineOptions>();
    std::shared_ptr<SysLoggingCommandLineOptions> sysLog = std::make_shared<SysLoggingCommandLineOptions>();
    std::shared_ptr<ConsoleLoggingCommandLineOptions> console = std::make_shared<ConsoleLoggingCommandLineOptions>();
    std::shared_ptr<TelemetryLoggingCommandLineOptions> telemetry =
        std::make_shared<TelemetryLoggingCommandLineOptions>();
    bool ok = false;
    std::string error;
    std::string help;
};

// Uses the option's own writer, so a test can compare host and port as one string.
std::string Server(const Parse& parse) {
    std::string text;
    std::string error;
    SysLoggingCommandLineOptions::TryWriteIpAddressAndPort(parse.sysLog->GetOptions()->server, &text, &error);
    return text;
}

TEST(LoggingCommandLineOptionsTest, DefaultsWithoutOptions) {
    const Parse parse({});
    // Stops here on failure, as the checks below would otherwise read options from a parse that
    // did not complete.
    ASSERT_TRUE(parse.ok) << parse.error;
    const auto common = parse.common->GetOptions();
    EXPECT_FALSE(common->logContext);
    EXPECT_FALSE(common->forceSynchronousLogSinks);
    EXPECT_EQ(common->keyLogReductionFactor, 0u);
    EXPECT_TRUE(common->keyLogReductionBitRateBounds == Bounds(BitsPerSecond(100000), BitsPerSecond(200000)));
    EXPECT_TRUE(parse.console->GetOptions()->logLevel == LogLevel::Off);
    EXPECT_EQ(parse.telemetry->GetOptions()->minimumLogLevel, LogLevel::Info);
    EXPECT_TRUE(parse.telemetry->GetOptions()->isEnabled);
    EXPECT_TRUE(parse.sysLog->GetOptions()->logLevel == LogLevel::Off);
    EXPECT_EQ(Server(parse), "127.0.0.1:514");
    const auto file = parse.file->GetOptions();
    EXPECT_EQ(file->logLevel, LogLevel::Off);
    // The sizes are binary units: 1 GiB for one file, 30 GiB for the whole collection and 5 GiB to
    // be left free on the disk.
    EXPECT_EQ(file->maximumFileSize, 1073741824u);
    EXPECT_EQ(file->maximumUsedDiskSpace, 32212254720u);
    EXPECT_EQ(file->minimumFreeDiskSpace, 5368709120u);
    EXPECT_EQ(file->maximumNumberOfFiles, 90u);
    EXPECT_EQ(file->nameTemplate, "%Y%m%d-%e.%N.log");
    EXPECT_EQ(file->temporaryNameTemplate, "%e.log");
    EXPECT_TRUE(file->rotationTimePoint == boost::posix_time::time_duration(0, 0, 0));
    // The help must name each group and show defaults in their written form, such as the bit rate
    // pair in parentheses.
    for (const char* shown :
         {"Common Logging Options", "File Logging Options", "Syslog Logging Options", "Console Logging Options",
          "Telemetry Logging Options", "127.0.0.1:514", "00:00:00", "%Y%m%d-%e.%N.log", "(100000, 200000)"}) {
        EXPECT_NE(parse.help.find(shown), std::string::npos) << shown;
    }
}

TEST(LoggingCommandLineOptionsTest, AcceptedValues) {
    tavrin::test::ScratchDirectory scratch;
    // Two levels that do not exist yet, so the directory row can show that parsing accepts the
    // path without creating it.
    const std::string missing = scratch.File("not/yet");
    // Builds the expected time of day. The row ending in ".000001" needs the last argument, one
    // microsecond, since the fraction is read as six digits.
    const auto time = [](int h, int m, int s, int us = 0) {
        return boost::posix_time::time_duration(h, m, s) + boost::posix_time::microseconds(us);
    };
    struct Case {
        std::vector<std::string> words;
        std::function<void(const Parse&)> check;
    };
    // Each row holds the words to parse and a check of the options they should give. Among the
    // name templates, blanks around the text are trimmed, but wildcards stay as written, including
    // "%%" and a width as in "%5N". The temporary template may be empty, unlike the final one,
    // which the refused rows cover with a blank value.
    const std::vector<Case> cases = {
        {{"--log-context=room-7"},
         [](const Parse& p) { EXPECT_TRUE(p.common->GetOptions()->logContext == std::string("room-7")); }},
        {{"--logging-force-synch-log-sinks"},
         [](const Parse& p) { EXPECT_TRUE(p.common->GetOptions()->forceSynchronousLogSinks); }},
        {{"--key-log-reduction-factor=4"},
         [](const Parse& p) { EXPECT_EQ(p.common->GetOptions()->keyLogReductionFactor, 4u); }},
        {{"--key-log-reduction-bit-rate-bounds=100000"},
         [](const Parse& p) {
             // A number on its own sets the first bound and leaves the second unset.
             EXPECT_TRUE(p.common->GetOptions()->keyLogReductionBitRateBounds ==
                         Bounds(BitsPerSecond(100000), boost::none));
         }},
        {{"--key-log-reduction-bit-rate-bounds=( 200000 ,500000 )"},
         [](const Parse& p) {
             // Blanks inside the parentheses are accepted. A blank after the closing one is not,
             // as a refused row shows.
             EXPECT_TRUE(p.common->GetOptions()->keyLogReductionBitRateBounds ==
                         Bounds(BitsPerSecond(200000), BitsPerSecond(500000)));
         }},
        {{"--key-log-reduction-bit-rate-bounds=(300000)"},
         [](const Parse& p) {
             // Parentheses around a single number change nothing: this too is a first bound
             // without a second.
             EXPECT_TRUE(p.common->GetOptions()->keyLogReductionBitRateBounds ==
                         Bounds(BitsPerSecond(300000), boost::none));
         }},
        {{"--key-log-reduction-bit-rate-bounds=(N/A, 5)"},
         [](const Parse& p) {
             // "N/A" leaves its bound unset, which is the way to give just the second one.
             EXPECT_TRUE(p.common->GetOptions()->keyLogReductionBitRateBounds == Bounds(boost::none, BitsPerSecond(5)));
         }},
        {{"--key-log-reduction-bit-rate-bounds", ""},
         [](const Parse& p) { EXPECT_TRUE(p.common->GetOptions()->keyLogReductionBitRateBounds == Bounds()); }},
        {{"--log-console=debug"},
         [](const Parse& p) { EXPECT_TRUE(p.console->GetOptions()->logLevel == LogLevel::Debug); }},
        {{"--minimum-telemetry-log-level=WARN", "--telemetry-enabled=false"},
         [](const Parse& p) {
             // Level names are read without regard to case, so "WARN" here and "debug" above both
             // work.
             EXPECT_EQ(p.telemetry->GetOptions()->minimumLogLevel, LogLevel::Warn);
             EXPECT_FALSE(p.telemetry->GetOptions()->isEnabled);
         }},
        {{"--syslog=Debug", "--syslog-server=10.0.0.1:+5514"},
         [](const Parse& p) {
             EXPECT_TRUE(p.sysLog->GetOptions()->logLevel == LogLevel::Debug);
             // The plus sign is accepted in front of the port, but it is not part of the value and
             // is gone when the port is written back.
             EXPECT_EQ(Server(p), "10.0.0.1:5514");
         }},
        {{"--file-log-directory=" + missing},
         [&missing](const Parse& p) {
             EXPECT_EQ(p.file->GetOptions()->directory.string(), missing);
             EXPECT_EQ(p.file->GetOptions()->logLevel, LogLevel::Info) << "a file option turns file logging on";
             EXPECT_FALSE(boost::filesystem::exists(missing)) << "made when the sink opens, not when parsed";
         }},
        {{"--file-log-level=Warn"}, [](const Parse& p) { EXPECT_EQ(p.file->GetOptions()->logLevel, LogLevel::Warn); }},
        {{"--file-log-file-size=Unset", "--file-log-min-free-disk=Unset", "--file-log-max-used-disk=2KiB"},
         [](const Parse& p) {
             // "Unset" lifts the limit, which takes opposite values: the largest number for a
             // maximum size, but zero for the space to keep free. The third option shows a unit
             // suffix, 2 KiB being 2048 bytes.
             EXPECT_EQ(p.file->GetOptions()->maximumFileSize, std::numeric_limits<uint64_t>::max());
             EXPECT_EQ(p.file->GetOptions()->minimumFreeDiskSpace, 0u);
             EXPECT_EQ(p.file->GetOptions()->maximumUsedDiskSpace, 2048u);
         }},
        {{"--file-log-max-num-files=7"},
         [](const Parse& p) { EXPECT_EQ(p.file->GetOptions()->maximumNumberOfFiles, 7u); }},
        {{"--file-log-name-template=  %Y%m%d_%H%M%S-%e.%5N.log "},
         [](const Parse& p) { EXPECT_EQ(p.file->GetOptions()->nameTemplate, "%Y%m%d_%H%M%S-%e.%5N.log"); }},
        {{"--file-log-name-template=%%q-%e%e.%N.log"},
         [](const Parse& p) { EXPECT_EQ(p.file->GetOptions()->nameTemplate, "%%q-%e%e.%N.log"); }},
        {{"--file-log-tmp-name-template"},
         [](const Parse& p) { EXPECT_EQ(p.file->GetOptions()->temporaryNameTemplate, ""); }},
        {{"--file-log-tmp-name-template=   "},
         [](const Parse& p) { EXPECT_EQ(p.file->GetOptions()->temporaryNameTemplate, ""); }},
        {{"--file-log-tmp-name-template=%e%3N.log"},
         [](const Parse& p) { EXPECT_EQ(p.file->GetOptions()->temporaryNameTemplate, "%e%3N.log"); }},
        {{"--file-log-rotation-time-point=11:59:59"},
         [&time](const Parse& p) { EXPECT_TRUE(p.file->GetOptions()->rotationTimePoint == time(11, 59, 59)); }},
        {{"--file-log-rotation-time-point=23:00:00.000001"},
         [&time](const Parse& p) { EXPECT_TRUE(p.file->GetOptions()->rotationTimePoint == time(23, 0, 0, 1)); }},
        {{"--file-log-rotation-time-point=Unset"},
         [](const Parse& p) { EXPECT_FALSE(p.file->GetOptions()->rotationTimePoint); }},
    };
    for (const auto& testCase : cases) {
        const Parse parse(testCase.words);
        // Ends the test at the first row that fails to parse, because the row's check reads
        // options and would have nothing sound to look at.
        ASSERT_TRUE(parse.ok) << testCase.words.front() << ": " << parse.error;
        SCOPED_TRACE(testCase.words.front());
        testCase.check(parse);
    }
}

TEST(LoggingCommandLineOptionsTest, RefusedValues) {
    tavrin::test::ScratchDirectory scratch;
    // A regular file at the path given as log directory, which therefore can be neither used nor
    // created as a directory.
    const std::string regularFile = scratch.WriteFile("regular", "x");
    struct Case {
        std::string word;
        std::string error;
    };
    // Each error is a fragment searched for in the full message, so rows can give just the telling
    // part. Several sit one step past a limit: 4294967296 for a 32-bit factor, 65536 for a port
    // and 24:00:00 for a time of day. The IPv6 row shows that the text is split at its first
    // colon, so the rest counts as the port. The row with both parts bad complains about the port,
    // so the port is checked before the address.
    const std::vector<Case> cases = {
        {"--key-log-reduction-factor=-1", "Cannot parse parameter [key-log-reduction-factor]"},
        {"--key-log-reduction-factor=4294967296", "Cannot parse parameter [key-log-reduction-factor]"},
        {"--key-log-reduction-bit-rate-bounds=-5", "Invalid bit rate bounds [-5]"},
        {"--key-log-reduction-bit-rate-bounds=(200000; 500000)", "Invalid bit rate bounds"},
        {"--key-log-reduction-bit-rate-bounds=(200000, 500000) ", "Invalid bit rate bounds"},
        {"--key-log-reduction-bit-rate-bounds=(1, 2, 3)", "Invalid bit rate bounds"},
        {"--key-log-reduction-bit-rate-bounds=(1", "Invalid bit rate bounds"},
        {"--log-console=Verbose", "Unknown log level [Verbose]"},
        {"--telemetry-enabled", "telemetry-enabled"},
        {"--syslog-server=127.0.0.1", "The address [127.0.0.1] must contain both host and port (e.g. 127.0.0.1:514)"},
        {"--syslog-server=127.0.0.1:", "The substring [] in [127.0.0.1:] does not specify a valid port"},
        {"--syslog-server=127.0.0.1:-1", "The substring [-1] in [127.0.0.1:-1] does not specify a valid port"},
        {"--syslog-server=127.0.0.1:65536", "does not specify a valid port"},
        {"--syslog-server=127.0.0.1:514 ", "does not specify a valid port"},
        {"--syslog-server=127.0.0.1:5x4", "does not specify a valid port"},
        {"--syslog-server=::1:514", "The substring [:1:514] in [::1:514] does not specify a valid port"},
        {"--syslog-server=300.1.1.1:70000", "does not specify a valid port"},
        {"--syslog-server=localhost:514", "The ip address [localhost] in [localhost:514] is invalid: ["},
        {"--syslog-server=127.0.0.256:514", "The ip address [127.0.0.256]"},
        {"--file-log-max-num-files=-1", "Cannot parse parameter [file-log-max-num-files]"},
        {"--file-log-file-size=-1", "Cannot parse parameter [file-log-file-size]"},
        {"--file-log-directory=" + regularFile, "Cannot find/create the directory [" + regularFile + "]. "},
        {"--file-log-name-template=%Y%q.log",
         "Name template [%Y%q.log] is not resolvable to an admissible filename because of unrecognized wildcard [%q]. "
         "The admissible wildcards are:%%, %e, %p, %Y, %y, %m, %d, %H, %M, %S, %f, %N"},
        {"--file-log-name-template=name%", "unrecognized wildcard [%] character at the end. "},
        {"--file-log-name-template=logs/%N.log",
         "Name template [logs/%N.log] contains characters, which are not allowed in file names"},
        {"--file-log-name-template=a/%5N.log", "contains characters, which are not allowed in file names"},
        {"--file-log-name-template=   ", "contains characters, which are not allowed in file names"},
        {"--file-log-tmp-name-template=%Y.log", "unrecognized wildcard [%Y]. The admissible wildcards are:%%, %e, %p"},
        {"--file-log-rotation-time-point=24:00:00",
         "Misformatted time-of-day [24:00:00] (The valid format is HH:MM:SS)"},
        {"--file-log-rotation-time-point=1:00:00", "Misformatted time-of-day [1:00:00]"},
        {"--file-log-rotation-time-point=11:59", "Misformatted time-of-day [11:59]"},
        {"--file-log-rotation-time-point=11:59:59.5", "Misformatted time-of-day"},
        {"--file-log-rotation-time-point=11:59:59.000000", "Misformatted time-of-day"},
        {"--file-log-rotation-time-point=aa:bb:cc", "Misformatted time-of-day"},
    };
    for (const auto& testCase : cases) {
        const Parse parse({testCase.word});
        // Does not stop the test, so one run reports every row that is wrongly accepted or has
        // another message.
        EXPECT_FALSE(parse.ok) << testCase.word;
        EXPECT_NE(parse.error.find(testCase.error), std::string::npos) << testCase.word << ": " << parse.error;
    }
}

// Sets environment variables while it lives.
class ScopedEnvironment {
public:
    // Existing variables of the same name are overwritten. The environment belongs to the whole
    // process, so create this before the parse that should see it.
    explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& variables) {
        for (const auto& [name, value] : variables) {
            names_.push_back(name);
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    // Removes the variables instead of restoring former values, so use it for names that the rest
    // of the test program does not depend on.
    ~ScopedEnvironment() {
        for (const auto& name : names_) {
            ::unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::string> names_;
};

TEST(LoggingCommandLineOptionsTest, SysLogIsNeverSwitchedOnByEnvironmentVariables) {
    // The names are the option names in upper case, with underscores for dashes and the program's
    // prefix: "log-console" becomes TAVRIN_LOG_CONSOLE. The console variable is the control, since
    // it proves that the environment was read at all.
    const ScopedEnvironment environment(
        {{"TAVRIN_SYSLOG", "Debug"}, {"TAVRIN_SYSLOG_SERVER", "10.1.1.1:1"}, {"TAVRIN_LOG_CONSOLE", "Info"}});
    const Parse fromEnvironment({}, true);
    ASSERT_TRUE(fromEnvironment.ok) << fromEnvironment.error;
    EXPECT_TRUE(fromEnvironment.sysLog->GetOptions()->logLevel == LogLevel::Off);
    EXPECT_EQ(Server(fromEnvironment), "127.0.0.1:514");
    EXPECT_TRUE(fromEnvironment.console->GetOptions()->logLevel == LogLevel::Info) << "other options still read";

    // The command line may still switch syslog on. The server variable is set during this parse
    // too, yet the default server remains.
    const Parse fromCommandLine({"--syslog=Warn"}, true);
    ASSERT_TRUE(fromCommandLine.ok) << fromCommandLine.error;
    EXPECT_TRUE(fromCommandLine.sysLog->GetOptions()->logLevel == LogLevel::Warn);
    EXPECT_EQ(Server(fromCommandLine), "127.0.0.1:514");
}

TEST(LoggingCommandLineOptionsTest, TimeOfDayWriterAndBitRateWriter) {
    // The writer pads each part to two digits and adds a six-digit fraction only if there is one:
    // 250000 microseconds give ".250000". Hours are not wrapped at 24, and a negative duration
    // gets a leading minus sign, so the writer covers more than the parser accepts.
    const std::pair<boost::posix_time::time_duration, std::string> times[] = {
        {boost::posix_time::time_duration(0, 0, 0), "00:00:00"},
        {boost::posix_time::time_duration(11, 59, 59), "11:59:59"},
        {boost::posix_time::time_duration(7, 5, 3) + boost::posix_time::microseconds(250000), "07:05:03.250000"},
        {boost::posix_time::time_duration(123, 0, 0), "123:00:00"},
        {-boost::posix_time::time_duration(1, 2, 3), "-01:02:03"},
    };
    for (const auto& [value, text] : times) {
        std::string written;
        std::string error;
        ASSERT_TRUE(FileLoggingCommandLineOptions::TryWriteTimeOfDay(value, &written, &error));
        EXPECT_EQ(written, text);
    }
    // The first bound decides the form. Alone it is written as a bare number, with the second as a
    // pair in parentheses. Without it the text is empty, even if the second bound is set.
    const std::pair<Bounds, std::string> bounds[] = {
        {Bounds(), ""},
        {Bounds(BitsPerSecond(100000), boost::none), "100000"},
        {Bounds(BitsPerSecond(1), BitsPerSecond(2)), "(1, 2)"},
        {Bounds(boost::none, BitsPerSecond(2)), ""},
    };
    for (const auto& [value, text] : bounds) {
        std::string written;
        std::string error;
        ASSERT_TRUE(CommonLoggingCommandLineOptions::TryWriteBitRateBounds(value, &written, &error));
        EXPECT_EQ(written, text);
    }
}

TEST(LoggingBuilderTest, DefaultsAndFileOptions) {
    const LoggingBuilder defaults;
    // A reference into the builder, so the builder has to stay alive for the checks that follow.
    const auto& configuration = defaults.GetConfiguration();
    EXPECT_FALSE(configuration.logContext);
    EXPECT_TRUE(configuration.sysLogLevel == LogLevel::Off);
    ASSERT_TRUE(configuration.sysLogServer);
    EXPECT_EQ(configuration.sysLogServer->GetIpAddress()->ToString(), "127.0.0.1");
    EXPECT_EQ(configuration.sysLogServer->GetPort().GetValue(), 514);
    EXPECT_FALSE(configuration.isFileLoggingEnabled);
    EXPECT_TRUE(configuration.consoleLogLevel == LogLevel::Off);
    // Unset, not Off: with no file options given, the file level has no value, whereas the console
    // and syslog levels start as Off.
    EXPECT_FALSE(configuration.fileLogLevel);
    EXPECT_FALSE(configuration.forceSynchronousLogSinks);
    EXPECT_TRUE(configuration.logFileDirectory.empty());
    EXPECT_TRUE(configuration.logFileNameTemplate.empty());
    EXPECT_FALSE(configuration.isStatisticsReportingEnabled);
    EXPECT_FALSE(configuration.fileCollection);
    EXPECT_EQ(configuration.rotationSize, 1073741824u);
    EXPECT_FALSE(configuration.rotationTime);

    // The name of the test program is not fixed, so the expected names are built from what the
    // wildcard resolves to at run time.
    const std::string executable = LoggingUtilities::ProcessRunTimeInformationWildcards("%e");
    auto options = std::make_shared<FileLoggingCommandLineOptions::Options>();
    options->logLevel = LogLevel::Debug;
    options->directory = "/var/log/tavrin";
    // Covers three cases in one template: "%%e" is an escaped percent sign and must survive, "%e"
    // is replaced by the program name, and "%N" is left in place, as the expected name below
    // shows.
    options->nameTemplate = "%%e-%e.%N.log";
    options->temporaryNameTemplate = "%e.log";
    options->maximumFileSize = 1000;
    options->maximumNumberOfFiles = 3;
    options->rotationTimePoint = boost::posix_time::time_duration(11, 59, 59);
    LoggingBuilder builder;
    builder.WithFileLoggingOptions(options);
    const auto& file = builder.GetConfiguration();
    EXPECT_TRUE(file.isFileLoggingEnabled);
    EXPECT_TRUE(file.fileLogLevel == LogLevel::Debug);
    EXPECT_EQ(file.logFileDirectory, "/var/log/tavrin");
    EXPECT_EQ(file.logFileNameTemplate, "%%e-" + executable + ".%N.log");
    ASSERT_TRUE(file.fileCollection);
    EXPECT_EQ(file.fileCollection->temporaryLogFileTemplate, executable + ".log");
    EXPECT_EQ(file.fileCollection->maximumNumberOfFiles, 3u);
    // The test leaves the two disk space limits alone, so they show the defaults of the options,
    // passed on through the builder.
    EXPECT_EQ(file.fileCollection->maximumUsedDiskSpace, 32212254720u);
    EXPECT_EQ(file.fileCollection->minimumFreeDiskSpace, 5368709120u);
    EXPECT_EQ(file.rotationSize, 1000u);
    ASSERT_TRUE(file.rotationTime);
    EXPECT_EQ(file.rotationTime->hours, 11);
    EXPECT_EQ(file.rotationTime->minutes, 59);
    EXPECT_EQ(file.rotationTime->seconds, 59);
    EXPECT_EQ(file.rotationTime->microseconds, 0u);
    // Marks 11:59:59 as a time of day at which to rotate, not as an interval between rotations.
    EXPECT_TRUE(file.rotationTime->isTimePoint);

    // Changes the shared options object in place, which is why the checks on the first builder
    // come before this line. With the level Off, the other file settings must not enable file
    // logging or create a collection.
    options->logLevel = LogLevel::Off;
    LoggingBuilder off;
    off.WithFileLoggingOptions(options);
    EXPECT_FALSE(off.GetConfiguration().isFileLoggingEnabled);
    EXPECT_FALSE(off.GetConfiguration().fileCollection);

    LoggingConfiguration empty;
    // Setting the temporary template is enough to create the file collection.
    empty.SetTemporaryLogFileTemplate("");
    ASSERT_TRUE(empty.fileCollection);
    EXPECT_EQ(empty.fileCollection->temporaryLogFileTemplate, "");
    // A collection made this way starts without limits: the largest number for both maxima and
    // zero for free space. The 30 GiB, 90 files and 5 GiB seen earlier come from the command line
    // options, not from the configuration itself.
    EXPECT_EQ(empty.fileCollection->maximumUsedDiskSpace, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(empty.fileCollection->maximumNumberOfFiles, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(empty.fileCollection->minimumFreeDiskSpace, 0u);
}

}  // namespace
}  // namespace logging
}  // namespace tavrin
