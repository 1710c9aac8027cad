#pragma once

#include <functional>

namespace tavrin {
namespace threading {

// Takes a future's value by const reference.
template <typename T>
class ResultVisitor : public std::function<void(const T&)> {
public:
    using std::function<void(const T&)>::function;
};

template <>
class ResultVisitor<void> : public std::function<void()> {
public:
    using std::function<void()>::function;

    // Does nothing: for waiting on a void future through Visit.
    static const ResultVisitor kDefault;
};

// Takes a future's value moved into it.
template <typename T>
class MoveResultVisitor : public std::function<void(T)> {
public:
    using std::function<void(T)>::function;
};

template <>
class MoveResultVisitor<void> : public std::function<void()> {
public:
    using std::function<void()>::function;

    static const MoveResultVisitor kDefault;
};

}  // namespace threading
}  // namespace tavrin
