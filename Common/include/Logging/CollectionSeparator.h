#pragma once

#include "Common/System/IPrintable.h"

namespace tavrin {
namespace logging {

// Printed before every element of a list: writes the first text once, then the separator.
class CollectionSeparator : public system::IPrintable {
public:
    CollectionSeparator(const char* first, const char* separator);

    void Print(std::ostream* stream) const override;

private:
    const char* first_;
    const char* separator_;
    mutable const char* next_;
};

}  // namespace logging
}  // namespace tavrin
