#include "Api/Express/MemberHelper.h"

#include <algorithm>
#include <locale>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {
namespace {

bool MemberHelperContainsIgnoringCase(const std::string& text, const std::string& word, const std::locale& locale) {
    const auto found = std::search(text.begin(), text.end(), word.begin(), word.end(), [&locale](char a, char b) {
        return std::toupper(a, locale) == std::toupper(b, locale);
    });
    return found != text.end();
}

}  // namespace

int MemberHelper::GetPriority(const tavrin::room::Member& member) {
    const std::string screenName = member.GetObservableScreenName()->GetValue();
    const std::locale locale;
    if (MemberHelperContainsIgnoringCase(screenName, "primary", locale)) {
        return 0;
    }
    if (MemberHelperContainsIgnoringCase(screenName, "alternate", locale)) {
        return 1;
    }
    return 2;
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
