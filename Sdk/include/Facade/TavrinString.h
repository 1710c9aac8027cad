#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace facade {

// A text of the public interface: absent where the caller has none. Its bytes may be anything; the
// interface hands the core "null" for an absent text and "not UTF8 convertible" for bytes that are
// not UTF-8 (TavrinStringHelper::toUtf8), and gives the application an absent text for a core text
// that is not UTF-8.
using TavrinString = std::optional<std::string>;

// A list of texts handed in by the application: absent for none; an absent element stands for an
// element that is no text at all, which the interface skips with a warning.
using TavrinStringArray = std::optional<std::vector<TavrinString>>;

}  // namespace facade
}  // namespace tavrin
