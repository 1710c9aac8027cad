#pragma once

#include "Common/Generic/IFactory.h"
#include "Media/Video/H264NalUnitType.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace video {

class H264BitStreamParser;

// A cursor over Annex B bytes (not owned), with a parser of its own for the NAL header.
struct H264NaluParser {
    static constexpr uint8_t kAnnexBHeader[4] = {0x00, 0x00, 0x00, 0x01};

    const uint8_t* data = nullptr;
    uint64_t length = 0;
    H264NalUnitType type = H264NalUnitType::kUnspecified0;
    // Where the next start code is looked for.
    uint64_t cursor = 0;
    uint64_t startCodePosition = 0;
    uint64_t nalUnitPosition = 0;
    // 0: another NAL unit follows, 1: the one found is the last, 2: unreadable header, 3: no start code.
    uint8_t status = 0;
    std::shared_ptr<H264BitStreamParser> parser;
};

// Makes cursors standing on the first three-byte start code of their data.
class H264NaluParserFactory final {
public:
    using ParserFactory = generic::IFactory<H264BitStreamParser, meta::TypeList<>>;

    H264NaluParserFactory(const std::shared_ptr<logging::Logger>& logger,
                          const std::shared_ptr<const ParserFactory>& parserFactory);

    std::shared_ptr<H264NaluParser> Create(const uint8_t* data, size_t length) const;

private:
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const ParserFactory> parserFactory_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
