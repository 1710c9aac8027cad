/*
 * Checks the text of stack traces: how one symbol line is split and demangled, and how many lines
 * a trace has. TraceAtDepth builds a call chain of known length for the live trace, while the
 * signal case passes in frame addresses directly.
 */
#include "Common/Exceptions/Posix/AppleStackTraceProvider.h"
#include "Exceptions/Posix/StackTraceLineFormatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tavrin {
namespace exceptions {
namespace {

TEST(StackTraceLineFormatterTest, SplitsAndDemanglesGlibcLines) {
    const std::pair<const char*, const char*> cases[] = {
        {"./app(_ZN6tavrin3fooEv+0x1c) [0x55d4c0a1b2c3]", "./app [0x55d4c0a1b2c3] : tavrin::foo()+0x1c"},
        {"/lib/libc.so.6(not_mangled+0x8) [0x7f00]", "/lib/libc.so.6 [0x7f00] : not_mangled()+0x8"},
        {"./app(+0x1234) [0x55d4]", "./app(+0x1234) [0x55d4]"},
        {"./app [0x55d4]", "./app [0x55d4]"},
        {"", ""},
    };
    // Lines without a function name between the parentheses, and the empty line, come back
    // unchanged.
    for (const auto& [line, expected] : cases) {
        EXPECT_EQ(StackTraceLineFormatter::FormatLine(line), expected);
    }
}

size_t CountLines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Not inlined, so every level is one frame of the trace.
__attribute__((noinline)) std::string TraceAtDepth(int depth) {
    if (depth == 0) {
        return AppleStackTraceProvider().GetStackTrace();
    }
    std::string trace = TraceAtDepth(depth - 1);
    // Keeps work after the recursive call, so that it cannot become a tail call and lose its
    // frame.
    asm volatile("" ::: "memory");
    return trace;
}

TEST(AppleStackTraceProviderTest, OneLinePerFrameAtMost255) {
    const std::string shallow = TraceAtDepth(3);
    // Depth 3 makes four calls, for 3, 2, 1 and 0; the callers add more lines. Depth 300 exceeds
    // the limit.
    EXPECT_GE(CountLines(shallow), 4u);
    EXPECT_EQ(shallow.back(), '\n');
    EXPECT_EQ(CountLines(TraceAtDepth(300)), 255u);
}

TEST(AppleStackTraceProviderTest, FramesCapturedElsewhereAreSymbolised) {
    void* frames[] = {reinterpret_cast<void*>(&TraceAtDepth), reinterpret_cast<void*>(&CountLines),
                      reinterpret_cast<void*>(&TraceAtDepth)};
    TavrinSignal signal;
    signal.frames = frames;
    signal.frameCount = 3;
    const std::string trace = AppleStackTraceProvider().GetStackTraceAfterSignal(signal);
    EXPECT_EQ(CountLines(trace), 2u) << "the capturing frame is skipped: " << trace;
}

}  // namespace
}  // namespace exceptions
}  // namespace tavrin
