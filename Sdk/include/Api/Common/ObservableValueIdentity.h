#pragma once

#include <algorithm>
#include <chrono>
#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace common {

// Whether two values that compare equal are also the same value. Plain values (numbers, enumerations,
// texts, time points) are: equal is all there is to them. Pointers and lists of pointers compare by a
// key (an id), so equal ones may hold other objects; they are the same only when they hold the same
// objects. A type not listed here counts as never the same.
template <typename T, typename = void>
struct ObservableValueIdentity {
    static bool IsSame(const T&, const T&) { return false; }
};

template <typename T>
struct ObservableValueIdentity<T, std::enable_if_t<std::is_arithmetic<T>::value || std::is_enum<T>::value>> {
    static bool IsSame(const T& left, const T& right) { return left == right; }
};

template <typename T>
struct ObservableValueIdentity<T, std::enable_if_t<std::is_same<T, std::string>::value>> {
    static bool IsSame(const T& left, const T& right) { return left == right; }
};

template <typename Clock, typename Duration>
struct ObservableValueIdentity<std::chrono::time_point<Clock, Duration>> {
    static bool IsSame(const std::chrono::time_point<Clock, Duration>& left,
                       const std::chrono::time_point<Clock, Duration>& right) {
        return left == right;
    }
};

template <typename U>
struct ObservableValueIdentity<std::shared_ptr<U>> {
    static bool IsSame(const std::shared_ptr<U>& left, const std::shared_ptr<U>& right) {
        return left.get() == right.get();
    }
};

template <typename U, typename Allocator>
struct ObservableValueIdentity<std::vector<std::shared_ptr<U>, Allocator>> {
    static bool IsSame(const std::vector<std::shared_ptr<U>, Allocator>& left,
                       const std::vector<std::shared_ptr<U>, Allocator>& right) {
        return left.size() == right.size() &&
               std::equal(left.begin(), left.end(), right.begin(),
                          [](const std::shared_ptr<U>& a, const std::shared_ptr<U>& b) { return a.get() == b.get(); });
    }
};

template <typename U, typename Allocator>
struct ObservableValueIdentity<std::list<std::shared_ptr<U>, Allocator>> {
    static bool IsSame(const std::list<std::shared_ptr<U>, Allocator>& left,
                       const std::list<std::shared_ptr<U>, Allocator>& right) {
        return left.size() == right.size() &&
               std::equal(left.begin(), left.end(), right.begin(),
                          [](const std::shared_ptr<U>& a, const std::shared_ptr<U>& b) { return a.get() == b.get(); });
    }
};

}  // namespace common
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
