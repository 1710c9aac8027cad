#pragma once

#include <string>
#include <vector>

namespace tavrin {
namespace facade {

// Collections of core values as the public interface's lists, in the same order.
class TavrinObservableHelper {
public:
    TavrinObservableHelper() = delete;

    // The texts before their first NUL; a text that is not UTF-8 is skipped with a warning.
    static std::vector<std::string> convertStringsToNsArray(const std::vector<std::string>* strings);
};

}  // namespace facade
}  // namespace tavrin
