#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <boost/optional.hpp>
#include <boost/utility/string_view.hpp>

namespace tavrin {
namespace network {
namespace json {

// Reads JSON objects. The strict readers throw ParseErrorException; the Try readers give nothing for a
// missing member or a value of another type.
class Reader {
public:
    // Where a strict read was asked for, named in its error.
    struct ErrorPlace {
        const char* file;
        int line;
    };

    // The document of a text whose root is an object.
    static rapidjson::Document Parse(const char* text, size_t length);
    // The first member of that name.
    static const rapidjson::Value& GetNode(const rapidjson::Value& object, boost::string_view name);

    template <typename T>
    static T Get(const rapidjson::Value& value, const ErrorPlace& place);
    template <typename T>
    static boost::optional<T> TryGet(const rapidjson::Value& object, boost::string_view name);
    // Nothing unless the member is an array whose every element has the type.
    template <typename T>
    static boost::optional<std::vector<T>> TryGetAsVector(const rapidjson::Value& object, boost::string_view name);
};

template <>
std::string Reader::Get<std::string>(const rapidjson::Value& value, const ErrorPlace& place);
template <>
boost::optional<std::string> Reader::TryGet<std::string>(const rapidjson::Value& object, boost::string_view name);
template <>
boost::optional<std::vector<std::string>> Reader::TryGetAsVector<std::string>(const rapidjson::Value& object,
                                                                              boost::string_view name);

}  // namespace json
}  // namespace network
}  // namespace tavrin
