#pragma once

#include <string>

#include <benchmark/benchmark.h>

namespace tavrin {
namespace bench {

// The bytes of one file of the shared interoperability corpus (real packets and descriptions from
// other stacks), read at run time from the folder that TAVRIN_INTEROP_CORPUS names, as the interop
// tests read it. False, with the benchmark stopped by an error that says why, when the variable is
// not set or the file cannot be read.
bool TryReadCorpusFile(benchmark::State& state, const std::string& relativePath, std::string* bytes);

}  // namespace bench
}  // namespace tavrin
