#pragma once

#include <functional>
#include <list>
#include <string>
#include <vector>

#include <boost/optional.hpp>
#include <boost/program_options/options_description.hpp>
#include <boost/program_options/value_semantic.hpp>

namespace tavrin {
namespace environment {

// Collects the captioned sections of all option groups before one parse. Options are always added
// to the last section.
class CommandLineOptionsDescriptionBuilder {
public:
    static constexpr unsigned kMinimumDescriptionLength = 40;

    template <typename T>
    struct OptionInfo {
        // The long name, written after two dashes ("log-console").
        const char* name;
        std::string description;
        // Taken when the option is given without a value.
        boost::optional<T> implicitValue;
        // Called with the final value after parsing.
        boost::optional<std::function<void(const T&)>> notifier;
    };

    CommandLineOptionsDescriptionBuilder();

    CommandLineOptionsDescriptionBuilder& AddSection(const std::string& caption);

    // Options whose text the options library converts itself.
    template <typename T>
    CommandLineOptionsDescriptionBuilder& AddOption(const OptionInfo<T>& info, T* target);
    template <typename T>
    CommandLineOptionsDescriptionBuilder& AddOption(const OptionInfo<boost::optional<T>>& info,
                                                    boost::optional<T>* target);

    // Options with explicit converters:
    //   bool fromString(const std::string& text, T* value, std::string* error)
    //   bool toString(const T& value, std::string* text, std::string* error)
    template <typename T, typename FromString, typename ToString>
    CommandLineOptionsDescriptionBuilder& AddOption(const OptionInfo<T>& info, FromString&& fromString,
                                                    ToString&& toString, T* target);
    template <typename T, typename FromString, typename ToString>
    CommandLineOptionsDescriptionBuilder& AddOption(const OptionInfo<boost::optional<T>>& info, FromString&& fromString,
                                                    ToString&& toString, boost::optional<T>* target);

    // Options that take several values.
    CommandLineOptionsDescriptionBuilder& AddOption(const OptionInfo<std::vector<std::string>>& info,
                                                    std::vector<std::string>* target);

    // A switch takes no value: given, it sets the target; a value ("--name=false") is an error.
    CommandLineOptionsDescriptionBuilder& AddSwitch(const char* name, const std::string& description, bool* target);

    template <typename T, typename ToString>
    static void SetDefaultValue(const T& value, const std::string& name, ToString toString,
                                boost::program_options::typed_value<std::string>* semantic);
    template <typename T, typename ToString>
    static void SetImplicitValue(const T& value, const std::string& name, ToString toString,
                                 boost::program_options::typed_value<std::string>* semantic);
    // Throws CommandLineError when the converter rejects the text.
    template <typename T, typename FromString>
    static void ValueFromString(const std::string& text, const std::string& name, FromString fromString, T* value);

    const std::list<boost::program_options::options_description>& GetSections() const { return sections_; }

    // The terminal's width on standard output less 4, or 116 without a terminal.
    static unsigned GetLineLength();

private:
    void Add(const char* name, const boost::program_options::value_semantic* semantic, const std::string& description);

    std::list<boost::program_options::options_description> sections_;
};

}  // namespace environment
}  // namespace tavrin

#include "Common/Environment/CommandLineOptionsDescriptionBuilder-inl.h"
