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

// Reads JSON text into RapidJSON documents and takes typed values out of them. Stateless; any thread may
// use it. The strict readers throw ParseErrorException; the Try readers give nothing for a missing member
// or a value of another type.
class Reader {
public:
    // Where a value was sought (as a rule the member name); it only feeds the error text.
    using ErrorPlace = boost::string_view;

    // The document of exactly `size` bytes of strict JSON (RFC 8259: no comments, no trailing commas, no
    // NaN) whose root is an object; a UTF-8 byte-order mark in front is skipped. Strings are copied into
    // the document. Nesting is parsed without recursion, so its depth is bounded by memory, not the stack.
    static rapidjson::Document Parse(const char* data, size_t size);
    // The first member of that name, valid as long as its document lives.
    static const rapidjson::Value& GetNode(const rapidjson::Value& object, boost::string_view name);

    template <typename T>
    static T Get(const rapidjson::Value& value, const ErrorPlace& place);
    template <typename T>
    static boost::optional<T> TryGet(const rapidjson::Value& object, boost::string_view name);
    // Nothing unless the member is an array whose every element has the type.
    template <typename T>
    static boost::optional<std::vector<T>> TryGetAsVector(const rapidjson::Value& object, boost::string_view name);
};

// The whole stored string, an escaped NUL character included.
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
