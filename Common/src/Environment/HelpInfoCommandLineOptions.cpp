/*
 * Declares the help and version switches and answers them on standard output. The options object
 * is static and shared by all instances: CreateOptions binds the switches to its fields, parsing
 * fills them, and the check then reads them. Parsing must therefore come first.
 */
#include "Common/Environment/HelpInfoCommandLineOptions.h"

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Environment/CommandLineArguments.h"
#include "Common/Environment/CommandLineOptionsDescriptionBuilder.h"
#include "Common/System/Checks.h"

#include <iostream>

namespace tavrin {
namespace environment {

std::shared_ptr<HelpInfoCommandLineOptions::Options> HelpInfoCommandLineOptions::options_ =
    std::make_shared<HelpInfoCommandLineOptions::Options>();

bool HelpInfoCommandLineOptions::Options::CheckIfHelpInfoIsRequestedAndPrintHelpMessage(
    const std::string& caption, const CommandLineArguments& arguments, const buildinfo::BuildInfo& buildInfo) const {
    // Help wins when both switches are given, and the version is then not printed.
    if (helpRequested) {
        std::cout << caption << arguments.GetDescription() << std::endl;
        return true;
    }
    if (versionRequested) {
        std::cout << caption << " version " << std::endl;
        std::cout << buildInfo << std::endl;
        return true;
    }
    return false;
}

HelpInfoCommandLineOptions::HelpInfoCommandLineOptions(const std::function<void(Options*)>& initializer) {
    ProtectedInitialize(initializer, &options_);
}

void HelpInfoCommandLineOptions::CreateOptions(
    const std::shared_ptr<CommandLineOptionsDescriptionBuilder>& builder) const {
    // The builder receives raw pointers to the fields, so this Options object has to stay alive
    // until parsing has delivered the values.
    builder->AddSection("Help Options")
        .AddSwitch("help", "Print help messages", &options_->helpRequested)
        .AddSwitch("version", "Print version message", &options_->versionRequested);
}

// The two switches are independent, so no combination is refused.
bool HelpInfoCommandLineOptions::ValidateOptions(const boost::program_options::variables_map&, std::string*) const {
    return true;
}

std::shared_ptr<HelpInfoCommandLineOptions::Options> HelpInfoCommandLineOptions::GetOptions() const {
    TAVRIN_CHECK(options_ != nullptr, "Options requested prior to being initialized");
    return options_;
}

}  // namespace environment
}  // namespace tavrin
