#pragma once

#include <cstddef>
#include <string>

namespace tavrin {
namespace test {

// In test executables a failed debug assertion fails the running test, from whichever thread it
// fails: "should never happen" paths are faults. A test that drives such a path on purpose holds
// one of these for as long as the failures may happen; they are counted instead.
class ExpectedDebugAssertions {
public:
    ExpectedDebugAssertions();
    ~ExpectedDebugAssertions();
    ExpectedDebugAssertions(const ExpectedDebugAssertions&) = delete;
    ExpectedDebugAssertions& operator=(const ExpectedDebugAssertions&) = delete;

    // Failures seen while this (or another) declaration was held, since this one began.
    size_t Count() const;
    // Those of them whose text holds the given text.
    size_t CountContaining(const std::string& text) const;

    // Installs the observer that fails the running test. The tests' main calls it for every test
    // executable; a further call (a folder's own environment) changes nothing.
    static void FailTestsOnDebugAssertions();

private:
    size_t countAtStart_;
};

}  // namespace test
}  // namespace tavrin
