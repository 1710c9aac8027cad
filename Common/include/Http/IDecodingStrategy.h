#pragma once

#include <istream>

namespace tavrin {
namespace http {

// Where a plain response body is read from.
class IDecodingStrategy {
public:
    virtual ~IDecodingStrategy() = default;

    virtual std::istream& GetInputStream() = 0;
};

}  // namespace http
}  // namespace tavrin
