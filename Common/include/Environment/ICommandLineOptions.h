#pragma once

#include <functional>
#include <memory>
#include <string>

#include <boost/program_options/variables_map.hpp>

namespace tavrin {
namespace environment {

class CommandLineOptionsDescriptionBuilder;

// One group of options. A group keeps its values in a process-wide static `options_` structure,
// declares its options bound to that structure's fields and validates them after parsing.
class ICommandLineOptions {
public:
    virtual ~ICommandLineOptions() = default;

    virtual void CreateOptions(const std::shared_ptr<CommandLineOptionsDescriptionBuilder>& builder) const = 0;
    // On false, *error holds the reason.
    virtual bool ValidateOptions(const boost::program_options::variables_map& variables, std::string* error) const = 0;

protected:
    // Resets the group's structure to its defaults (forgetting an earlier parse) and lets the owner
    // change defaults before the options are declared.
    template <typename Options>
    static void ProtectedInitialize(const std::function<void(Options*)>& initializer,
                                    std::shared_ptr<Options>* options) {
        *options = std::make_shared<Options>();
        if (initializer) {
            initializer(options->get());
        }
    }
};

}  // namespace environment
}  // namespace tavrin
