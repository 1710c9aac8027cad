// JSON comes from the admin API's replies, the application's authentication data and digest tokens: a
// parse must give an object or throw the program's exception, with the same verdict, error code and
// offset as the library's recursive parser (the reference, for inputs it can take without recursing too
// deep), and a parsed document must write without a throw.
#include "Common/Network/Json/ParseErrorException.h"
#include "Common/Network/Json/Reader.h"
#include "Common/Network/Json/Writer.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kJsonFuzzReferenceDepth = 512;

// Whether the recursive parser can take the input safely: no NUL (which it takes for the end) and no
// deeper nesting than a small stack allows.
bool ReferenceApplies(const char* data, size_t size) {
    size_t depth = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\0') {
            return false;
        }
        if (data[i] == '[' || data[i] == '{') {
            if (++depth > kJsonFuzzReferenceDepth) {
                return false;
            }
        }
    }
    return true;
}

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    using tavrin::network::json::ParseErrorException;
    using tavrin::network::json::Reader;
    using tavrin::network::json::Writer;
    const char* data = reinterpret_cast<const char*>(bytes);
    std::string verdict;
    std::string written;
    try {
        const rapidjson::Document document = Reader::Parse(size == 0 ? nullptr : data, size);
        if (!document.IsObject()) {
            Fail("a parsed root is no object", "");
        }
        written = Writer::WriteObject(document);
    } catch (const ParseErrorException& e) {
        verdict = e.what();
        if (verdict.rfind("JSON parse error: [", 0) != 0) {
            Fail("an error text of another form", verdict);
        }
    }
    if (size == 0 || !ReferenceApplies(data, size)) {
        return 0;
    }
    size_t skipped = 0;
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        skipped = 3;
    }
    rapidjson::MemoryStream stream(data + skipped, size - skipped);
    rapidjson::Document reference;
    reference.ParseStream<rapidjson::kParseDefaultFlags, rapidjson::UTF8<>>(stream);
    if (reference.HasParseError()) {
        const std::string offset = std::string(data, std::min(size, skipped + reference.GetErrorOffset()));
        if (verdict.empty()) {
            Fail("accepted what the reference refuses", std::to_string(reference.GetParseError()));
        }
        // The place holds the bytes before the offset: the same offset gives the same text before "<error>".
        const std::string tail = offset.size() > 32 ? offset.substr(offset.size() - 32) : offset;
        if (verdict.find(tail + "<error>") == std::string::npos) {
            Fail("an error at another offset", verdict);
        }
        return 0;
    }
    if (!reference.IsObject()) {
        if (verdict != "JSON parse error: [Not an object]") {
            Fail("a root that is no object gave", verdict);
        }
        return 0;
    }
    if (!verdict.empty()) {
        Fail("refused what the reference accepts", verdict);
    }
    if (written != Writer::WriteObject(reference)) {
        Fail("a document unlike the reference's", written);
    }
    return 0;
}
