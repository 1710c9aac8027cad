/*
 * Converts between the text of a Kovra stream URI and a stream id with a set of known parameters.
 * Parsing and writing share one key table, so a name that can be written is also recognized when
 * read. Writing has a masked form for logs and messages and an unmasked form for real use and for
 * comparison.
 */
#include "Api/Express/KovraStreamUri.h"

#include "Common/System/Checks.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

namespace {

struct KovraStreamUriKey {
    KovraStreamUriParameter parameter;
    const char* key;
};

// A new parameter needs an entry here; without one, Write would emit it under the fallback name
// "Unknown" and TryParse would treat its key as unrecognized.
constexpr KovraStreamUriKey kKovraStreamUriKeys[] = {
    {KovraStreamUriParameter::kStreamToken, "streamToken"},
    {KovraStreamUriParameter::kStreamTokenForBroadcastStream, "streamTokenForBroadcastStream"},
    {KovraStreamUriParameter::kStreamTokenForLiveStream, "streamTokenForLiveStream"},
    {KovraStreamUriParameter::kStreamTokenForLiveStreamWithDrmOpenAccess, "streamTokenForLiveStreamWithDrmOpenAccess"},
    {KovraStreamUriParameter::kStreamTokenForLiveStreamWithDrmHollywood, "streamTokenForLiveStreamWithDrmHollywood"},
    {KovraStreamUriParameter::kCapabilities, "capabilities"},
};

const char* KovraStreamUriKeyOf(KovraStreamUriParameter parameter) {
    for (const auto& entry : kKovraStreamUriKeys) {
        if (entry.parameter == parameter) {
            return entry.key;
        }
    }
    return "Unknown";
}

// Everything except capabilities counts as a token, so a parameter added later is masked until it
// is exempted here.
bool IsKovraStreamUriToken(KovraStreamUriParameter parameter) {
    return parameter != KovraStreamUriParameter::kCapabilities;
}

// RFC 3986 section 2.3: only unreserved characters go out as they are.
void AppendKovraStreamUriEncoded(const std::string& text, std::string* out) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative, and the shift below would then
        // give a negative index into kHex.
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            out->push_back(c);
        } else {
            out->push_back('%');
            // High half first, then low half: '/' is 0x2F and becomes "%2F". Multi-byte characters
            // are encoded byte by byte.
            out->push_back(kHex[byte >> 4]);
            out->push_back(kHex[byte & 0x0F]);
        }
    }
}

// A key that only looks like a token key (another case, a typo) may still carry a token.
bool LooksLikeKovraStreamUriToken(std::string name) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name.find("token") != std::string::npos;
}

}  // namespace

const char* KovraStreamUri::GetKey(const KovraStreamUriParameter& parameter) {
    return KovraStreamUriKeyOf(parameter);
}

// Returns boost::none for another scheme or when reading the parts throws. Unknown query
// parameters do not make parsing fail; they are left out of the result and reported by a debug
// assertion.
boost::optional<KovraStreamUri> KovraStreamUri::TryParse(const std::string& text) {
    const system::Uri uri(text);
    std::string streamId;
    std::unordered_map<std::string, std::string> query;
    try {
        if (uri.GetScheme() != kScheme) {
            return boost::none;
        }
        streamId = uri.GetFileName();
        query = uri.GetQueryParameters();
    } catch (const std::exception&) {
        // Not a URI at all.
        return boost::none;
    }

    Parameters parameters;
    std::vector<std::pair<std::string, std::string>> unrecognized;
    for (auto& [name, value] : query) {
        bool recognized = false;
        for (const auto& entry : kKovraStreamUriKeys) {
            // The match is case-sensitive, so "StreamToken" is unrecognized, although its value is
            // still masked in the message below.
            if (name == entry.key) {
                parameters[entry.parameter] = value;
                recognized = true;
                break;
            }
        }
        if (!recognized) {
            unrecognized.emplace_back(name, std::move(value));
        }
    }
    // Unrecognized entries were set aside until now because the message prints the finished URI in
    // its masked form.
    KovraStreamUri result(std::move(streamId), std::move(parameters));
    for (const auto& [name, value] : unrecognized) {
        TAVRIN_DEBUG_ASSERT(false, "Kovra stream URI ["
                                       << result.Write(true) << "] contains unrecognized query parameter [" << name
                                       << "] with value [" << (LooksLikeKovraStreamUriToken(name) ? "***" : value)
                                       << "]");
    }
    return result;
}

std::string KovraStreamUri::Write(bool maskTokens) const {
    std::string text = std::string(kScheme) + "://" + kHost + "/";
    AppendKovraStreamUriEncoded(streamId, &text);
    // The first parameter follows '?' and later ones '&'; with no parameters, no '?' is written. A
    // capabilities value of "a,b" alone gives "?capabilities=a%2Cb".
    char separator = '?';
    for (const auto& [parameter, value] : parameters_) {
        text.push_back(separator);
        separator = '&';
        text += KovraStreamUriKeyOf(parameter);
        text.push_back('=');
        if (maskTokens && IsKovraStreamUriToken(parameter)) {
            text += "***";
        } else {
            AppendKovraStreamUriEncoded(value, &text);
        }
    }
    return text;
}

// Needs the unmasked form, since a URI holding "***" could not be used to subscribe.
system::Uri KovraStreamUri::ToUri() const {
    return system::Uri(Write(false));
}

// A parameter that is present with an empty value yields an empty string, which differs from
// boost::none for an absent one.
boost::optional<std::string> KovraStreamUri::TryGetParameter(const KovraStreamUriParameter& parameter) const {
    const auto found = parameters_.find(parameter);
    if (found == parameters_.end()) {
        return boost::none;
    }
    return found->second;
}

bool KovraStreamUri::operator==(const KovraStreamUri& other) const {
    // Compares unmasked text; in masked form, two URIs that differ only in their tokens would look
    // equal.
    return Write(false) == other.Write(false);
}

// Uses the masked form so that printing a URI to a stream does not reveal its token values.
void KovraStreamUri::Print(std::ostream* stream) const {
    *stream << Write(true);
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
