#pragma once

#include "Common/System/IPrintable.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// The decoded body of a plaintext record.
class IDtlsContent : public system::IPrintable {
public:
    ~IDtlsContent() override = default;

    // The record body bytes the content stands for.
    virtual uint64_t GetLength() const = 0;
    virtual bool IsFragment() const = 0;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
