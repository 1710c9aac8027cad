#include "Common/Network/Json/Reader.h"

#include "Common/Network/Json/ParseErrorException.h"

#include <rapidjson/error/en.h>

#include <sstream>

namespace tavrin {
namespace network {
namespace json {
namespace {

rapidjson::Value::ConstMemberIterator FindMember(const rapidjson::Value& object, boost::string_view name) {
    // FindMember takes the first member of the name, as lookups of duplicated names must.
    return object.FindMember(rapidjson::Value(rapidjson::StringRef(name.data(), name.size())));
}

}  // namespace

rapidjson::Document Reader::Parse(const char* text, size_t length) {
    if (text == nullptr || length == 0) {
        std::ostringstream message;
        message << "Empty input, buffer: [" << (text == nullptr ? "null" : "") << "], size: [" << length << "]";
        throw ParseErrorException(message.str(), __FILE__, __LINE__);
    }
    rapidjson::Document document;
    document.Parse(text, length);
    if (document.HasParseError()) {
        // The text itself stays out of the message: it may carry credentials.
        std::ostringstream message;
        message << "Parse error [" << rapidjson::GetParseError_En(document.GetParseError()) << "] at offset ["
                << document.GetErrorOffset() << "] of [" << length << "] characters";
        throw ParseErrorException(message.str(), __FILE__, __LINE__);
    }
    if (!document.IsObject()) {
        throw ParseErrorException("Not an object", __FILE__, __LINE__);
    }
    return document;
}

const rapidjson::Value& Reader::GetNode(const rapidjson::Value& object, boost::string_view name) {
    if (!object.IsObject()) {
        throw ParseErrorException("GetNode(): not an object when looking for [" + name.to_string() + "]", __FILE__,
                                  __LINE__);
    }
    const auto member = FindMember(object, name);
    if (member == object.MemberEnd()) {
        throw ParseErrorException("GetNode(): no member [" + name.to_string() + "]", __FILE__, __LINE__);
    }
    return member->value;
}

template <>
std::string Reader::Get<std::string>(const rapidjson::Value& value, const ErrorPlace& place) {
    if (!value.IsString()) {
        throw ParseErrorException("Get(): wrong type", place.file, place.line);
    }
    return std::string(value.GetString(), value.GetStringLength());
}

template <>
boost::optional<std::string> Reader::TryGet<std::string>(const rapidjson::Value& object, boost::string_view name) {
    if (!object.IsObject()) {
        return boost::none;
    }
    const auto member = FindMember(object, name);
    if (member == object.MemberEnd() || !member->value.IsString()) {
        return boost::none;
    }
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

template <>
boost::optional<std::vector<std::string>> Reader::TryGetAsVector<std::string>(const rapidjson::Value& object,
                                                                              boost::string_view name) {
    if (!object.IsObject()) {
        return boost::none;
    }
    const auto member = FindMember(object, name);
    if (member == object.MemberEnd() || !member->value.IsArray()) {
        return boost::none;
    }
    std::vector<std::string> values;
    values.reserve(member->value.Size());
    for (const auto& element : member->value.GetArray()) {
        if (!element.IsString()) {
            return boost::none;
        }
        values.emplace_back(element.GetString(), element.GetStringLength());
    }
    return values;
}

}  // namespace json
}  // namespace network
}  // namespace tavrin
