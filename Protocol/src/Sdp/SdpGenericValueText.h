/*
 * Turns the contents of one-value attributes into text and back through overloads picked by the
 * content type. A TryRead assigns *content just before it returns true, so a refused text leaves
 * it as it was. Uri and SdpStringEnum hand their writing to the std::string overload and so share
 * its token check. A new content type needs both a TryRead and a TryWrite here before
 * SdpGenericSingleAttributeValueCodec can carry it.
 */
#pragma once

#include "Common/System/Uri.h"
#include "Protocol/Sdp/SdpBool.h"
#include "Protocol/Sdp/SdpSetupAttributeRoleType.h"
#include "Protocol/Sdp/SdpStringEnum.h"
#include "Sdp/SdpParseUtilities.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin {
namespace protocol {
namespace sdp {

// The text forms of the contents of one-value attributes. Every content is one token; numbers are
// digits only and ratios finite.
class SdpGenericValueText {
public:
    static bool TryRead(std::string_view text, boost::optional<std::string>* content) {
        if (!SdpParseUtilities::IsToken(text)) {
            return false;
        }
        *content = SdpParseUtilities::ToText(text);
        return true;
    }
    static bool TryWrite(const std::string& content, std::string* text) {
        // The same test as on reading, made before the append, so a content that TryRead would
        // refuse is not written and text stays unchanged.
        if (!SdpParseUtilities::IsToken(content)) {
            return false;
        }
        text->append(content);
        return true;
    }

    static bool TryRead(std::string_view text, boost::optional<uint64_t>* content) {
        uint64_t value = 0;
        if (!SdpParseUtilities::TryParseUnsigned(text, &value)) {
            return false;
        }
        *content = value;
        return true;
    }
    // Has no failing case; the bool result lets template callers treat the overloads alike. An int
    // argument would not compile, since it converts equally well to uint64_t and to double.
    static bool TryWrite(uint64_t content, std::string* text) {
        SdpParseUtilities::AppendUnsigned(content, text);
        return true;
    }

    static bool TryRead(std::string_view text, boost::optional<double>* content) {
        double value = 0;
        if (!SdpParseUtilities::TryParseDouble(text, &value)) {
            return false;
        }
        *content = value;
        return true;
    }
    static bool TryWrite(double content, std::string* text) {
        return SdpParseUtilities::TryAppendDouble(content, text);
    }

    static bool TryRead(std::string_view text, boost::optional<SdpBool>* content) {
        // Several spellings are read but one is written: "1" and "TRUE" both come back from
        // TryWrite as "true".
        if (SdpParseUtilities::EqualsIgnoreCase(text, "true") || text == "1") {
            *content = SdpBool(true);
            return true;
        }
        if (SdpParseUtilities::EqualsIgnoreCase(text, "false") || text == "0") {
            *content = SdpBool(false);
            return true;
        }
        return false;
    }
    static bool TryWrite(SdpBool content, std::string* text) {
        text->append(content.GetValue() ? "true" : "false");
        return true;
    }

    static bool TryRead(std::string_view text, boost::optional<system::Uri>* content) {
        if (!SdpParseUtilities::IsToken(text)) {
            return false;
        }
        *content = system::Uri(std::string(text));
        return true;
    }
    static bool TryWrite(const system::Uri& content, std::string* text) { return TryWrite(content.GetText(), text); }

    static bool TryRead(std::string_view text, boost::optional<SdpSetupAttributeRoleType>* content) {
        // Names match in any letter case, and TryWrite gives them in lower case: "ActPass" is
        // written back as "actpass". A new role needs a row here and a case there.
        static constexpr struct {
            const char* name;
            SdpSetupAttributeRoleType role;
        } kRoles[] = {{"active", SdpSetupAttributeRoleType::kActive},
                      {"passive", SdpSetupAttributeRoleType::kPassive},
                      {"actpass", SdpSetupAttributeRoleType::kActpass},
                      {"holdconn", SdpSetupAttributeRoleType::kHoldconn}};
        for (const auto& entry : kRoles) {
            if (SdpParseUtilities::EqualsIgnoreCase(text, entry.name)) {
                *content = entry.role;
                return true;
            }
        }
        return false;
    }
    static bool TryWrite(SdpSetupAttributeRoleType content, std::string* text) {
        switch (content) {
            case SdpSetupAttributeRoleType::kActive:
                text->append("active");
                return true;
            case SdpSetupAttributeRoleType::kPassive:
                text->append("passive");
                return true;
            case SdpSetupAttributeRoleType::kActpass:
                text->append("actpass");
                return true;
            case SdpSetupAttributeRoleType::kHoldconn:
                text->append("holdconn");
                return true;
        }
        // Reached when content holds a number that matches none of the cases above, as a cast can
        // produce; nothing has been appended then.
        return false;
    }

    template <typename E, E kUnknownValue>
    static bool TryRead(std::string_view text, boost::optional<SdpStringEnum<E, kUnknownValue>>* content) {
        // Being a token is the whole test: no list of names is consulted here, so a name the enum
        // doesn't know is read too.
        if (!SdpParseUtilities::IsToken(text)) {
            return false;
        }
        *content = SdpStringEnum<E, kUnknownValue>(std::string(text));
        return true;
    }
    template <typename E, E kUnknownValue>
    static bool TryWrite(const SdpStringEnum<E, kUnknownValue>& content, std::string* text) {
        return TryWrite(content.GetText(), text);
    }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
