#pragma once

#include "Common/Environment/EnvironmentVariable.h"
#include "Common/System/Checks.h"

#include <type_traits>

#include <boost/lexical_cast/try_lexical_convert.hpp>
#include <boost/type_index.hpp>

namespace tavrin {
namespace environment {

template <typename T>
bool EnvironmentVariable::TryGet(T* value) const {
    std::string text;
    if (!TryGet(&text, false)) {
        return false;
    }
    // A sign on an unsigned number would wrap it round to a huge value: refused like any other text
    // that is not a number.
    const bool signRefused = std::is_unsigned_v<T> && text.find('-') != std::string::npos;
    TAVRIN_CHECK(!signRefused && boost::conversion::try_lexical_convert(text, *value),
                 "Unable to convert string [" << text << "] to [" << boost::typeindex::type_id<T>().pretty_name()
                                              << "] while reading environment variable [" << name_ << "]");
    return true;
}

}  // namespace environment
}  // namespace tavrin
