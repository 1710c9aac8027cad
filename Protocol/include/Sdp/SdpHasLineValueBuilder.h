#pragma once

#include "Common/System/IKeyHashable.h"
#include "Common/System/KeyEquals.h"
#include "Common/System/SharedPointerHash.h"
#include "Protocol/Sdp/SdpAttributeLineAndEntry.h"
#include "Protocol/Sdp/SdpLineAndEntry.h"

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/mem_fun.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/optional.hpp>
#include <boost/range/iterator_range.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// The lines of one level while a description is assembled or edited. It refuses a second line with
// the key of one it holds, keeps the lines in the order in which they were first added, indexes the
// attribute lines by type and keeps the first failed edit as an error that stops the owning builder.
class SdpHasLineValueBuilder {
public:
    struct ByLine {};
    struct ByLineNumber {};
    struct ByAttributeType {};

    using LineContainer = boost::multi_index_container<
        SdpLineAndEntry,
        boost::multi_index::indexed_by<
            boost::multi_index::hashed_unique<
                boost::multi_index::tag<ByLine>,
                boost::multi_index::const_mem_fun<SdpLineAndEntry, const std::shared_ptr<ISdpLineValue>&,
                                                  &SdpLineAndEntry::GetLineValue>,
                system::SharedPointerHash<system::IKeyHashable>, system::KeyEquals<ISdpLineValue>>,
            boost::multi_index::ordered_unique<
                boost::multi_index::tag<ByLineNumber>,
                boost::multi_index::const_mem_fun<SdpLineAndEntry, uint64_t, &SdpLineAndEntry::GetLineNumber>>>>;

    using AttributeLineContainer = boost::multi_index_container<
        SdpAttributeLineAndEntry,
        boost::multi_index::indexed_by<
            boost::multi_index::hashed_unique<
                boost::multi_index::tag<ByLine>,
                boost::multi_index::const_mem_fun<SdpAttributeLineAndEntry,
                                                  const std::shared_ptr<SdpAttributeLineValue>&,
                                                  &SdpAttributeLineAndEntry::GetAttributeLineValue>,
                system::SharedPointerHash<system::IKeyHashable>, system::KeyEquals<ISdpLineValue>>,
            boost::multi_index::hashed_non_unique<
                boost::multi_index::tag<ByAttributeType>,
                boost::multi_index::const_mem_fun<SdpAttributeLineAndEntry, SdpAttributeValueType,
                                                  &SdpAttributeLineAndEntry::GetAttributeValueType>>>>;

    using AttributeTypeIndex = AttributeLineContainer::index<ByAttributeType>::type;
    // The entries of one type, in no guaranteed order (sort with LineNumberComparer).
    using AttributeLineRange = boost::iterator_range<AttributeTypeIndex::const_iterator>;

    // Adds the line at the end; false when a line with its key is held already.
    bool Add(const std::shared_ptr<ISdpLineValue>& line);
    // Removes the held line with the line's key; false when there is none.
    bool Remove(const std::shared_ptr<ISdpLineValue>& line);
    // Puts the line in place of the held line with its key, keeping that line's place.
    bool Update(const std::shared_ptr<ISdpLineValue>& line);

    // The same, recording "Unable to ... sdp line: [<line>]" on failure (the first error stays).
    SdpHasLineValueBuilder& AddLineValue(const std::shared_ptr<ISdpLineValue>& line);
    SdpHasLineValueBuilder& WithoutLineValue(const std::shared_ptr<ISdpLineValue>& line);
    SdpHasLineValueBuilder& UpdateLineValue(const std::shared_ptr<ISdpLineValue>& line);
    SdpHasLineValueBuilder& UpdateOrAddLineValue(const std::shared_ptr<ISdpLineValue>& line);
    // Removes every attribute line of the type; records nothing.
    SdpHasLineValueBuilder& TryWithoutAttributeLines(const SdpAttributeValueType& type);

    const boost::optional<std::string>& GetError() const { return error_; }
    const LineContainer& GetLineEntries() const { return lines_; }
    const AttributeLineContainer& GetAttributeLineEntries() const { return attributeLines_; }

    bool ContainsAttributeLine(SdpAttributeValueType type) const;
    // False, and *range untouched, when there is no attribute line of the type.
    bool TryGetAttributeLines(SdpAttributeValueType type, AttributeLineRange* range) const;

private:
    void RecordError(const char* prefix, const std::shared_ptr<ISdpLineValue>& line);

    uint64_t nextLineNumber_ = 0;
    boost::optional<std::string> error_;
    LineContainer lines_;
    AttributeLineContainer attributeLines_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
