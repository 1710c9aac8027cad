/*
 * Walks a use_srtp extension with a shrinking view: the two length bytes, then the profile list,
 * then the MKI, each step starting where the last one stopped. Parse returns the bytes used, -1
 * when a length or field cannot be read, and 0 when the view does not hold the bytes a field
 * reported.
 */
#include "Dtls/Parsing/DtlsUseSrtpDataExtensionReader.h"

#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Protocol/Dtls/Parsing/DtlsViewCursor.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

int DtlsUseSrtpDataExtensionReader::Parse(const memory::Buffer2View<const uint8_t*>& input) {
    // The advances work on this copy of the view, so the caller's input stays where it was.
    memory::Buffer2View<const uint8_t*> view = input;
    if (view.GetSize() < kExtensionLengthSize) {
        TAVRIN_DROP_DETAIL() << "Incoming buffer size [" << view.GetSize()
                             << "] isn't big enough for a DtlsUseSrtpDataExtensionHeader [" << kExtensionLengthSize
                             << "]";
        return -1;
    }
    length_ += kExtensionLengthSize;
    DtlsViewCursor::TryAdvance(&view, kExtensionLengthSize);
    int consumed = 0;
    std::string error;
    if (!srtpProtectionProfiles_.TryParse(view, &consumed, &error)) {
        TAVRIN_DROP_DETAIL() << "Error trying to parse DtlsUseSrtpDataExtensionReader::srtpProtectionProfiles_: "
                             << error;
        return -1;
    }
    length_ += static_cast<uint32_t>(consumed);
    if (!DtlsViewCursor::TryAdvance(&view, static_cast<size_t>(consumed))) {
        return 0;
    }
    if (!srtpMki_.TryParse(view, &consumed, &error)) {
        TAVRIN_DROP_DETAIL() << "Error trying to parse DtlsUseSrtpDataExtensionReader::srtpMki_: " << error;
        return -1;
    }
    length_ += static_cast<uint32_t>(consumed);
    if (!DtlsViewCursor::HasBytes(view, static_cast<size_t>(consumed))) {
        return 0;
    }
    // Two profiles and an empty MKI give 2 + (2 + 4) + 1 = 9. The sum starts from the member
    // length_, so it equals this call's bytes on a reader's first Parse.
    return static_cast<int>(length_);
}

void DtlsUseSrtpDataExtensionReader::Print(std::ostream* stream) const {
    *stream << "DtlsUseSrtpDataExtensionReader[SrtpProtectionProfiles[" << srtpProtectionProfiles_ << "], SrtpMki["
            << srtpMki_ << "]]";
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
