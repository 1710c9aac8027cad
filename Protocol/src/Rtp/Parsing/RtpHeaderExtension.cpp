#include "Protocol/Rtp/Parsing/RtpHeaderExtension.h"

#include "Protocol/Rtp/Parsing/OneByteRtpHeaderExtensionElementHeader.h"
#include "Protocol/Rtp/Parsing/TwoBytesRtpHeaderExtensionElementHeader.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

namespace {

void PrintElement(std::ostream& stream, RtpHeaderExtensionElementForm form, const RtpHeaderExtensionElement& element) {
    stream << "RtpHeaderExtensionElement[";
    if (form == RtpHeaderExtensionElementForm::kOneByte) {
        stream << OneByteRtpHeaderExtensionElementHeader::Create(element.id, element.length);
    } else {
        stream << TwoBytesRtpHeaderExtensionElementHeader(element.id, element.length);
    }
    stream << ", " << (element.hasValue ? "KnownSize=" : "UnknownSize=") << static_cast<uint32_t>(element.length)
           << "]";
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const RtpHeaderExtension& extension) {
    stream << "RtpHeaderExtension[DefinedByProfile=" << extension.definedByProfile << ", Length=" << extension.length
           << ", ";
    const auto form = extension.GetForm();
    bool first = true;
    for (const auto& element : extension.elements) {
        if (!first) {
            stream << ", ";
        }
        first = false;
        PrintElement(stream, form, element);
    }
    return stream << "]";
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
