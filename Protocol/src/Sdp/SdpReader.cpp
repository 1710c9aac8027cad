#include "Protocol/Sdp/SdpReader.h"

#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Sdp/SdpLineKeys.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>
#include <boost/container/static_vector.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrin {
namespace protocol {
namespace sdp {

SdpReader::SdpReader(std::shared_ptr<const SdpBuilderFactory> builderFactory,
                     std::shared_ptr<const SdpMediaBuilderFactory> mediaBuilderFactory,
                     std::shared_ptr<const SdpLineValueCodecFactory> lineCodecFactory)
    : builderFactory_(std::move(builderFactory)),
      mediaBuilderFactory_(std::move(mediaBuilderFactory)),
      lineCodecFactory_(std::move(lineCodecFactory)) {}

namespace {

// RFC 8866 5: a description with a type letter the reader does not understand is rejected.
constexpr std::array<bool, 256> kLineTypes = [] {
    std::array<bool, 256> types{};
    for (const char letter : std::string_view("vosiuepcbtrzkam")) {
        types[static_cast<uint8_t>(letter)] = true;
    }
    return types;
}();

bool IsLineType(char letter) {
    return kLineTypes[static_cast<uint8_t>(letter)];
}

// The first block of a description's arena, by the length of its text: a browser's offer takes
// about 6 bytes per byte of text. A longer text, which may well be refused, adds blocks as it goes.
constexpr std::size_t kArenaFixedBytes = 1024;
constexpr std::size_t kArenaBytesPerByte = 8;
constexpr std::size_t kArenaMostFirstBytes = 256 * 1024;

// The lines of a text whose places a read keeps on the stack, which covers a browser's offer.
constexpr std::size_t kLinesHeldInPlace = 256;

std::size_t ArenaFirstBytesFor(std::size_t textSize) {
    return std::min(kArenaMostFirstBytes, kArenaFixedBytes + kArenaBytesPerByte * textSize);
}

// A line, known to hold no line break or NUL when `checked`, through its letter's codec.
bool TryReadLineOf(const SdpLineValueCodecFactory& codecs, std::string_view line, bool checked,
                   std::shared_ptr<ISdpLineValue>* value) {
    if (line.size() < 2 || line[1] != '=' || !IsLineType(line[0]) ||
        (!checked && SdpParseUtilities::HasLineBreakOrNul(line))) {
        // The line may hold key material (a=crypto, k=): only its letter and length are reported.
        TAVRIN_SDP_PARSE_REPORT() << "Unable to read a line of type [" << (line.empty() ? '?' : line[0])
                                  << "] and length [" << line.size() << "]";
        return false;
    }
    const auto type = static_cast<SdpLineValueType>(line[0]);
    return codecs.GetReader(type).TryRead(type, line.substr(2), value);
}

#if defined(__SSE2__)
// Bytes whose flags one step of CutLines gathers.
constexpr std::size_t kCutStep = 64;

// Bit i set where byte i of the 16 equals the byte.
unsigned BytesEqual(__m128i block, char byte) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(byte))));
}
#endif

// Cuts the text at its line feeds in one walk: onLine gets each line without its line feed, the
// bytes after the last one included. True when every line is known to hold no line break or NUL but
// for a carriage return as its last byte, which the read takes off: every carriage return stands
// before a line feed or at the end of the text, and no byte is NUL. The flags of 64 bytes are
// gathered before their lines are handed on, so that a loop ends once per 64 bytes rather than
// once per line.
template <typename OnLine>
bool CutLines(std::string_view text, OnLine&& onLine) {
    const char* const bytes = text.data();
    const std::size_t size = text.size();
    std::size_t start = 0;
    std::size_t index = 0;
    bool clean = true;
#if defined(__SSE2__)
    for (; index + kCutStep <= size; index += kCutStep) {
        uint64_t feeds = 0;
        uint64_t returns = 0;
        uint64_t nuls = 0;
        for (std::size_t offset = 0; offset < kCutStep; offset += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + index + offset));
            feeds |= static_cast<uint64_t>(BytesEqual(block, '\n')) << offset;
            returns |= static_cast<uint64_t>(BytesEqual(block, '\r')) << offset;
            nuls |= static_cast<uint64_t>(BytesEqual(block, '\0')) << offset;
        }
        // The byte after the last of the step is the next step's first, or the end of the text.
        const uint64_t lastFed = index + kCutStep < size ? uint64_t{bytes[index + kCutStep] == '\n'} : 1;
        clean &= ((returns & ~((feeds >> 1) | (lastFed << 63))) | nuls) == 0;
        for (; feeds != 0; feeds &= feeds - 1) {
            const std::size_t end = index + static_cast<std::size_t>(__builtin_ctzll(feeds));
            onLine(std::string_view(bytes + start, end - start));
            start = end + 1;
        }
    }
#endif
    for (; index < size; ++index) {
        const char byte = bytes[index];
        if (byte == '\n') {
            onLine(std::string_view(bytes + start, index - start));
            start = index + 1;
        } else if (byte == '\0' || (byte == '\r' && index + 1 < size && bytes[index + 1] != '\n')) {
            clean = false;
        }
    }
    if (start < size) {
        onLine(std::string_view(bytes + start, size - start));
    }
    return clean;
}

}  // namespace

bool SdpReader::TryReadLine(std::string_view line, std::shared_ptr<ISdpLineValue>* value) const {
    return TryReadLineOf(*lineCodecFactory_, line, false, value);
}

namespace {

// The lines of one media section: its m= line first, then the lines after it.
struct SectionLines {
    std::shared_ptr<SdpMediaLineValue> mediaLine;
    ISdpHasLineValue::LineValues lines;
};

// Lines of one key always fall in one group: an attribute line's key holds its attribute type, any
// other line's its letter. A line alone in its group shares its key with no other line.
constexpr std::size_t kKeyGroups = 512;
// The groups of lines other than attribute lines, by letter, come after those of attribute types.
constexpr uint16_t kFirstLetterGroup = 256;

// The group of a line read from a line of the letter: the codec of a= lines makes attribute lines,
// and every codec makes lines of its letter.
uint16_t KeyGroupOfRead(char letter, const ISdpLineValue& line) {
    if (letter == static_cast<char>(SdpLineValueType::kAttribute)) {
        return static_cast<uint8_t>(static_cast<const SdpAttributeLineValue&>(line).GetAttributeType());
    }
    return static_cast<uint16_t>(kFirstLetterGroup + static_cast<uint8_t>(letter));
}

// A hash of the line's key among the lines of its group. An attribute line's group holds its type,
// and lines of equal keys hold values of equal keys: the hash of its value's key serves.
std::size_t KeyHashInGroup(const ISdpLineValue& line, uint16_t group) {
    if (group < kFirstLetterGroup) {
        if (const auto& value = static_cast<const SdpAttributeLineValue&>(line).GetAttributeValue()) {
            return value->KeyHash();
        }
    }
    return line.KeyHash();
}

// True when no two of the lines from `first` on share a key (either way round): a level holds no
// two such lines. The groups are those of the lines, index for index. Only the lines that share a
// group with another have their keys hashed.
bool HasDistinctKeys(const ISdpHasLineValue::LineValues& lines, const uint16_t* groups, std::size_t first,
                     SdpLineKeys* keys) {
    std::bitset<kKeyGroups> seen;
    std::bitset<kKeyGroups> shared;
    for (std::size_t index = first; index < lines.size(); ++index) {
        const uint16_t group = groups[index];
        if (seen[group]) {
            shared[group] = true;
        }
        seen[group] = true;
    }
    keys->Reset(lines.size() - std::min(first, lines.size()));
    for (std::size_t index = first; index < lines.size(); ++index) {
        const uint16_t group = groups[index];
        if (shared[group] && !keys->TryAdd(lines, index, KeyHashInGroup(*lines[index], group))) {
            return false;
        }
    }
    return true;
}

template <typename CanStand>
bool AllCanStand(const ISdpHasLineValue::LineValues& lines, std::size_t first, CanStand&& canStand) {
    for (std::size_t index = first; index < lines.size(); ++index) {
        if (!canStand(*lines[index])) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool SdpReader::TryRead(std::string_view text, std::shared_ptr<Sdp>* sdp) const {
    // The values of this description share one block of memory, two for an unusual one.
    const SdpValueArena::Scope arena(ArenaFirstBytesFor(text.size()));
    // Lines per level, counted first so that each list is allocated once. The same walk keeps where
    // the lines are, for a text of up to kLinesHeldInPlace lines; a longer one is cut again.
    boost::container::small_vector<std::size_t, 8> levelLines(1, 0);
    boost::container::static_vector<std::string_view, kLinesHeldInPlace> heldLines;
    bool allLinesHeld = true;
    // Whether every line's bytes are known to be fit for a line, as the same walk finds them.
    const bool linesChecked = CutLines(text, [&](std::string_view line) {
        if (heldLines.size() < heldLines.capacity()) {
            heldLines.push_back(line);
        } else {
            allLinesHeld = false;
        }
        if (line.size() > 1 && line[0] == 'm') {
            levelLines.push_back(0);
        }
        ++levelLines.back();
    });
    std::size_t nextHeldLine = 0;
    std::string_view rest = text;
    const auto nextLine = [&](std::string_view* line) {
        if (allLinesHeld) {
            if (nextHeldLine == heldLines.size()) {
                return false;
            }
            *line = heldLines[nextHeldLine++];
            return true;
        }
        if (rest.empty()) {
            return false;
        }
        *line = SdpParseUtilities::NextField(&rest, '\n');
        return true;
    };
    ISdpHasLineValue::LineValues sessionLines;
    sessionLines.reserve(levelLines.front());
    boost::container::small_vector<SectionLines, 8> sections;
    sections.reserve(levelLines.size() - 1);
    // The key groups of the lines in the order read, which is that of the levels one after another.
    boost::container::small_vector<uint16_t, kLinesHeldInPlace> groups;
    bool anyLine = false;
    std::string_view line;
    while (nextLine(&line)) {
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        // An m= line, and only an m= line, reads as a media line and starts a section. The value is
        // read into its place in its level's list: moved there from a temporary, its two halves
        // would be read back at once before the codec's stores of them land.
        const bool mediaLine = line[0] == static_cast<char>(SdpLineValueType::kMediaNameAndTransportAddress);
        if (mediaLine) {
            sections.emplace_back();
            sections.back().lines.reserve(levelLines[std::min(sections.size(), levelLines.size() - 1)]);
        }
        ISdpHasLineValue::LineValues& lines = sections.empty() ? sessionLines : sections.back().lines;
        lines.emplace_back();
        if (!TryReadLineOf(*lineCodecFactory_, line, linesChecked, &lines.back())) {
            return false;
        }
        if (mediaLine) {
            sections.back().mediaLine = std::static_pointer_cast<SdpMediaLineValue>(lines.back());
        }
        groups.push_back(KeyGroupOfRead(line[0], *lines.back()));
        anyLine = true;
    }
    if (!anyLine) {
        TAVRIN_SDP_PARSE_REPORT() << "A description without lines";
        return false;
    }
    // The builders' rules, checked on the lists: each line may stand at its level and a level holds
    // no two lines of one key. A description that breaks one goes through the builders, which name
    // the line.
    SdpLineKeys keys;
    bool valid = AllCanStand(sessionLines, 0, [](const ISdpLineValue& line) { return line.CanBeSessionLevel(); }) &&
                 HasDistinctKeys(sessionLines, groups.data(), 0, &keys);
    std::size_t levelStart = sessionLines.size();
    for (const SectionLines& section : sections) {
        valid = valid &&
                AllCanStand(section.lines, 1, [](const ISdpLineValue& line) { return line.CanBeMediaLevel(); }) &&
                HasDistinctKeys(section.lines, groups.data() + levelStart, 1, &keys);
        levelStart += section.lines.size();
    }
    if (!valid) {
        return TryBuild(sessionLines, sections, sdp);
    }
    Sdp::SdpMedias medias;
    medias.reserve(sections.size());
    for (SectionLines& section : sections) {
        medias.push_back(MakeSdpValue<SdpMedia>(medias.size(), section.mediaLine, std::move(section.lines),
                                                mediaBuilderFactory_->GetDisposableFactory()));
    }
    auto built = MakeSdpValue<Sdp>(std::move(sessionLines), std::move(medias), builderFactory_->GetDisposableFactory());
    for (const auto& media : built->GetSdpMedias()) {
        media->SetParentSdp(built);
    }
    *sdp = std::move(built);
    return true;
}

template <typename Sections>
bool SdpReader::TryBuild(const ISdpHasLineValue::LineValues& sessionLines, const Sections& sections,
                         std::shared_ptr<Sdp>* sdp) const {
    const auto builder = builderFactory_->CreateSdpBuilder();
    for (const auto& line : sessionLines) {
        builder->AddLineValue(line);
    }
    unsigned int mediaIndex = 0;
    for (const auto& section : sections) {
        const auto mediaBuilder = mediaBuilderFactory_->CreateSdpMediaBuilder();
        builder->AddSdpMediaBuilder(mediaIndex++, mediaBuilder);
        mediaBuilder->WithMediaLineValue(section.mediaLine);
        for (std::size_t index = 1; index < section.lines.size(); ++index) {
            mediaBuilder->AddLineValue(section.lines[index]);
        }
    }
    std::string reason;
    if (!builder->VerifyAbilityToBuild(&reason)) {
        TAVRIN_SDP_PARSE_REPORT() << "Unable to build the description: " << reason;
        return false;
    }
    return builder->TryBuildSdp(sdp);
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
