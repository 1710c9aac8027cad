#pragma once

#include "Common/System/IPrintable.h"

#include <istream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrin {
namespace system {

// A URI text. The constructor stores the text as given; TryReadUri validates and normalises it.
// The accessors parse the text again on every call and throw Poco::SyntaxException when it is not a URI.
class Uri : public IPrintable {
public:
    Uri() = default;
    explicit Uri(std::string text);

    static bool TryReadUri(const std::string& text, Uri* uri, std::string* errorMessage);

    // Escapes of plain characters decoded; blanks, number signs and at signs always escaped, but for the
    // at sign that ends the user information; escapes of delimiters (and of the percent sign) kept
    // escaped, so that the URI keeps its structure.
    Uri GetWellFormedUri() const;
    std::vector<std::string> GetPathSegments() const;
    std::string GetFileName() const;
    std::string GetScheme() const;
    std::string GetAuthority() const;
    // Names and values decoded once; a plus sign stays a plus sign; the first of repeated names wins.
    std::unordered_map<std::string, std::string> GetQueryParameters() const;
    // Scheme, authority and path, decoded for display: not re-encoded.
    Uri GetPathUriWithoutQueryParameters() const;

    const std::string& GetText() const { return text_; }

    void Print(std::ostream* stream) const override;

    bool operator==(const Uri& other) const { return text_ == other.text_; }
    bool operator!=(const Uri& other) const { return text_ != other.text_; }

private:
    std::string text_;
};

// Reads one word as the URI text, unchecked (option values take a URI this way).
inline std::istream& operator>>(std::istream& stream, Uri& uri) {
    std::string text;
    if (stream >> text) {
        uri = Uri(std::move(text));
    }
    return stream;
}

}  // namespace system
}  // namespace tavrin
