/*
 * Creates a parser over a caller's byte range and places its cursor at the first start code. Only
 * the pointer is handed over, so the bytes must outlive the parser's use of them.
 */
#include "Media/Video/H264NaluParserFactory.h"

#include "Media/Video/H264BitStreamParser.h"

namespace tavrin {
namespace media {
namespace video {

// Before C++17 a static constexpr array member needs this definition outside the class once its
// address is used.
constexpr uint8_t H264NaluParser::kAnnexBHeader[4];

H264NaluParserFactory::H264NaluParserFactory(const std::shared_ptr<logging::Logger>& logger,
                                             const std::shared_ptr<const ParserFactory>& parserFactory)
    : logger_(logger), parserFactory_(parserFactory) {}

std::shared_ptr<H264NaluParser> H264NaluParserFactory::Create(const uint8_t* data, size_t length) const {
    auto cursor = std::make_shared<H264NaluParser>();
    cursor->data = data;
    cursor->length = length;
    cursor->parser = parserFactory_->Create();
    if (length >= 4) {
        // A cursor equal to length means no start code was found. The length check above keeps the
        // unsigned length - 4 from wrapping.
        cursor->cursor = length;
        for (size_t i = 0; i < length - 4; ++i) {
            if (data[i] == 0x00 && data[i + 1] == 0x00 && data[i + 2] == 0x01) {
                cursor->cursor = i;
                break;
            }
        }
    }
    return cursor;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
