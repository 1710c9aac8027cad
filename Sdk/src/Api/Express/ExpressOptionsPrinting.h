#pragma once

#include <boost/optional.hpp>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// How the Express options records write their fields: unset "N/A", a null pointer "NULL", lists joined by
// ", ", credentials "***".
struct ExpressOptionsPrinting {
    static void List(std::ostream* stream, const std::vector<std::string>& values) {
        for (size_t i = 0; i < values.size(); ++i) {
            *stream << (i == 0 ? "" : ", ") << values[i];
        }
    }

    template <typename T>
    static void Value(std::ostream* stream, const boost::optional<T>& value) {
        if (value) {
            *stream << *value;
        } else {
            *stream << "N/A";
        }
    }

    static void Secret(std::ostream* stream, const boost::optional<std::string>& value) {
        *stream << (value ? "***" : "N/A");
    }

    template <typename T>
    static void Printable(std::ostream* stream, const boost::optional<std::shared_ptr<T>>& value) {
        if (!value) {
            *stream << "N/A";
        } else if (!*value) {
            *stream << "NULL";
        } else {
            *stream << **value;
        }
    }
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
