#pragma once

#include "Sdk/Facade/TavrinString.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tavrin {
namespace facade {

// Texts between the public interface and the core.
class TavrinStringHelper {
public:
    TavrinStringHelper() = delete;

    // The core text of a public text: its bytes up to the first NUL; "null" when absent, "not UTF8
    // convertible" when the bytes are not UTF-8.
    static std::string toUtf8(const TavrinString& text);
    // The public text of a core text: the bytes before the first NUL; absent when they are not UTF-8.
    static TavrinString fromUtf8(const std::string& text);
    // The same, keeping the text's own storage.
    static TavrinString fromUtf8(std::string&& text);
    // The same into *target, reusing the storage of the text it holds.
    static void fromUtf8Into(const std::string& text, TavrinString* target);
    // The same in place, for a core text made in the public text: cut before its first NUL, reset when its
    // bytes are not UTF-8; an absent text stays absent.
    static void fromUtf8InPlace(TavrinString* text);

    // The core texts, in order, each as a public text; a core text that is not UTF-8 is skipped with a
    // warning, since the list holds only texts.
    static std::vector<std::string> fromCppVector(const std::vector<std::string>* texts);
    // The public texts, in order, each converted as toUtf8 does; empty when the list is absent; an
    // element that is no text is skipped with a warning.
    static std::vector<std::string> fromObjCArray(const TavrinStringArray& texts);

    // True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
    static bool isUtf8(const char* bytes, size_t size);
};

}  // namespace facade
}  // namespace tavrin
