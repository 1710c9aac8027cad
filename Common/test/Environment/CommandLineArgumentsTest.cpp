#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Environment/CommandLineArguments.h"
#include "Common/Environment/CommandLineOptionsDescriptionBuilder.h"
#include "Common/Environment/EnvironmentVariable.h"
#include "Common/Environment/HelpInfoCommandLineOptions.h"
#include "Common/Logging/LogLevel.h"
#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace environment {
namespace {

using Builder = CommandLineOptionsDescriptionBuilder;

bool TryReadLevel(const std::string& text, logging::LogLevel* level, std::string* error) {
    if (!logging::TryFromStringCaseInsensitive(text, level)) {
        *error = "Unknown level [" + text + "]";
        return false;
    }
    return true;
}

bool TryWriteLevel(const logging::LogLevel& level, std::string* text, std::string*) {
    std::ostringstream stream;
    stream << level;
    *text = stream.str();
    return true;
}

// An option group of every kind the builder offers.
class SampleCommandLineOptions : public ICommandLineOptions {
public:
    struct Options {
        bool verbose = false;
        unsigned long count = 5;
        std::string name = "default";
        boost::optional<int> limit;
        logging::LogLevel level = logging::LogLevel::Info;
        std::vector<std::string> peers;
        int notified = 0;
    };

    explicit SampleCommandLineOptions(const std::function<void(Options*)>& initializer = {}) {
        ProtectedInitialize(initializer, &options_);
    }

    void CreateOptions(const std::shared_ptr<Builder>& builder) const override {
        auto options = options_;
        builder->AddSection("Sample Options")
            .AddOption(Builder::OptionInfo<bool>{"sample-verbose", "Verbose output", true, {}}, &options->verbose)
            .AddOption(Builder::OptionInfo<unsigned long>{"sample-count", "How many", {}, {}}, &options->count)
            .AddOption(Builder::OptionInfo<std::string>{"sample-name", "Name", {}, {}}, &options->name)
            .AddOption(Builder::OptionInfo<boost::optional<int>>{"sample-limit", "Limit", {}, {}}, &options->limit)
            .AddOption(Builder::OptionInfo<logging::LogLevel>{"sample-level", "Level", logging::LogLevel::Debug,
                                                              std::function<void(const logging::LogLevel&)>(
                                                                  [options](const logging::LogLevel&) {
                                                                      ++options->notified;
                                                                  })},
                       TryReadLevel, TryWriteLevel, &options->level)
            .AddOption(Builder::OptionInfo<std::vector<std::string>>{"sample-peers", "Peers", {}, {}}, &options->peers);
    }

    bool ValidateOptions(const boost::program_options::variables_map&, std::string* error) const override {
        if (options_->count > 100) {
            *error = "sample-count must be at most 100";
            return false;
        }
        return true;
    }

    static std::shared_ptr<Options> options_;
};

std::shared_ptr<SampleCommandLineOptions::Options> SampleCommandLineOptions::options_;

// Sets variables for one case and removes them again.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::map<std::string, std::string>& variables) {
        for (const auto& [name, value] : variables) {
            setenv(name.c_str(), value.c_str(), 1);
            names_.push_back(name);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& name : names_) {
            unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::string> names_;
};

struct ParseResult {
    bool ok;
    std::string error;
    std::shared_ptr<CommandLineArguments> arguments;
};

ParseResult Parse(std::vector<std::string> words, bool parseEnvironment = true, bool allowUnregistered = false) {
    words.insert(words.begin(), "TavrinCli");
    std::vector<const char*> argv;
    for (const auto& word : words) {
        argv.push_back(word.c_str());
    }
    ParseResult result;
    result.ok = CommandLineArguments::TryCreateCommandLineArguments(
        static_cast<int>(argv.size()), argv.data(),
        {std::make_shared<HelpInfoCommandLineOptions>(), std::make_shared<SampleCommandLineOptions>()},
        {allowUnregistered, parseEnvironment}, &result.arguments, &result.error);
    return result;
}

std::string PrintOf(const system::IPrintable& printable) {
    std::ostringstream stream;
    stream << printable;
    return stream.str();
}

TEST(CommandLineArgumentsTest, ParsesArgumentsAndVariablesIntoGroups) {
    using Options = SampleCommandLineOptions::Options;
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        std::function<void(const Options&)> check;
    };
    const Case cases[] = {
        {"defaults",
         {},
         {},
         [](const Options& o) {
             EXPECT_FALSE(o.verbose);
             EXPECT_EQ(o.count, 5u);
             EXPECT_EQ(o.name, "default");
             EXPECT_FALSE(o.limit);
             EXPECT_EQ(o.level, logging::LogLevel::Info);
             EXPECT_TRUE(o.peers.empty());
             // The converter form parses its default back from text, so its notifier runs too.
             EXPECT_EQ(o.notified, 1);
         }},
        {"command line",
         {"--sample-verbose", "--sample-count", "7", "--sample-name=x", "--sample-limit", "-3", "--sample-level",
          "warn", "--sample-peers", "a", "b"},
         {},
         [](const Options& o) {
             EXPECT_TRUE(o.verbose);
             EXPECT_EQ(o.count, 7u);
             EXPECT_EQ(o.name, "x");
             EXPECT_EQ(o.limit.value_or(0), -3);
             EXPECT_EQ(o.level, logging::LogLevel::Warn);
             EXPECT_EQ(o.peers, (std::vector<std::string>{"a", "b"}));
         }},
        {"implicit value of converter option",
         {"--sample-level"},
         {},
         [](const Options& o) { EXPECT_EQ(o.level, logging::LogLevel::Debug); }},
        {"variables in any letter case",
         {},
         {{"TAVRIN_SAMPLE_COUNT", "9"}, {"TAVRIN_Sample_Name", "fromEnv"}, {"TAVRIN_SAMPLE_LEVEL", "Error"}},
         [](const Options& o) {
             EXPECT_EQ(o.count, 9u);
             EXPECT_EQ(o.name, "fromEnv");
             EXPECT_EQ(o.level, logging::LogLevel::Error);
         }},
        {"command line wins over variable",
         {"--sample-count", "3"},
         {{"TAVRIN_SAMPLE_COUNT", "9"}},
         [](const Options& o) { EXPECT_EQ(o.count, 3u); }},
        {"variables that name no option are ignored",
         {},
         {{"TAVRIN_NOT_AN_OPTION", "1"}, {"TAVRIN_", "1"}, {"tavrin_sample_count", "8"}, {"TAVRI", "1"}},
         [](const Options& o) { EXPECT_EQ(o.count, 5u); }},
    };
    for (const auto& c : cases) {
        ScopedEnvironment environment(c.environment);
        const auto result = Parse(c.arguments);
        ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
        c.check(*SampleCommandLineOptions::options_);
    }
}

TEST(CommandLineArgumentsTest, FailuresGiveOneErrorText) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        std::string error;
    };
    const std::string seeHelp = ". See --help for more information";
    const Case cases[] = {
        {"positional",
         {"--sample-count", "3", "stray"},
         {},
         "No positional command line arguments are supported, but we found the following positional argument [stray]" +
             seeHelp},
        {"converter rejects",
         {"--sample-level", "loud"},
         {},
         "ERROR: Cannot parse parameter [sample-level]. Unknown level [loud]" + seeHelp},
        {"converter rejects variable",
         {},
         {{"TAVRIN_SAMPLE_LEVEL", "loud"}},
         "ERROR: Cannot parse parameter [sample-level]. Unknown level [loud]" + seeHelp},
        {"validation",
         {"--sample-count", "101"},
         {},
         "Options validation failed: sample-count must be at most 100" + seeHelp},
        {"negative unsigned",
         {"--sample-count", "-1"},
         {},
         "ERROR: Cannot parse parameter [sample-count]. Value [-1] is not an unsigned number" + seeHelp},
        {"unknown option", {"--no-such-option"}, {}, "unrecognised option '--no-such-option'" + seeHelp},
        {"help is a switch", {"--help=false"}, {}, "option '--help' does not take any arguments" + seeHelp},
        {"version is a switch", {"--version=1"}, {}, "option '--version' does not take any arguments" + seeHelp},
        {"value not convertible",
         {"--sample-limit", "many"},
         {},
         "Error creating variable map from parsed options: the argument ('many') for option '--sample-limit' is "
         "invalid" +
             seeHelp},
        {"given twice",
         {"--sample-name", "a", "--sample-name", "b"},
         {},
         "Error creating variable map from parsed options: option '--sample-name' cannot be specified more than once" +
             seeHelp},
    };
    for (const auto& c : cases) {
        ScopedEnvironment environment(c.environment);
        const auto result = Parse(c.arguments);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.error, c.error) << c.name;
    }
}

TEST(CommandLineArgumentsTest, UnregisteredOptionsAreIgnoredWhenAllowed) {
    const auto result = Parse({"--no-such-option", "--sample-count", "4"}, false, true);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(SampleCommandLineOptions::options_->count, 4u);
}

TEST(CommandLineArgumentsTest, PrintListsRecognisedOptions) {
    {
        const auto result = Parse({}, false);
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(PrintOf(*result.arguments), "Recognized command line options:\n");
    }
    {
        const auto result = Parse({}, true);
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(PrintOf(*result.arguments),
                  "Recognized command line options:\n\nRecognized environmental variables:\n");
    }
    ScopedEnvironment environment(std::map<std::string, std::string>{{"TAVRIN_SAMPLE_NAME", "n"}});
    const auto result = Parse({"--sample-verbose", "--sample-count", "2", "--sample-peers", "a", "b"}, true);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(PrintOf(*result.arguments),
              "Recognized command line options:\nsample-verbose, sample-count=2, sample-peers=[a, b]\n"
              "Recognized environmental variables:\nsample-name=n");
}

TEST(CommandLineArgumentsTest, HelpWinsOverVersionAndVariablesCannotRequestEither) {
    const auto buildInfo = buildinfo::BuildInfo::GetBuildInfo();
    {
        ScopedEnvironment environment(
            std::map<std::string, std::string>{{"TAVRIN_HELP", "1"}, {"TAVRIN_VERSION", "1"}});
        const auto result = Parse({});
        ASSERT_TRUE(result.ok) << result.error;
        auto options = HelpInfoCommandLineOptions().GetOptions();
        // The construction above reset the structure; read the parsed one.
        EXPECT_FALSE(options->helpRequested);
    }
    {
        ScopedEnvironment environment(std::map<std::string, std::string>{{"TAVRIN_HELP", "1"}});
        std::shared_ptr<CommandLineArguments> arguments;
        std::string error;
        const char* argv[] = {"TavrinCli"};
        auto help = std::make_shared<HelpInfoCommandLineOptions>();
        ASSERT_TRUE(
            CommandLineArguments::TryCreateCommandLineArguments(1, argv, {help}, {false, true}, &arguments, &error));
        EXPECT_FALSE(help->GetOptions()->helpRequested);
        EXPECT_FALSE(
            help->GetOptions()->CheckIfHelpInfoIsRequestedAndPrintHelpMessage("Tavrin CLI", *arguments, *buildInfo));
    }
    std::shared_ptr<CommandLineArguments> arguments;
    std::string error;
    const char* argv[] = {"TavrinCli", "--version", "--help"};
    auto help = std::make_shared<HelpInfoCommandLineOptions>();
    ASSERT_TRUE(
        CommandLineArguments::TryCreateCommandLineArguments(3, argv, {help}, {false, false}, &arguments, &error));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(
        help->GetOptions()->CheckIfHelpInfoIsRequestedAndPrintHelpMessage("Tavrin CLI", *arguments, *buildInfo));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("Tavrin CLI", 0), 0u) << printed;
    EXPECT_NE(printed.find("Help Options"), std::string::npos);
    EXPECT_NE(printed.find("Print help messages"), std::string::npos);
    EXPECT_EQ(printed.find("Version=["), std::string::npos);

    help->GetOptions()->helpRequested = false;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(
        help->GetOptions()->CheckIfHelpInfoIsRequestedAndPrintHelpMessage("Tavrin CLI", *arguments, *buildInfo));
    const std::string version = testing::internal::GetCapturedStdout();
    EXPECT_EQ(version.rfind("Tavrin CLI version \nVersion=[", 0), 0u) << version;
}

TEST(CommandLineArgumentsTest, LogLevelsHelpText) {
    EXPECT_EQ(CommandLineArguments::GetCliLogLevelsHelp(),
              "(can be used with one of: All, Trace, Debug, Info, Warn, Error, Fatal, Off; Off turns logging off)");
}

TEST(CommandLineOptionsDescriptionBuilderTest, ConverterFailuresOnDefaultsAndImplicitValuesThrow) {
    const auto failing = [](const int&, std::string*, std::string* error) {
        *error = "cannot write";
        return false;
    };
    const auto reading = [](const std::string&, int*, std::string*) { return true; };
    int target = 1;
    Builder builder;
    try {
        builder.AddOption(Builder::OptionInfo<int>{"x", "x", {}, {}}, reading, failing, &target);
        FAIL() << "no exception";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("Cannot process default value for parameter [x]. cannot write"),
                  std::string::npos);
    }
    boost::optional<int> empty;
    try {
        builder.AddOption(Builder::OptionInfo<boost::optional<int>>{"y", "y", boost::optional<int>(2), {}}, reading,
                          failing, &empty);
        FAIL() << "no exception";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("Cannot process implicit value for parameter [y]. cannot write"),
                  std::string::npos);
    }
}

TEST(CommandLineOptionsDescriptionBuilderTest, LineLengthIsTerminalWidthLessFourOr116) {
    Builder builder;
    builder.AddSection("Caption");
    EXPECT_EQ(builder.GetSections().size(), 2u);
    // Tests run without a terminal on standard output.
    if (!isatty(1)) {
        EXPECT_EQ(Builder::GetLineLength(), 116u);
    }
}

TEST(EnvironmentVariableTest, ReadsTextAndNumbers) {
    ScopedEnvironment environment(std::map<std::string, std::string>{
        {"TAVRIN_TEST_EMPTY", ""}, {"TAVRIN_TEST_NUMBER", "12"}, {"TAVRIN_TEST_TEXT", "x"}, {"TAVRIN_TEST_NEG", "-5"}});
    std::string value = "stale";
    EXPECT_FALSE(EnvironmentVariable("TAVRIN_TEST_EMPTY").TryGet(&value, false));
    EXPECT_TRUE(EnvironmentVariable("TAVRIN_TEST_EMPTY").TryGet(&value, true));
    EXPECT_EQ(value, "");
    value = "stale";
    EXPECT_FALSE(EnvironmentVariable("TAVRIN_TEST_UNSET").TryGet(&value, true));
    EXPECT_EQ(value, "");

    unsigned long number = 0;
    EXPECT_TRUE(EnvironmentVariable("TAVRIN_TEST_NUMBER").TryGet(&number));
    EXPECT_EQ(number, 12u);
    EXPECT_FALSE(EnvironmentVariable("TAVRIN_TEST_EMPTY").TryGet(&number));
    long long signedNumber = 0;
    EXPECT_TRUE(EnvironmentVariable("TAVRIN_TEST_NEG").TryGet(&signedNumber));
    EXPECT_EQ(signedNumber, -5);
    const std::pair<const char*, const char*> failures[] = {
        {"TAVRIN_TEST_TEXT",
         "Unable to convert string [x] to [unsigned long] while reading environment variable [TAVRIN_TEST_TEXT]"},
        {"TAVRIN_TEST_NEG",
         "Unable to convert string [-5] to [unsigned long] while reading environment variable [TAVRIN_TEST_NEG]"},
    };
    for (const auto& [name, text] : failures) {
        try {
            EnvironmentVariable(name).TryGet(&number);
            FAIL() << name;
        } catch (const system::TavrinException& exception) {
            EXPECT_NE(std::string(exception.what()).find(text), std::string::npos) << exception.what();
        }
    }
}

}  // namespace
}  // namespace environment
}  // namespace tavrin
