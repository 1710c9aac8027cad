#pragma once

namespace tavrin {
namespace kovra {

// The streaming session an application creates. Its decorators are transparent decorators of Kovra.
class Kovra {
public:
    virtual ~Kovra() = default;
};

}  // namespace kovra
}  // namespace tavrin
