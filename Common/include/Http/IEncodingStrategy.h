#pragma once

#include <ostream>

namespace tavrin {
namespace http {

// Where a plain request body is written; destroying the strategy finishes the encoded stream.
class IEncodingStrategy {
public:
    virtual ~IEncodingStrategy() = default;

    virtual std::ostream& GetOutputStream() = 0;
};

}  // namespace http
}  // namespace tavrin
