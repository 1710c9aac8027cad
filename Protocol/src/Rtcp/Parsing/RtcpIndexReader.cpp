/*
 * Reads the 32-bit index word that starts the view into a newly allocated RtcpIndex.
 */
#include "Rtcp/Parsing/RtcpIndexReader.h"

#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

bool RtcpIndexReader::TryRead(const memory::Buffer2View<const uint8_t*>& view,
                              std::shared_ptr<RtcpIndex>* index) const {
    if (view.GetSize() < 4) {
        TAVRIN_DROP_DETAIL() << "Size of input buffer [" << view.GetSize()
                             << "] needs to be greater than index length [" << 4 << "].";
        return false;
    }
    // The caller's pointer is replaced once the word has been read, so a view that is too short
    // leaves its former value in place.
    auto read = std::make_shared<RtcpIndex>();
    read->word = RtcpParsingUtilities::ReadUInt32(view, 0);
    *index = std::move(read);
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
