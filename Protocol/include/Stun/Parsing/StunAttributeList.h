#pragma once

#include "Protocol/Stun/Parsing/IStunAttribute.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// The attributes of one message, in the order added. An attribute made in place lives in the list's own
// storage, so a message of the usual attributes costs no allocation for them; one added by pointer stays
// shared with whoever else holds it. When the storage is full an attribute made in place gets an
// allocation of its own. Not copyable: attributes made in place belong to this list.
class StunAttributeList {
public:
    // The attributes as pointers that keep them alive: each one added by pointer is its own pointer, each one
    // made in place shares the owner given (the message holding the list). Valid while the list is unchanged.
    class Shared {
    public:
        class Iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = std::shared_ptr<IStunAttribute>;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = value_type;

            Iterator(const Shared* shared, size_t index) : shared_(shared), index_(index) {}
            value_type operator*() const { return (*shared_)[index_]; }
            Iterator& operator++() {
                ++index_;
                return *this;
            }
            bool operator==(const Iterator& other) const { return index_ == other.index_; }
            bool operator!=(const Iterator& other) const { return index_ != other.index_; }

        private:
            const Shared* shared_;
            size_t index_;
        };

        Shared(const StunAttributeList& list, std::shared_ptr<const void> owner)
            : list_(&list), owner_(std::move(owner)) {}

        size_t size() const { return list_->GetSize(); }
        bool empty() const { return list_->GetSize() == 0; }
        std::shared_ptr<IStunAttribute> operator[](size_t index) const { return list_->Share(index, owner_); }
        std::shared_ptr<IStunAttribute> front() const { return (*this)[0]; }
        std::shared_ptr<IStunAttribute> back() const { return (*this)[size() - 1]; }
        Iterator begin() const { return Iterator(this, 0); }
        Iterator end() const { return Iterator(this, size()); }

    private:
        const StunAttributeList* list_;
        std::shared_ptr<const void> owner_;
    };

    StunAttributeList() = default;
    ~StunAttributeList();
    StunAttributeList(const StunAttributeList&) = delete;
    StunAttributeList& operator=(const StunAttributeList&) = delete;

    // Makes the attribute in the list's storage and appends it.
    template <typename Attribute, typename... Args>
    Attribute& Emplace(Args&&... args) {
        static_assert(std::is_base_of<IStunAttribute, Attribute>::value, "a STUN attribute");
        static_assert(alignof(Attribute) <= kStorageAlignment, "an attribute aligned as the storage is");
        ReserveEntry();
        void* place = Allocate(sizeof(Attribute));
        if (place == nullptr) {
            auto shared = std::make_shared<Attribute>(std::forward<Args>(args)...);
            Attribute& attribute = *shared;
            PushReserved(Entry{&attribute, std::move(shared)});
            return attribute;
        }
        Attribute* attribute = new (place) Attribute(std::forward<Args>(args)...);
        PushReserved(Entry{attribute, nullptr});
        return *attribute;
    }

    // Appends an attribute shared with its other holders.
    void Add(std::shared_ptr<IStunAttribute> attribute);

    size_t GetSize() const { return size_; }
    IStunAttribute* Get(size_t index) const { return EntryAt(index).attribute; }
    // The attribute at index as Shared hands it out: with an empty owner, a pointer that does not own an
    // attribute made in place.
    std::shared_ptr<IStunAttribute> Share(size_t index, const std::shared_ptr<const void>& owner) const;

private:
    static constexpr size_t kInlineEntryCount = 8;
    static constexpr size_t kStorageSize = 384;
    static constexpr size_t kStorageAlignment = alignof(std::max_align_t);

    struct Entry {
        IStunAttribute* attribute = nullptr;
        // Null for an attribute made in the storage.
        std::shared_ptr<IStunAttribute> shared;
    };

    const Entry& EntryAt(size_t index) const {
        return index < kInlineEntryCount ? entries_[index] : moreEntries_[index - kInlineEntryCount];
    }
    // Room for one more entry first, so that appending a made attribute cannot fail half-way.
    void ReserveEntry();
    void PushReserved(Entry&& entry);
    // Bytes of the storage for an attribute of size; null when they are taken.
    void* Allocate(size_t size);

    alignas(kStorageAlignment) unsigned char storage_[kStorageSize];
    size_t storageUsed_ = 0;
    std::array<Entry, kInlineEntryCount> entries_;
    std::vector<Entry> moreEntries_;
    size_t size_ = 0;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
