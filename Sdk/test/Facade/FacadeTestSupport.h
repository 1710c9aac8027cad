#pragma once

#include "Sdk/Facade/TavrinInvalidArgumentException.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin {
namespace facade {

// The call throws the invalid-argument exception with that reason.
template <typename Call>
void ExpectInvalidArgument(Call&& call, const std::string& reason) {
    try {
        call();
        ADD_FAILURE() << "no exception; expected \"" << reason << "\"";
    } catch (const TavrinInvalidArgumentException& exception) {
        EXPECT_EQ(exception.name(), TavrinInvalidArgumentException::kName);
        EXPECT_EQ(exception.reason(), reason);
    }
}

}  // namespace facade
}  // namespace tavrin
