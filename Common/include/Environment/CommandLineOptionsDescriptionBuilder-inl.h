/*
 * Registers typed options with the options library, each bound to a target variable that supplies
 * the default and receives the parsed value. Types the library reads itself go straight to its
 * typed values; strict unsigned integers and types with their own converters are registered as
 * strings. For those, the target's current value is turned into text at registration, and a
 * notifier later turns the text back, stores it and calls the option's own notifier. Targets must
 * therefore hold their defaults before AddOption and outlive the parse.
 */
#pragma once

#include "Common/Environment/CommandLineError.h"
#include "Common/Environment/CommandLineOptionsDescriptionBuilder.h"
#include "Common/System/Checks.h"

#include <limits>
#include <memory>
#include <type_traits>

#include <boost/lexical_cast.hpp>

namespace tavrin {
namespace environment {

namespace commandline {

// bool counts as an unsigned integral type, so it is excluded by name and stays with the library's
// own parsing.
template <typename T>
constexpr bool kIsStrictUnsigned = std::is_integral_v<T>&& std::is_unsigned_v<T> && !std::is_same_v<T, bool>;

// The options library reads "-1" into an unsigned option as its largest value; these refuse a sign.
template <typename T>
bool TryReadUnsigned(const std::string& text, T* value, std::string* error) {
    // Checked before the conversion, which accepts a minus sign and wraps: "-1" would become
    // 4294967295 in a uint32_t.
    if (text.empty() || text.find('-') != std::string::npos) {
        *error = "Value [" + text + "] is not an unsigned number";
        return false;
    }
    // Also catches values too large for T, such as "65536" for a uint16_t.
    if (!boost::conversion::try_lexical_convert(text, *value)) {
        *error = "Value [" + text + "] is not an unsigned number in range";
        return false;
    }
    return true;
}

// Cannot fail; the unused error parameter is there to match the signature that the converter
// overloads call.
template <typename T>
bool TryWriteUnsigned(const T& value, std::string* text, std::string*) {
    *text = std::to_string(value);
    return true;
}

}  // namespace commandline

template <typename T>
CommandLineOptionsDescriptionBuilder& CommandLineOptionsDescriptionBuilder::AddOption(const OptionInfo<T>& info,
                                                                                      T* target) {
    if constexpr (commandline::kIsStrictUnsigned<T>) {
        return AddOption(info, commandline::TryReadUnsigned<T>, commandline::TryWriteUnsigned<T>, target);
    } else {
        auto* semantic = boost::program_options::value<T>(target);
        if (info.implicitValue) {
            semantic->implicit_value(*info.implicitValue);
        }
        if (info.notifier) {
            semantic->notifier(*info.notifier);
        }
        // Reads the target now, so a later change to it does not alter the default.
        semantic->default_value(*target);
        Add(info.name, semantic, info.description);
        return *this;
    }
}

template <typename T>
CommandLineOptionsDescriptionBuilder& CommandLineOptionsDescriptionBuilder::AddOption(
    const OptionInfo<boost::optional<T>>& info, boost::optional<T>* target) {
    if constexpr (commandline::kIsStrictUnsigned<T>) {
        // These converters work on T, not on the optional, so the overload below takes its branch
        // for plain values.
        return AddOption(info, commandline::TryReadUnsigned<T>, commandline::TryWriteUnsigned<T>, target);
    } else {
        auto* semantic = boost::program_options::value<boost::optional<T>>(target);
        if (info.implicitValue && *info.implicitValue) {
            // The text is passed along because the one-argument form would have to print the
            // optional itself.
            semantic->implicit_value(*info.implicitValue, boost::lexical_cast<std::string>(**info.implicitValue));
        }
        if (info.notifier) {
            semantic->notifier(*info.notifier);
        }
        // With an empty target no default is registered, and the target stays empty unless the
        // option is given.
        if (*target) {
            semantic->default_value(*target, boost::lexical_cast<std::string>(**target));
        }
        Add(info.name, semantic, info.description);
        return *this;
    }
}

template <typename T, typename FromString, typename ToString>
CommandLineOptionsDescriptionBuilder& CommandLineOptionsDescriptionBuilder::AddOption(const OptionInfo<T>& info,
                                                                                      FromString&& fromString,
                                                                                      ToString&& toString, T* target) {
    // Owned here until the section takes it, so that a throwing converter leaks nothing.
    std::unique_ptr<boost::program_options::typed_value<std::string>> semantic(
        boost::program_options::value<std::string>());
    if (info.implicitValue) {
        SetImplicitValue(*info.implicitValue, info.name, toString, semantic.get());
    }
    SetDefaultValue(*target, info.name, toString, semantic.get());
    // Runs for defaults too, so toString must write what fromString can read: a target of 8080
    // becomes "8080" and is parsed back to 8080. The name is copied because the lambda outlives
    // this call.
    semantic->notifier([target, name = std::string(info.name), fromString = std::forward<FromString>(fromString),
                        notifier = info.notifier](const std::string& text) {
        // Parsed into a local first, so a failed conversion throws with the target unchanged.
        T parsed{};
        ValueFromString(text, name, fromString, &parsed);
        *target = std::move(parsed);
        if (notifier) {
            (*notifier)(*target);
        }
    });
    Add(info.name, semantic.release(), info.description);
    return *this;
}

template <typename T, typename FromString, typename ToString>
CommandLineOptionsDescriptionBuilder& CommandLineOptionsDescriptionBuilder::AddOption(
    const OptionInfo<boost::optional<T>>& info, FromString&& fromString, ToString&& toString,
    boost::optional<T>* target) {
    // Converters over the optional itself have a text for the absent value (such as "Unset").
    constexpr bool kConvertsOptional =
        std::is_invocable_r_v<bool, FromString&, const std::string&, boost::optional<T>*, std::string*>;
    std::unique_ptr<boost::program_options::typed_value<std::string>> semantic(
        boost::program_options::value<std::string>());
    // Here even an empty default is registered as text, which the notifier later reads back into
    // an empty optional.
    if constexpr (kConvertsOptional) {
        if (info.implicitValue) {
            SetImplicitValue(*info.implicitValue, info.name, toString, semantic.get());
        }
        SetDefaultValue(*target, info.name, toString, semantic.get());
    } else {
        // The outer optional tells whether an implicit value was set, the inner one whether it
        // holds anything; the converter needs a real T.
        if (info.implicitValue && *info.implicitValue) {
            SetImplicitValue(**info.implicitValue, info.name, toString, semantic.get());
        }
        if (*target) {
            SetDefaultValue(**target, info.name, toString, semantic.get());
        }
    }
    semantic->notifier([target, name = std::string(info.name), fromString = std::forward<FromString>(fromString),
                        notifier = info.notifier](const std::string& text) {
        if constexpr (kConvertsOptional) {
            boost::optional<T> parsed;
            ValueFromString(text, name, fromString, &parsed);
            *target = std::move(parsed);
        } else {
            T parsed{};
            ValueFromString(text, name, fromString, &parsed);
            *target = std::move(parsed);
        }
        // The notifier receives the whole optional, after the target has been updated.
        if (notifier) {
            (*notifier)(*target);
        }
    });
    Add(info.name, semantic.release(), info.description);
    return *this;
}

template <typename T, typename ToString>
void CommandLineOptionsDescriptionBuilder::SetDefaultValue(const T& value, const std::string& name, ToString toString,
                                                           boost::program_options::typed_value<std::string>* semantic) {
    std::string text;
    std::string error;
    // A default that its own converter rejects is a mistake in the program, so it is reported at
    // registration and not as a CommandLineError.
    if (!toString(value, &text, &error)) {
        TAVRIN_FAIL("Cannot process default value for parameter [" << name << "]. " << error);
    }
    semantic->default_value(text);
}

template <typename T, typename ToString>
void CommandLineOptionsDescriptionBuilder::SetImplicitValue(
    const T& value, const std::string& name, ToString toString,
    boost::program_options::typed_value<std::string>* semantic) {
    std::string text;
    std::string error;
    if (!toString(value, &text, &error)) {
        TAVRIN_FAIL("Cannot process implicit value for parameter [" << name << "]. " << error);
    }
    // Used when the option is named without a value; it passes through the same notifier as typed
    // text.
    semantic->implicit_value(text);
}

template <typename T, typename FromString>
void CommandLineOptionsDescriptionBuilder::ValueFromString(const std::string& text, const std::string& name,
                                                           FromString fromString, T* value) {
    std::string error;
    // The converter supplies the reason: "-1" for an unsigned option named port gives "ERROR:
    // Cannot parse parameter [port]. Value [-1] is not an unsigned number".
    if (!fromString(text, value, &error)) {
        throw CommandLineError("ERROR: Cannot parse parameter [" + name + "]. " + error);
    }
}

}  // namespace environment
}  // namespace tavrin
