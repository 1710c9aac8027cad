#pragma once

#include "Common/Environment/ICommandLineOptions.h"
#include "Common/System/IPrintable.h"

#include <initializer_list>
#include <memory>
#include <string>

#include <boost/program_options/options_description.hpp>
#include <boost/program_options/parsers.hpp>
#include <boost/program_options/variables_map.hpp>

namespace tavrin {
namespace environment {

// The result of one successful parse of an argument vector and, when asked, the TAVRIN_ variables.
class CommandLineArguments : public system::IPrintable {
public:
    struct ParsingOptions {
        // Unknown options stay in the result and are ignored instead of failing the parse.
        bool allowUnregisteredOptions;
        // The environment is parsed after the command line and fills only options not given there.
        bool parseEnvironmentVariables;
    };

    static constexpr const char* kEnvironmentVariablePrefix = "TAVRIN_";

    CommandLineArguments(const boost::program_options::options_description& description,
                         std::shared_ptr<const boost::program_options::parsed_options> commandLineOptions,
                         std::shared_ptr<const boost::program_options::parsed_options> environmentVariablesOptions,
                         const boost::program_options::variables_map& variablesMap);

    // argv[0] is the program name and is not parsed. On failure *errorMessage holds one readable text.
    static bool TryCreateCommandLineArguments(
        int argc, const char* const* argv,
        const std::initializer_list<std::shared_ptr<ICommandLineOptions>>& optionGroups,
        const ParsingOptions& parsingOptions, std::shared_ptr<CommandLineArguments>* arguments,
        std::string* errorMessage);

    static std::string GetCliLogLevelsHelp();

    void Print(std::ostream* stream) const override;

    const boost::program_options::options_description& GetDescription() const { return description_; }
    const boost::program_options::variables_map& GetVariablesMap() const { return variablesMap_; }

private:
    static std::shared_ptr<const boost::program_options::parsed_options> CreateParsedEnvironmentVariablesOptions(
        const boost::program_options::options_description& description);

    boost::program_options::options_description description_;
    std::shared_ptr<const boost::program_options::parsed_options> commandLineOptions_;
    std::shared_ptr<const boost::program_options::parsed_options> environmentVariablesOptions_;
    boost::program_options::variables_map variablesMap_;
};

}  // namespace environment
}  // namespace tavrin
