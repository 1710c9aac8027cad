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

    // A record held through its public interface: "N/A" when unset, "NULL" when null or not the SDK's own
    // type, else the record's own printed form.
    template <typename Own, typename Public>
    static void OwnRecord(std::ostream* stream, const boost::optional<std::shared_ptr<const Public>>& value) {
        if (!value) {
            *stream << "N/A";
            return;
        }
        const auto* own = dynamic_cast<const Own*>(value->get());
        if (own == nullptr) {
            *stream << "NULL";
            return;
        }
        *stream << *own;
    }
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
