#include "Common/Network/Json/Reader.h"

#include "Common/Network/Json/ParseErrorException.h"

#include <rapidjson/memorystream.h>

#include <algorithm>
#include <array>
#include <sstream>

namespace tavrin {
namespace network {
namespace json {
namespace {

// Iterative: the parser keeps its nesting on the heap, so a deep document cannot exhaust the stack. The
// parse stops after the root value; what follows it is checked below, to the last byte of the input (the
// library would stop at a NUL character and take it for the end).
constexpr unsigned kReaderParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag;
constexpr size_t kReaderContextBytes = 32;
constexpr const char kReaderByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kReaderByteOrderMarkSize = sizeof(kReaderByteOrderMark) - 1;

// The program's own texts, by the library's parse error codes 1 to 17.
constexpr std::array<const char*, 17> kReaderErrorTexts{{
    "The document is empty.",
    "The document root must not be followed by other values.",
    "Unrecognized token/Missed or invalid value.",
    "Missing a name for object member.",
    "Missing a colon after a name of object member.",
    "Missing a comma or '}' after an object member.",
    "Missing a comma or ']' after an array element.",
    "Incorrect hex digit after \\u escape in string.",
    "The surrogate pair in string is invalid.",
    "Invalid escape character in string.",
    "Missing a closing quotation mark in string.",
    "Invalid encoding in string.",
    "Number too big to be stored in double.",
    "Miss fraction part in number.",
    "Miss exponent in number.",
    "Terminate parsing due to Handler error.",
    "Unspecific syntax error.",
}};

const char* ReaderErrorText(rapidjson::ParseErrorCode code) {
    const auto index = static_cast<size_t>(code);
    if (index < 1 || index > kReaderErrorTexts.size()) {
        return "Unknown error.";
    }
    return kReaderErrorTexts[index - 1];
}

// Up to 32 bytes either side of the offset around "<error>", with "..." where more was left out.
std::string ReaderErrorPlace(const char* data, size_t size, size_t offset) {
    const size_t before = std::min(offset, kReaderContextBytes);
    const size_t after = offset < size ? std::min(size - offset, kReaderContextBytes) : 0;
    std::string place;
    if (offset > kReaderContextBytes) {
        place += "...";
    }
    place.append(data + offset - before, before);
    place += "<error>";
    place.append(data + offset, after);
    if (offset < size && after < size - offset) {
        place += "...";
    }
    return place;
}

bool IsReaderWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

rapidjson::Value::ConstMemberIterator FindMember(const rapidjson::Value& object, boost::string_view name) {
    // FindMember takes the first member of the name, as lookups of duplicated names must.
    return object.FindMember(rapidjson::Value(rapidjson::StringRef(name.data(), name.size())));
}

}  // namespace

rapidjson::Document Reader::Parse(const char* data, size_t size) {
    if (data == nullptr || size == 0) {
        std::ostringstream message;
        message << "Empty input, buffer: [" << (data == nullptr ? "nullptr" : "not nullptr") << "], size: [" << size
                << "]";
        throw ParseErrorException(message.str(), "");
    }
    rapidjson::MemoryStream stream(data, size);
    if (size >= kReaderByteOrderMarkSize &&
        std::equal(kReaderByteOrderMark, kReaderByteOrderMark + kReaderByteOrderMarkSize, data)) {
        for (size_t i = 0; i < kReaderByteOrderMarkSize; ++i) {
            stream.Take();
        }
    }
    rapidjson::Document document;
    document.ParseStream<kReaderParseFlags, rapidjson::UTF8<>>(stream);
    rapidjson::ParseErrorCode code = document.GetParseError();
    size_t offset = document.GetErrorOffset();
    if (code == rapidjson::kParseErrorDocumentEmpty && offset < size) {
        // The iterative parser calls a first byte that starts no value an empty document; the grammar's
        // error, as the recursive parser gives it, is an invalid value.
        code = rapidjson::kParseErrorValueInvalid;
    } else if (!document.HasParseError()) {
        offset = stream.Tell();
        while (offset < size && IsReaderWhitespace(data[offset])) {
            ++offset;
        }
        if (offset < size) {
            code = rapidjson::kParseErrorDocumentRootNotSingular;
        }
    }
    if (code != rapidjson::kParseErrorNone) {
        throw ParseErrorException(ReaderErrorText(code), ReaderErrorPlace(data, size, std::min(offset, size)));
    }
    if (!document.IsObject()) {
        throw ParseErrorException("Not an object", "");
    }
    return document;
}

const rapidjson::Value& Reader::GetNode(const rapidjson::Value& object, boost::string_view name) {
    if (!object.IsObject()) {
        throw ParseErrorException("GetNode()", name);
    }
    const auto member = FindMember(object, name);
    if (member == object.MemberEnd()) {
        throw ParseErrorException("GetNode()", name);
    }
    return member->value;
}

template <>
std::string Reader::Get<std::string>(const rapidjson::Value& value, const ErrorPlace& place) {
    if (!value.IsString()) {
        throw ParseErrorException("Get(): wrong type", place);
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
