#pragma once

#include "Common/Logging/CollectionSeparator.h"

#include <functional>
#include <ostream>
#include <utility>

namespace tavrin {
namespace logging {

// Writes a collection to a stream: the leading text before the first element, the separator
// before every other one, each element through the format function.
template <typename Collection, typename Format>
class StreamableCollection {
public:
    StreamableCollection(const Collection& collection, Format format, const char* first, const char* separator)
        : collection_(collection), format_(std::move(format)), first_(first), separator_(separator) {}

    friend std::ostream& operator<<(std::ostream& stream, const StreamableCollection& streamable) {
        CollectionSeparator separator(streamable.first_, streamable.separator_);
        for (const auto& element : streamable.collection_) {
            stream << separator;
            streamable.format_(stream, element);
        }
        return stream;
    }

private:
    const Collection& collection_;
    Format format_;
    const char* first_;
    const char* separator_;
};

struct StreamElement {
    template <typename T>
    void operator()(std::ostream& stream, const T& element) const {
        stream << element;
    }
};

// The collection must outlive the returned wrapper (use it within one statement).
template <typename Collection, typename Format = StreamElement>
StreamableCollection<Collection, Format> MakeStreamableCollection(const Collection& collection,
                                                                  const char* separator = ", ", const char* first = "",
                                                                  Format format = Format()) {
    return StreamableCollection<Collection, Format>(collection, std::move(format), first, separator);
}

}  // namespace logging
}  // namespace tavrin
