#include "Common/System/Uri.h"

#include <Poco/Exception.h>
#include <Poco/URI.h>

#include <cctype>
#include <utility>

namespace tavrin {
namespace system {
namespace {

constexpr const char* kEmptyUriMessage = "URI cannot be empty string";
// Characters that the well-formed text escapes besides those the URI library always escapes.
constexpr const char* kExtraReservedCharacters = " #@";
// Escapes of these stay escaped: decoding them would change the structure of the URI (an escaped "&"
// inside a query value would split the value, an escaped "/" would add a path segment). The percent
// sign is kept too, so that a decoded text never holds a bare "%" that a later reading takes as an escape.
constexpr const char* kDelimiters = ":/?#[]@!$&'()*+,;=%";

// The five components of RFC 3986, appendix B; splitting never fails.
struct UriParts {
    bool hasScheme = false;
    std::string scheme;
    bool hasAuthority = false;
    std::string authority;
    std::string path;
    bool hasQuery = false;
    std::string query;
    bool hasFragment = false;
    std::string fragment;
};

UriParts Split(const std::string& text) {
    UriParts parts;
    size_t position = 0;
    const size_t schemeEnd = text.find_first_of(":/?#");
    if (schemeEnd != std::string::npos && schemeEnd > 0 && text[schemeEnd] == ':') {
        parts.hasScheme = true;
        parts.scheme = text.substr(0, schemeEnd);
        position = schemeEnd + 1;
    }
    if (text.compare(position, 2, "//") == 0) {
        parts.hasAuthority = true;
        const size_t authorityEnd = std::min(text.find_first_of("/?#", position + 2), text.size());
        parts.authority = text.substr(position + 2, authorityEnd - position - 2);
        position = authorityEnd;
    }
    const size_t pathEnd = std::min(text.find_first_of("?#", position), text.size());
    parts.path = text.substr(position, pathEnd - position);
    position = pathEnd;
    if (position < text.size() && text[position] == '?') {
        parts.hasQuery = true;
        const size_t queryEnd = std::min(text.find('#', position), text.size());
        parts.query = text.substr(position + 1, queryEnd - position - 1);
        position = queryEnd;
    }
    if (position < text.size() && text[position] == '#') {
        parts.hasFragment = true;
        parts.fragment = text.substr(position + 1);
    }
    return parts;
}

std::string Join(const UriParts& parts) {
    std::string text;
    if (parts.hasScheme) {
        text += parts.scheme + ":";
    }
    if (parts.hasAuthority) {
        text += "//" + parts.authority;
    }
    text += parts.path;
    if (parts.hasQuery) {
        text += "?" + parts.query;
    }
    if (parts.hasFragment) {
        text += "#" + parts.fragment;
    }
    return text;
}

// Scheme and authority as the URI library normalises them (lower-case scheme, default port dropped);
// path, query and fragment as written, because the library decodes the path and so loses escaped "/".
// A text without a scheme or an authority gets none: the library writes "file:a/b" as "file://a/b",
// whose "a" a later reading takes for a host, and "a%3Ab" as "a:b".
UriParts NormalisedParts(const std::string& text) {
    const Poco::URI parsed(text);
    const UriParts normalised = Split(parsed.toString());
    UriParts parts = Split(text);
    if (parts.hasScheme) {
        parts.hasScheme = normalised.hasScheme;
        parts.scheme = normalised.scheme;
    }
    // The authority as the library holds it, not as it writes it: an empty one, which it drops ("s://"
    // gives "s:", which it cannot read; "z:////h" gives "z://h").
    if (parts.hasAuthority) {
        parts.authority = parsed.getAuthority();
    }
    if (parts.path.empty()) {
        parts.path = normalised.path;
    }
    return parts;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool IsDelimiter(int c) {
    for (const char* d = kDelimiters; *d != '\0'; ++d) {
        if (*d == c) {
            return true;
        }
    }
    return false;
}

// Decodes every escape except those of delimiters, which are kept (with upper-case digits); each run of
// text between kept escapes is decoded and then handed to transform. A malformed escape throws.
template <typename Transform>
std::string DecodeKeepingDelimiters(const std::string& text, Transform&& transform) {
    std::string result;
    result.reserve(text.size());
    std::string pending;
    auto flush = [&] {
        if (!pending.empty()) {
            std::string decoded;
            Poco::URI::decode(pending, decoded, false);
            result += transform(decoded);
            pending.clear();
        }
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            const int value = HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]);
            if (IsDelimiter(value)) {
                flush();
                result += '%';
                result += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
                result += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 2])));
                i += 2;
                continue;
            }
        }
        pending += text[i];
    }
    flush();
    return result;
}

std::string Encode(const std::string& decoded) {
    std::string encoded;
    Poco::URI::encode(decoded, kExtraReservedCharacters, encoded);
    return encoded;
}

// The brackets of an IP literal host are part of the authority's syntax and stay as they are.
std::string EncodeAuthority(const std::string& decoded) {
    std::string encoded;
    size_t start = 0;
    while (start <= decoded.size()) {
        const size_t bracket = decoded.find_first_of("[]", start);
        const size_t end = bracket == std::string::npos ? decoded.size() : bracket;
        Poco::URI::encode(decoded.substr(start, end - start), kExtraReservedCharacters, encoded);
        if (bracket == std::string::npos) {
            break;
        }
        encoded += decoded[bracket];
        start = bracket + 1;
    }
    return encoded;
}

// The host in lower case, as the URI library reads it, so that a letter decoded from an escape reads
// again as itself.
std::string Lowered(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string EncodeHost(const std::string& decoded) {
    return EncodeAuthority(Lowered(decoded));
}

// The last at sign ends the user information (a host holds none) and stays, as the brackets do:
// escaping it would make the user information part of the host.
std::string WellFormedAuthority(const std::string& authority) {
    const size_t userInfoEnd = authority.rfind('@');
    if (userInfoEnd == std::string::npos) {
        return DecodeKeepingDelimiters(authority, EncodeHost);
    }
    return DecodeKeepingDelimiters(authority.substr(0, userInfoEnd), EncodeAuthority) + "@" +
           DecodeKeepingDelimiters(authority.substr(userInfoEnd + 1), EncodeHost);
}

std::string DecodeOnce(const std::string& text) {
    std::string decoded;
    Poco::URI::decode(text, decoded, false);
    return decoded;
}

// A colon in the first segment of a reference without a scheme would make that segment a scheme when
// the text is read again (RFC 3986, section 4.2): a number sign escaped above can bring one there.
void EscapeColonsOfFirstSegment(std::string* text) {
    const size_t end = std::min(text->find_first_of("/?"), text->size());
    std::string escaped;
    for (size_t i = 0; i < end; ++i) {
        if ((*text)[i] == ':') {
            escaped += "%3A";
        } else {
            escaped += (*text)[i];
        }
    }
    if (escaped.size() != end) {
        text->replace(0, end, escaped);
    }
}

}  // namespace

Uri::Uri(std::string text) : text_(std::move(text)) {}

bool Uri::TryReadUri(const std::string& text, Uri* uri, std::string* errorMessage) {
    try {
        const Poco::URI parsed(text);
        if (parsed.empty()) {
            *errorMessage = kEmptyUriMessage;
            return false;
        }
        Uri read = Uri(Join(NormalisedParts(text))).GetWellFormedUri();
        // A text whose written form does not read again as itself (a host whose brackets enclose no IP
        // literal, say) is refused here rather than by the accessors later.
        const Poco::URI again(read.text_);
        if (again.empty() || Uri(Join(NormalisedParts(read.text_))).GetWellFormedUri().text_ != read.text_) {
            *errorMessage = "URI [" + text + "] does not read again as itself";
            return false;
        }
        *uri = std::move(read);
        return true;
    } catch (const Poco::SyntaxException& e) {
        *errorMessage = e.message();
        return false;
    }
}

Uri Uri::GetWellFormedUri() const {
    UriParts parts = Split(text_);
    const auto encodeAll = [](const std::string& decoded) { return Encode(decoded); };
    if (parts.hasAuthority) {
        parts.authority = WellFormedAuthority(parts.authority);
    }
    // The rest is handled as one text, so that a "#" or "@" written in it comes back escaped. An escaped
    // fragment right behind the authority would join the host, and the URI library writes a query
    // behind it with a "/" once the query holds something: the empty path becomes "/" before either.
    if (parts.hasAuthority && parts.path.empty() && (parts.hasQuery || parts.hasFragment)) {
        parts.path = "/";
    }
    UriParts rest = parts;
    rest.hasScheme = false;
    rest.hasAuthority = false;
    std::string text;
    if (parts.hasScheme) {
        // Lowered as the library reads a scheme, for the same reason as the host.
        text +=
            DecodeKeepingDelimiters(parts.scheme, [](const std::string& decoded) { return Encode(Lowered(decoded)); }) +
            ":";
    }
    if (parts.hasAuthority) {
        text += "//" + parts.authority;
    }
    text += DecodeKeepingDelimiters(Join(rest), encodeAll);
    if (!parts.hasScheme) {
        EscapeColonsOfFirstSegment(&text);
    }
    return Uri(std::move(text));
}

std::vector<std::string> Uri::GetPathSegments() const {
    const Uri wellFormed = GetWellFormedUri();
    const Poco::URI validated(wellFormed.text_);
    const std::string path = Split(wellFormed.text_).path;
    std::vector<std::string> segments;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (end > start) {
            segments.push_back(DecodeOnce(path.substr(start, end - start)));
        }
        start = end + 1;
    }
    return segments;
}

std::string Uri::GetFileName() const {
    const std::vector<std::string> segments = GetPathSegments();
    return segments.empty() ? std::string() : segments.back();
}

std::string Uri::GetScheme() const {
    return Poco::URI(GetWellFormedUri().text_).getScheme();
}

std::string Uri::GetAuthority() const {
    return Poco::URI(GetWellFormedUri().text_).getAuthority();
}

std::unordered_map<std::string, std::string> Uri::GetQueryParameters() const {
    const Uri wellFormed = GetWellFormedUri();
    const Poco::URI validated(wellFormed.text_);
    const std::string query = Split(wellFormed.text_).query;

    std::vector<std::pair<std::string, std::string>> parameters;
    size_t start = 0;
    while (start < query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) {
            end = query.size();
        }
        const std::string pair = query.substr(start, end - start);
        const size_t equals = pair.find('=');
        if (equals == std::string::npos) {
            parameters.emplace_back(DecodeOnce(pair), std::string());
        } else {
            parameters.emplace_back(DecodeOnce(pair.substr(0, equals)), DecodeOnce(pair.substr(equals + 1)));
        }
        start = end + 1;
    }

    std::unordered_map<std::string, std::string> result;
    result.reserve(parameters.size());
    for (auto& parameter : parameters) {
        result.emplace(std::move(parameter.first), std::move(parameter.second));
    }
    return result;
}

Uri Uri::GetPathUriWithoutQueryParameters() const {
    UriParts parts = NormalisedParts(GetWellFormedUri().text_);
    parts.hasQuery = false;
    parts.hasFragment = false;
    return Uri(DecodeKeepingDelimiters(Join(parts), [](const std::string& decoded) { return decoded; }));
}

void Uri::Print(std::ostream* stream) const {
    *stream << text_;
}

}  // namespace system
}  // namespace tavrin
