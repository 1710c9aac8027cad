#pragma once

#include <cstdint>

namespace tavrin {
namespace memory {

// Which end of a FIFO a pipe opens.
enum class NamedPipeType : int32_t {
    kRead = 0,   // waits for readability
    kWrite = 1,  // waits for writability
};

}  // namespace memory
}  // namespace tavrin
