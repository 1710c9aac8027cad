/*
 * Converts a crypto attribute between its text and SdpCryptoAttributeValue. TryRead cuts the value
 * at blanks into tag, suite, key parameters and optional session parameters, and hands each key
 * parameter to TryReadKeyParam, which uses TryReadMki for the trailing pair. TryWrite puts the
 * same parts together again, applying the same limits on the tag, the MKI length and the key text.
 * The helpers for key parameters report nothing themselves; TryRead reports for them, with the key
 * text masked.
 */
#include "Sdp/SdpCryptoAttributeValueCodec.h"

#include "Protocol/Sdp/SdpCryptoAttributeValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

// Upper bound for the length in "<mki>:<length>", shared by reading and writing.
constexpr uint32_t kMaximumMkiLength = 128;

// The three excluded characters separate the parts of the key parameters, so a text that held one
// would be cut in the wrong place when read back.
bool IsKeyText(std::string_view text) {
    return SdpParseUtilities::IsToken(text) && text.find_first_of("|;:") == std::string_view::npos;
}

// Reports the reason for a failure itself, so the caller returns without a second report. The
// match is exact, including case.
bool TryReadSuite(std::string_view text, SdpSrtpProfileType* suite) {
    if (text == "AES_CM_128_HMAC_SHA1_80") {
        *suite = SdpSrtpProfileType::kAesCm128HmacSha1_80;
        return true;
    }
    if (text == "AES_CM_128_HMAC_SHA1_32") {
        *suite = SdpSrtpProfileType::kAesCm128HmacSha1_32;
        return true;
    }
    if (text == "F8_128_HMAC_SHA1_80") {
        TAVRIN_SDP_PARSE_REPORT() << "F8 Mode is currently not supported";
    } else {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to convert suite string [" << text << "] to enum";
    }
    return false;
}

// The reverse of TryReadSuite. Null marks a suite that cannot be written: the F8 suite, which is
// not read either, and a number outside the enum.
const char* SuiteName(SdpSrtpProfileType suite) {
    switch (suite) {
        case SdpSrtpProfileType::kAesCm128HmacSha1_80:
            return "AES_CM_128_HMAC_SHA1_80";
        case SdpSrtpProfileType::kAesCm128HmacSha1_32:
            return "AES_CM_128_HMAC_SHA1_32";
        case SdpSrtpProfileType::kF8_128HmacSha1_80:
            return nullptr;
    }
    return nullptr;
}

// Reads "<mki>:<length>": "1:4" gives Mki 1 and Length 4, while "1:0" and "1:129" fail the range
// of 1 to 128. The fields are set together at the end, so a failure leaves keyParam as it was.
bool TryReadMki(std::string_view text, SdpCryptoKeyParam* keyParam) {
    std::string_view mkiText;
    std::string_view lengthText;
    uint32_t mki = 0;
    uint32_t length = 0;
    if (!SdpParseUtilities::TrySplit(text, ':', &mkiText, &lengthText) ||
        !SdpParseUtilities::TryParseUnsigned(mkiText, &mki) ||
        !SdpParseUtilities::TryParseUnsigned(lengthText, &length) || length < 1 || length > kMaximumMkiLength) {
        return false;
    }
    keyParam->Mki = mki;
    keyParam->Length = length;
    return true;
}

// "inline:<key and salt>[|<lifetime>][|<mki>:<length>]"
bool TryReadKeyParam(std::string_view text, std::shared_ptr<SdpCryptoKeyParam>* result) {
    // For "inline:abc|1048576|1:4" the method is "inline", the key and salt "abc", the lifetime
    // "1048576", and "1:4" goes to TryReadMki.
    std::string_view method;
    std::string_view keyInfo;
    if (!SdpParseUtilities::TrySplit(text, ':', &method, &keyInfo) || !IsKeyText(method)) {
        return false;
    }
    auto keyParam = MakeSdpValue<SdpCryptoKeyParam>();
    keyParam->KeyMethod = std::string(method);
    std::string_view rest = keyInfo;
    const std::string_view keyAndSalt = SdpParseUtilities::NextField(&rest, '|');
    if (!IsKeyText(keyAndSalt)) {
        return false;
    }
    keyParam->KeyAndSalt = std::string(keyAndSalt);
    // A key and salt shorter than keyInfo means that a '|' followed it, even if nothing comes
    // after that '|'.
    if (keyAndSalt.size() < keyInfo.size()) {
        const bool twoParts = rest.find('|') != std::string_view::npos;
        const std::string_view first = SdpParseUtilities::NextField(&rest, '|');
        // With two parts the first must be the lifetime. A single part is told by its ':':
        // "abc|1048576" has a lifetime, "abc|1:4" an MKI and its length.
        if (twoParts || first.find(':') == std::string_view::npos) {
            if (!IsKeyText(first)) {
                return false;
            }
            keyParam->Lifetime = std::string(first);
            if (twoParts && !TryReadMki(rest, keyParam.get())) {
                return false;
            }
        } else if (!TryReadMki(first, keyParam.get())) {
            return false;
        }
    }
    *result = std::move(keyParam);
    return true;
}

}  // namespace

bool SdpCryptoAttributeValueCodec::TryRead(SdpAttributeValueType /*type*/, std::string_view value,
                                           std::shared_ptr<ISdpAttributeValue>* result) const {
    std::string_view rest = value;
    const std::string_view tagText = SdpParseUtilities::NextField(&rest, ' ');
    const std::string_view suiteText = SdpParseUtilities::NextField(&rest, ' ');
    const std::string_view keyParamsText = SdpParseUtilities::NextField(&rest, ' ');
    SdpCryptoAttributeValueContent content;
    // The tag may have at most nine characters, leading zeros included, so "0000000001" is refused
    // although its number is small. TryWrite keeps the same bound with 999999999.
    if (!SdpParseUtilities::TryParseUnsigned(tagText, &content.Tag) || tagText.size() > 9) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to convert [tag] field string [" << tagText << "] to [uint32_t]";
        return false;
    }
    if (!TryReadSuite(suiteText, &content.CryptoSuite)) {
        return false;
    }
    std::string_view keyParams = keyParamsText;
    // The body runs at least once, so that a missing key parameter field is still put to
    // TryReadKeyParam and refused there.
    do {
        std::shared_ptr<SdpCryptoKeyParam> keyParam;
        if (!TryReadKeyParam(SdpParseUtilities::NextField(&keyParams, ';'), &keyParam)) {
            // The key parameters hold the key and salt: the report never shows them.
            TAVRIN_SDP_PARSE_REPORT() << "Unable to read the key parameters [***] of crypto tag [" << content.Tag
                                      << "]";
            return false;
        }
        content.KeyParams.push_back(std::move(keyParam));
    } while (!keyParams.empty());
    // The loop stops as soon as nothing is left and so cannot see a final ';', which is looked for
    // here. An empty text has already failed in the loop, so back() has a character to read.
    if (keyParamsText.back() == ';') {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to read the key parameters [***] of crypto tag [" << content.Tag << "]";
        return false;
    }
    // The 2 stands for the blanks between the three fields. "1 AES_CM_128_HMAC_SHA1_80 inline:abc"
    // has 1 + 23 + 10 + 2 = 36 bytes, its full size, so no session parameters follow. A further
    // blank at the end makes it 37, and the empty rest is then an error.
    if (keyParamsText.size() + tagText.size() + suiteText.size() + 2 < value.size()) {
        if (rest.empty()) {
            TAVRIN_SDP_PARSE_REPORT() << "Unable to read the session parameters of crypto tag [" << content.Tag << "]";
            return false;
        }
        // The rest is kept whole, so several session parameters stay together in one string with
        // the blanks between them.
        content.SessionParams = std::string(rest);
    }
    *result = MakeSdpValue<SdpCryptoAttributeValue>(std::move(content));
    return true;
}

// Fails for another value type, an unwritable suite, a missing key parameter or a tag of more than
// nine digits before appending anything. Later failures return with the parts written so far still
// in text.
bool SdpCryptoAttributeValueCodec::TryWrite(const ISdpAttributeValue& value, std::string* text) const {
    const auto* crypto = dynamic_cast<const SdpCryptoAttributeValue*>(&value);
    if (crypto == nullptr) {
        return false;
    }
    const auto& content = crypto->GetContent();
    const char* suite = SuiteName(content.CryptoSuite);
    if (suite == nullptr || content.KeyParams.empty() || content.Tag > 999999999) {
        return false;
    }
    SdpParseUtilities::AppendUnsigned(content.Tag, text);
    text->push_back(' ');
    text->append(suite);
    // A blank sets the first key parameter off from the suite; the following ones are joined by
    // ';'.
    char separator = ' ';
    for (const auto& keyParam : content.KeyParams) {
        // Mki and Length must be present or absent together, because the code below reads Length
        // whenever Mki is set.
        if (keyParam == nullptr || !IsKeyText(keyParam->KeyMethod) || !IsKeyText(keyParam->KeyAndSalt) ||
            (keyParam->Lifetime && !IsKeyText(*keyParam->Lifetime)) ||
            keyParam->Mki.has_value() != keyParam->Length.has_value() ||
            (keyParam->Length && (*keyParam->Length < 1 || *keyParam->Length > kMaximumMkiLength))) {
            return false;
        }
        text->push_back(separator);
        separator = ';';
        text->append(keyParam->KeyMethod);
        text->push_back(':');
        text->append(keyParam->KeyAndSalt);
        if (keyParam->Lifetime) {
            text->push_back('|');
            text->append(*keyParam->Lifetime);
        }
        if (keyParam->Mki) {
            text->push_back('|');
            SdpParseUtilities::AppendUnsigned(*keyParam->Mki, text);
            text->push_back(':');
            SdpParseUtilities::AppendUnsigned(*keyParam->Length, text);
        }
    }
    if (content.SessionParams) {
        // Empty session parameters would leave a blank at the end, which TryRead refuses; absent
        // ones are written as nothing.
        if (content.SessionParams->empty()) {
            return false;
        }
        text->push_back(' ');
        text->append(*content.SessionParams);
    }
    return true;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
