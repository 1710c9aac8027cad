#include "Protocol/Stun/Parsing/StunAttributeList.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

StunAttributeList::~StunAttributeList() {
    for (size_t i = 0; i < size_; ++i) {
        const Entry& entry = EntryAt(i);
        if (entry.shared == nullptr && entry.attribute != nullptr) {
            entry.attribute->~IStunAttribute();
        }
    }
}

void StunAttributeList::Add(std::shared_ptr<IStunAttribute> attribute) {
    ReserveEntry();
    IStunAttribute* raw = attribute.get();
    if (raw == nullptr) {
        // Kept as given; an empty entry is never destroyed as one made in place.
        PushReserved(Entry{nullptr, nullptr});
        return;
    }
    PushReserved(Entry{raw, std::move(attribute)});
}

std::shared_ptr<IStunAttribute> StunAttributeList::Share(size_t index, const std::shared_ptr<const void>& owner) const {
    const Entry& entry = EntryAt(index);
    if (entry.shared != nullptr || entry.attribute == nullptr) {
        return entry.shared;
    }
    return std::shared_ptr<IStunAttribute>(owner, entry.attribute);
}

void StunAttributeList::ReserveEntry() {
    if (size_ >= kInlineEntryCount && moreEntries_.size() == moreEntries_.capacity()) {
        moreEntries_.reserve(moreEntries_.empty() ? kInlineEntryCount : 2 * moreEntries_.size());
    }
}

void StunAttributeList::PushReserved(Entry&& entry) {
    if (size_ < kInlineEntryCount) {
        entries_[size_] = std::move(entry);
    } else {
        moreEntries_.push_back(std::move(entry));
    }
    ++size_;
}

void* StunAttributeList::Allocate(size_t size) {
    const size_t rounded = (size + kStorageAlignment - 1) / kStorageAlignment * kStorageAlignment;
    if (rounded > kStorageSize - storageUsed_) {
        return nullptr;
    }
    void* place = storage_ + storageUsed_;
    storageUsed_ += rounded;
    return place;
}

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
