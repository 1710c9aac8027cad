#pragma once

#include "Payload.h"

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace pipeline {

// Asks for all of a payload's lines at once as a road takes it: a payload that waited in a queue has
// left the processor's caches, and stages that each read another of its fields would otherwise wait
// for one line after the other. Its bytes are asked for apart, by a later stage: here the request
// would wait for the line that locates them.
class PayloadPrefetching {
public:
    static constexpr uintptr_t kLineSize = 64;

    static void Prefetch(const Payload& payload) {
        const auto start = reinterpret_cast<uintptr_t>(&payload) & ~(kLineSize - 1);
        const auto end = reinterpret_cast<uintptr_t>(&payload) + sizeof(Payload);
        for (uintptr_t line = start; line < end; line += kLineSize) {
            __builtin_prefetch(reinterpret_cast<const void*>(line));
        }
    }

    // The first two lines of the payload's Buffer2 bytes, if it has any.
    static void PrefetchBytes(const Payload& payload) {
        if (!payload.HasMediaDataAsBuffer2()) {
            return;
        }
        const memory::BufferFragment& first = payload.GetBuffer2().GetFragment(0);
        if (first.IsInUse()) {
            __builtin_prefetch(first.GetBytes());
            __builtin_prefetch(first.GetBytes() + kLineSize);
        }
    }
};

}  // namespace pipeline
}  // namespace tavrin
