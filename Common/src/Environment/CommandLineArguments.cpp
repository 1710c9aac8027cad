/*
 * Builds one options description from several option groups, parses the command line and, on
 * request, the environment against it, and merges both into one variables map. The groups first
 * declare their options through a shared builder, then the merged values are delivered to their
 * targets, and only then do the groups validate them. Parsing and validation failures are thrown
 * internally and turned into a false result with a message at the end of the creating method.
 */
#include "Common/Environment/CommandLineArguments.h"

#include "Common/Environment/CommandLineError.h"
#include "Common/Environment/CommandLineOptionsDescriptionBuilder.h"
#include "Common/Logging/LogLevel.h"

#include <cstring>
#include <locale>
#include <set>
#include <sstream>
#include <vector>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/join.hpp>
#include <boost/algorithm/string/replace.hpp>
#include <boost/program_options/errors.hpp>

namespace tavrin {
namespace environment {

namespace po = boost::program_options;

namespace {

constexpr const char* kSeeHelp = ". See --help for more information";
// Must equal the length of kEnvironmentVariablePrefix: this many characters are compared with it
// and then cut off.
constexpr size_t kPrefixLength = 7;  // "TAVRIN_"

// A variable left in a shell must not turn the SDK into printing help or its version instead of
// applying its options, nor send its records to a remote syslog server: these are taken from the
// command line only.
const std::set<std::string> kCommandLineOnlyOptions = {"help", "version", "syslog", "syslog-server"};

// Writes a valueless option as its bare name, a single value as name=value and several as name=[a,
// b].
void PrintOptions(std::ostream* stream, const po::parsed_options& parsed) {
    const char* separator = "";
    for (const auto& option : parsed.options) {
        *stream << separator << option.string_key;
        separator = ", ";
        if (option.value.size() == 1) {
            *stream << "=" << option.value.front();
        } else if (option.value.size() > 1) {
            *stream << "=[" << boost::algorithm::join(option.value, ", ") << "]";
        }
    }
}

}  // namespace

CommandLineArguments::CommandLineArguments(const po::options_description& description,
                                           std::shared_ptr<const po::parsed_options> commandLineOptions,
                                           std::shared_ptr<const po::parsed_options> environmentVariablesOptions,
                                           const po::variables_map& variablesMap)
    : description_(description),
      commandLineOptions_(std::move(commandLineOptions)),
      environmentVariablesOptions_(std::move(environmentVariablesOptions)),
      variablesMap_(variablesMap) {}

// Exceptions derived from std::exception end here as false with errorMessage filled in; on success
// errorMessage is left untouched.
bool CommandLineArguments::TryCreateCommandLineArguments(
    int argc, const char* const* argv, const std::initializer_list<std::shared_ptr<ICommandLineOptions>>& optionGroups,
    const ParsingOptions& parsingOptions, std::shared_ptr<CommandLineArguments>* arguments, std::string* errorMessage) {
    try {
        auto builder = std::make_shared<CommandLineOptionsDescriptionBuilder>();
        po::options_description description;
        // Groups are asked in list order, which also fixes the order of their sections in the
        // description.
        for (const auto& group : optionGroups) {
            group->CreateOptions(builder);
        }
        po::options_description sections;
        for (const auto& section : builder->GetSections()) {
            sections.add(section);
        }
        description.add(sections);

        // Skips the program name: with argc 3 the tokens are argv[1] and argv[2]. With argc 0 both
        // offsets are 0, so the range is empty and argv is not read.
        std::vector<std::string> tokens(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
        po::command_line_parser parser(tokens);
        parser.options(description);
        if (parsingOptions.allowUnregisteredOptions) {
            parser.allow_unregistered();
        }
        auto commandLineOptions = std::make_shared<const po::parsed_options>(parser.run());
        for (const auto& option : commandLineOptions->options) {
            // The parser leaves -1 on named options and numbers stray tokens from 0. Storing would
            // skip such nameless tokens silently, so they are refused here.
            if (option.position_key != -1) {
                throw CommandLineError(
                    "No positional command line arguments are supported, but we found the following positional "
                    "argument [" +
                    boost::algorithm::join(option.value, ", ") + "]");
            }
        }

        std::shared_ptr<const po::parsed_options> environmentOptions;
        if (parsingOptions.parseEnvironmentVariables) {
            environmentOptions = CreateParsedEnvironmentVariablesOptions(description);
        }

        po::variables_map variablesMap;
        try {
            // For an option not marked as composing, store keeps a value set by an earlier store
            // and replaces only a default. The command line goes first and so wins: with 1 given
            // there and 2 in the environment, the map holds 1.
            po::store(*commandLineOptions, variablesMap);
            if (environmentOptions) {
                po::store(*environmentOptions, variablesMap);
            }
            // Writes the merged values to the options' targets and runs their notifiers, so it
            // must follow both stores and precede validation.
            po::notify(variablesMap);
        } catch (const po::error& error) {
            throw CommandLineError(std::string("Error creating variable map from parsed options: ") + error.what());
        }

        *arguments =
            std::make_shared<CommandLineArguments>(description, commandLineOptions, environmentOptions, variablesMap);

        // The caller's pointer is already set at this point, so only the return value tells
        // whether the groups accepted their options.
        for (const auto& group : optionGroups) {
            std::string error;
            if (!group->ValidateOptions(variablesMap, &error)) {
                throw CommandLineError("Options validation failed: " + error);
            }
        }
        return true;
    } catch (const CommandLineError& error) {
        *errorMessage = std::string(error.what()) + kSeeHelp;
    } catch (const po::error& error) {
        *errorMessage = std::string(error.what()) + kSeeHelp;
    } catch (const std::exception& exception) {
        *errorMessage = std::string("Unknown exception [") + exception.what() +
                        "] was thrown while setting up and parsing the command line arguments and environment "
                        "variables" +
                        kSeeHelp;
    }
    return false;
}

std::shared_ptr<const po::parsed_options> CommandLineArguments::CreateParsedEnvironmentVariablesOptions(
    const po::options_description& description) {
    // TAVRIN_SOME_NAME loses its prefix, is lowered and has its underscores replaced, giving
    // some-name. An option whose own name contains an underscore or a capital letter cannot be
    // reached this way.
    const auto mapName = [&description](const std::string& variable) -> std::string {
        if (variable.size() < kPrefixLength || variable.compare(0, kPrefixLength, kEnvironmentVariablePrefix) != 0) {
            return {};
        }
        std::string name = boost::algorithm::to_lower_copy(variable.substr(kPrefixLength), std::locale());
        boost::algorithm::replace_all(name, "_", "-");
        // The false argument asks for an exact match, so an abbreviated option name is not
        // accepted. Returning an empty name makes parse_environment skip the variable, which keeps
        // unrelated or unknown variables from causing an error.
        if (name.empty() || kCommandLineOnlyOptions.count(name) != 0 ||
            description.find_nothrow(name, false) == nullptr) {
            return {};
        }
        return name;
    };
    return std::make_shared<const po::parsed_options>(po::parse_environment(description, mapName));
}

std::string CommandLineArguments::GetCliLogLevelsHelp() {
    std::ostringstream stream;
    stream << "(can be used with one of: ";
    // Walks the numeric values from All to Off, so the levels have to be consecutive for the list
    // to be right. The comma is left out only at value 0.
    for (int level = static_cast<int>(logging::LogLevel::All); level <= static_cast<int>(logging::LogLevel::Off);
         ++level) {
        stream << (level == 0 ? "" : ", ") << static_cast<logging::LogLevel>(level);
    }
    stream << "; Off turns logging off)";
    return stream.str();
}

void CommandLineArguments::Print(std::ostream* stream) const {
    if (commandLineOptions_) {
        *stream << "Recognized command line options:\n";
        PrintOptions(stream, *commandLineOptions_);
    }
    // Null when parsing of environment variables was not requested; the heading is then left out
    // as well.
    if (environmentVariablesOptions_) {
        *stream << "\nRecognized environmental variables:\n";
        PrintOptions(stream, *environmentVariablesOptions_);
    }
}

}  // namespace environment
}  // namespace tavrin
