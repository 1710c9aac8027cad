#include "Common/Network/Json/Writer.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace tavrin {
namespace network {
namespace json {

std::string Writer::WriteObject(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    std::string text;
    text.reserve(buffer.GetSize() + 1);
    text.append(buffer.GetString(), buffer.GetSize());
    text += '\n';
    return text;
}

StringReference Writer::CreateStringReference(const std::string& text, Allocator* /*allocator*/) {
    return StringReference(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

}  // namespace json
}  // namespace network
}  // namespace tavrin
