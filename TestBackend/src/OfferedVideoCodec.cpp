#include "OfferedVideoCodec.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tavrin {
namespace testbackend {

namespace {

const char* const kVideoCodecs[] = {"VP8", "VP9", "H264"};

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The line without its end.
std::string Content(const std::string& line) {
    const auto end = line.find_last_not_of("\r\n");
    return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

// The payload type of "a=<attribute>:<type> ..." lines, or empty.
std::string PayloadTypeOf(const std::string& line, const std::string& attribute) {
    const std::string prefix = "a=" + attribute + ":";
    if (line.rfind(prefix, 0) != 0) {
        return "";
    }
    const auto end = line.find_first_of(" \r\n", prefix.size());
    return line.substr(prefix.size(), end == std::string::npos ? std::string::npos : end - prefix.size());
}

void NarrowSection(std::vector<std::string>* section, const std::string& codec) {
    std::set<std::string> dropped;
    bool kept = false;
    for (const auto& line : *section) {
        const auto type = PayloadTypeOf(line, "rtpmap");
        if (type.empty()) {
            continue;
        }
        const auto name = Upper(Content(line).substr(line.find(' ') + 1));
        const std::string encoding = name.substr(0, name.find('/'));
        if (encoding == codec) {
            kept = true;
        } else if (std::find(std::begin(kVideoCodecs), std::end(kVideoCodecs), encoding) != std::end(kVideoCodecs)) {
            dropped.insert(type);
        }
    }
    if (!kept) {
        throw std::invalid_argument("a video section offers no " + codec);
    }
    std::vector<std::string> narrowed;
    for (const auto& line : *section) {
        if (line.rfind("m=", 0) == 0) {
            // m=video <port> <protocol> <types...>
            std::istringstream fields(Content(line));
            std::string field;
            std::string rewritten;
            for (int index = 0; fields >> field; ++index) {
                if (index < 3 || dropped.count(field) == 0) {
                    rewritten += (rewritten.empty() ? "" : " ") + field;
                }
            }
            narrowed.push_back(rewritten + line.substr(Content(line).size()));
            continue;
        }
        bool drop = false;
        for (const char* attribute : {"rtpmap", "fmtp", "rtcp-fb"}) {
            drop = drop || dropped.count(PayloadTypeOf(line, attribute)) != 0;
        }
        if (!drop) {
            narrowed.push_back(line);
        }
    }
    *section = std::move(narrowed);
}

}  // namespace

std::string OfferedVideoCodec::Narrow(const std::string& sdp, const std::string& codec) {
    const std::string wanted = Upper(codec);
    // Sections: the session part, then one per media line; each line with its end.
    std::vector<std::vector<std::string>> sections(1);
    for (size_t start = 0; start < sdp.size();) {
        const auto end = sdp.find('\n', start);
        const std::string line = sdp.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
        if (line.rfind("m=", 0) == 0) {
            sections.emplace_back();
        }
        sections.back().push_back(line);
        start = end == std::string::npos ? sdp.size() : end + 1;
    }
    std::string result;
    for (auto& section : sections) {
        if (!section.empty() && section.front().rfind("m=video ", 0) == 0) {
            NarrowSection(&section, wanted);
        }
        for (const auto& line : section) {
            result += line;
        }
    }
    return result;
}

}  // namespace testbackend
}  // namespace tavrin
