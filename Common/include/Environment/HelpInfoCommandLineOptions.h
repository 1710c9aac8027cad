#pragma once

#include "Common/Environment/ICommandLineOptions.h"

#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace buildinfo {
class BuildInfo;
}

namespace environment {

class CommandLineArguments;

// The "Help Options" group: "help" and "version".
class HelpInfoCommandLineOptions : public ICommandLineOptions {
public:
    struct Options {
        bool helpRequested = false;
        bool versionRequested = false;

        // Prints the help (which wins) or the version to standard output; true when it printed.
        bool CheckIfHelpInfoIsRequestedAndPrintHelpMessage(const std::string& caption,
                                                           const CommandLineArguments& arguments,
                                                           const buildinfo::BuildInfo& buildInfo) const;
    };

    explicit HelpInfoCommandLineOptions(const std::function<void(Options*)>& initializer = {});

    void CreateOptions(const std::shared_ptr<CommandLineOptionsDescriptionBuilder>& builder) const override;
    bool ValidateOptions(const boost::program_options::variables_map& variables, std::string* error) const override;

    std::shared_ptr<Options> GetOptions() const;

private:
    static std::shared_ptr<Options> options_;
};

}  // namespace environment
}  // namespace tavrin
