#pragma once

// Replaces the global operator new and delete of one test executable with forms that count every
// allocation (CountedAllocations), so that a test can assert what a road allocates in steady state.
// Include it in exactly one source file of the executable.

#include "CommonTest/CountedAllocations.h"

#include <cstdlib>
#include <new>

void* operator new(std::size_t size) {
    if (void* pointer = tavrin::test::CountedAllocations::Allocate(size)) {
        return pointer;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* pointer = tavrin::test::CountedAllocations::Allocate(size)) {
        return pointer;
    }
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return tavrin::test::CountedAllocations::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return tavrin::test::CountedAllocations::Allocate(size);
}
void operator delete(void* pointer) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer) noexcept {
    std::free(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    std::free(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    std::free(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
    std::free(pointer);
}
