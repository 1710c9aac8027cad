#pragma once

#include <string>

#include <rapidjson/document.h>

namespace tavrin {
namespace network {
namespace json {

class Writer {
public:
    // Compact JSON text of the value.
    static std::string WriteObject(const rapidjson::Value& value);
};

}  // namespace json
}  // namespace network
}  // namespace tavrin
