#pragma once

namespace tavrin {
namespace meta {

// Carries a parameter pack as one template argument.
template <typename... Types>
struct TypeList {};

}  // namespace meta
}  // namespace tavrin
