#pragma once

#include "Common/Memory/IBuffer.h"
#include "Common/Memory/IMutableBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace memory {

// The contiguous buffer of fixed capacity. Writers fill it through IMutableBuffer and hand it on as
// IBuffer; its storage never moves and is shared with its direct pointers and Buffer2 fragments.
// Always owned by a std::shared_ptr (slices hold the buffer itself).
class Buffer : public IBuffer, public IMutableBuffer, public std::enable_shared_from_this<Buffer> {
public:
    static const std::shared_ptr<const IBuffer> kEmptyBuffer;

    Buffer() = default;
    // data must be a block of capacity bytes (null when the capacity is 0).
    Buffer(size_t size, size_t capacity, const std::shared_ptr<uint8_t>& data);
    // The same, taking over the caller's reference to the block instead of sharing it once more.
    Buffer(size_t size, size_t capacity, std::shared_ptr<uint8_t>&& data);

    void Print(std::ostream* stream) const override;

    size_t GetSize() const override { return size_; }
    size_t GetCapacity() const { return capacity_; }

    int8_t GetInt8(size_t offset) const override;
    int16_t GetInt16(size_t offset) const override;
    int32_t GetInt32(size_t offset) const override;
    int64_t GetInt64(size_t offset) const override;
    uint8_t GetUInt8(size_t offset) const override;
    uint16_t GetUInt16(size_t offset) const override;
    system::Uint24_t GetUInt24(size_t offset) const override;
    uint32_t GetUInt32(size_t offset) const override;
    system::Uint48_t GetUInt48(size_t offset) const override;
    uint64_t GetUInt64(size_t offset) const override;

    std::shared_ptr<const IBuffer> Slice(size_t offset) const override;
    std::shared_ptr<const IBuffer> Slice(size_t offset, size_t length) const override;
    void Visit(const Visitor& visitor) const override;
    Buffer2 AsBuffer2(const std::shared_ptr<const BufferFactory>& factory, bool flag) const override;
    std::shared_ptr<const DirectPointer> GetDirectPointer() const override;
    std::shared_ptr<const DirectPointer> GetDirectPointer(size_t offset, size_t length) const override;
    std::vector<BufferSegment<const uint8_t*>> GetSegments() const override;

    void SetSize(size_t size) override;
    void SetInt8(size_t offset, int8_t value) override;
    void SetInt16(size_t offset, int16_t value) override;
    void SetInt32(size_t offset, int32_t value) override;
    void SetInt64(size_t offset, int64_t value) override;
    void SetUInt8(size_t offset, uint8_t value) override;
    void SetUInt16(size_t offset, uint16_t value) override;
    void SetUInt24(size_t offset, system::Uint24_t value) override;
    void SetUInt32(size_t offset, uint32_t value) override;
    void SetUInt48(size_t offset, system::Uint48_t value) override;
    void SetUInt64(size_t offset, uint64_t value) override;
    void CopyDataToBuffer(size_t offset, const void* data, size_t length) override;
    void AppendDataToBuffer(const void* data, size_t length) override;

    // Reads the value whose first byte is at offset; it must lie below the size.
    template <typename T>
    T GetBytesAsIntegralType(size_t offset) const;

    // Writes the value at offset; it must lie below the capacity. Changes the storage, not the buffer.
    template <typename T>
    void SetBytesAsIntegralType(size_t offset, T value) const;

private:
    // Fails with TavrinException when the size passes the capacity or a capacity has no storage.
    void CheckStorage() const;

    size_t size_ = 0;
    size_t capacity_ = 0;
    std::shared_ptr<uint8_t> data_;
};

}  // namespace memory
}  // namespace tavrin
