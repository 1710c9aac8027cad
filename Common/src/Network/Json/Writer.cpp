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
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace json
}  // namespace network
}  // namespace tavrin
