#pragma once

namespace tavrin {
namespace logging {

// Where a shortened text shows its ellipsis.
enum class EllipsisLocation {
    Beginning = 0,
    Middle = 1,
    End = 2,
};

}  // namespace logging
}  // namespace tavrin
