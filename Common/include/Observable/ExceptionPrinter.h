#pragma once

#include <boost/type_index.hpp>

#include <exception>
#include <ostream>
#include <type_traits>
#include <utility>

namespace tavrin {
namespace observable {

// The text form of std::exception errors in the observable library's logs: "<dynamic type>[What=<what()>]".
inline std::ostream& operator<<(std::ostream& stream, const std::exception& error) {
    return stream << boost::typeindex::type_id_runtime(error).pretty_name() << "[What=" << error.what() << "]";
}

namespace internal {

template <typename T, typename = void>
struct IsStreamable : std::false_type {};

template <typename T>
struct IsStreamable<T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>>
    : std::true_type {};

// Writes an error through its stream insertion, or its type name when it has none.
template <typename ErrorType>
void PrintError(std::ostream& stream, const ErrorType& error) {
    if constexpr (IsStreamable<ErrorType>::value) {
        stream << error;
    } else {
        stream << boost::typeindex::type_id<ErrorType>().pretty_name();
    }
}

// Streams an error with PrintError.
template <typename ErrorType>
struct ErrorText {
    const ErrorType& error;
};

template <typename ErrorType>
std::ostream& operator<<(std::ostream& stream, const ErrorText<ErrorType>& text) {
    PrintError(stream, text.error);
    return stream;
}

}  // namespace internal
}  // namespace observable
}  // namespace tavrin
