#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace tavrin {
namespace event {
namespace internal {

// How a trigger hands one of its values to each listener: rvalue events move the value on, every other kind
// passes an lvalue, so that a listener taking a value parameter gets its own copy.
template <typename Arg>
using PassedType = std::conditional_t<std::is_rvalue_reference<Arg>::value, Arg, std::remove_reference_t<Arg>&>;

template <typename Arg>
PassedType<Arg> Pass(std::remove_reference_t<Arg>& value) {
    return static_cast<PassedType<Arg>>(value);
}

// Calls target with the object (when given) and the event's values: directly without placeholders, or
// through a bound call that routes the values to the placeholders' positions.
template <typename Target, typename Object, typename... Placeholders, typename... Values>
void CallWithObject(Target& target, Object&& object, const std::tuple<Placeholders...>& placeholders,
                    Values&&... values) {
    if constexpr (sizeof...(Placeholders) == 0) {
        std::invoke(target, std::forward<Object>(object), std::forward<Values>(values)...);
    } else {
        std::apply(
            [&](const Placeholders&... routed) {
                std::bind(target, std::forward<Object>(object), routed...)(std::forward<Values>(values)...);
            },
            placeholders);
    }
}

template <typename Target, typename... Placeholders, typename... Values>
void CallWithoutObject(Target& target, const std::tuple<Placeholders...>& placeholders, Values&&... values) {
    if constexpr (sizeof...(Placeholders) == 0) {
        std::invoke(target, std::forward<Values>(values)...);
    } else {
        std::apply(
            [&](const Placeholders&... routed) { std::bind(target, routed...)(std::forward<Values>(values)...); },
            placeholders);
    }
}

// The listener creators shared by both handler templates. Each listener returns true while its target lives
// and false once a weakly held object is gone, which drops it from the handler.
template <typename... Args>
struct ListenerCreators {
    using DelegateType = std::function<bool(Args...)>;

    template <typename MemberFunction, typename T, typename... Placeholders>
    static DelegateType CreateEventListener(MemberFunction memberFunction, const std::weak_ptr<T>& object,
                                            Placeholders... placeholders) {
        return [memberFunction, object, routing = std::make_tuple(placeholders...)](Args... args) -> bool {
            const std::shared_ptr<T> alive = object.lock();
            if (!alive) {
                return false;
            }
            CallWithObject(memberFunction, alive.get(), routing, std::forward<Args>(args)...);
            return true;
        };
    }

    template <typename Lambda, typename... Placeholders>
    static DelegateType CreateEventListenerFromLambda(Lambda&& lambda, Placeholders... placeholders) {
        return [lambda = std::forward<Lambda>(lambda),
                routing = std::make_tuple(placeholders...)](Args... args) mutable -> bool {
            CallWithoutObject(lambda, routing, std::forward<Args>(args)...);
            return true;
        };
    }

    template <typename Lambda, typename T, typename... Placeholders>
    static DelegateType CreateEventListenerFromLambdaWithSelf(Lambda&& lambda, const std::weak_ptr<T>& object,
                                                              Placeholders... placeholders) {
        return [lambda = std::forward<Lambda>(lambda), object,
                routing = std::make_tuple(placeholders...)](Args... args) mutable -> bool {
            const std::shared_ptr<T> alive = object.lock();
            if (!alive) {
                return false;
            }
            CallWithObject(lambda, alive, routing, std::forward<Args>(args)...);
            return true;
        };
    }
};

}  // namespace internal
}  // namespace event
}  // namespace tavrin
