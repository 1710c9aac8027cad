/*
 * Reads one corpus file whole into the caller's string; on failure it marks the benchmark as
 * skipped and leaves the string as it was, so a caller has to return on false.
 */
#include "Support/InteropCorpus.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tavrin {
namespace bench {

bool TryReadCorpusFile(benchmark::State& state, const std::string& relativePath, std::string* bytes) {
    const char* root = std::getenv("TAVRIN_INTEROP_CORPUS");
    // An empty value counts as unset, or "/" + relativePath would start at the file system's root.
    if (root == nullptr || *root == '\0') {
        state.SkipWithError("TAVRIN_INTEROP_CORPUS is not set: it names the interoperability corpus folder");
        return false;
    }
    const std::string path = std::string(root) + "/" + relativePath;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        state.SkipWithError(("cannot read " + path).c_str());
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace bench
}  // namespace tavrin
