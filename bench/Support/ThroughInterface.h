#pragma once

#include <memory>

#include <benchmark/benchmark.h>

// Rows between these two call through an interface's table as an application does: a bench's own class is
// often the only one in its unit, which GCC would otherwise guess and inline behind a check of the table's
// entry. Used with ThroughInterface.
#if defined(__GNUC__) && !defined(__clang__)
#define TAVRIN_BENCH_CALLS_THROUGH_TABLES_BEGIN \
    _Pragma("GCC push_options") _Pragma("GCC optimize(\"no-devirtualize-speculatively\")")
#define TAVRIN_BENCH_CALLS_THROUGH_TABLES_END _Pragma("GCC pop_options")
#else
#define TAVRIN_BENCH_CALLS_THROUGH_TABLES_BEGIN
#define TAVRIN_BENCH_CALLS_THROUGH_TABLES_END
#endif

namespace tavrin {
namespace bench {

// The object behind the pointer with its class hidden from the compiler at every call, as an object made in
// another library is. Compiled as the rows that use it are, so that it is inlined into them.
TAVRIN_BENCH_CALLS_THROUGH_TABLES_BEGIN
template <typename Interface>
Interface& ThroughInterface(const std::shared_ptr<Interface>& pointer) {
    Interface* object = pointer.get();
    benchmark::DoNotOptimize(object);
    return *object;
}
TAVRIN_BENCH_CALLS_THROUGH_TABLES_END

}  // namespace bench
}  // namespace tavrin
