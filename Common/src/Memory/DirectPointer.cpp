/*
 * Defines the one null direct pointer, which is never freed and so stays usable during static
 * destruction.
 */
#include "Common/Memory/IBuffer.h"

namespace tavrin {
namespace memory {

const std::shared_ptr<const DirectPointer>& DirectPointer::kNullDirectPointer =
    *new std::shared_ptr<const DirectPointer>(std::make_shared<DirectPointer>());

}  // namespace memory
}  // namespace tavrin
