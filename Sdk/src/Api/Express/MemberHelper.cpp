#include "Api/Express/MemberHelper.h"

#include <algorithm>
#include <locale>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {
namespace {

// The locale's character class is looked up once, not for every character compared.
bool MemberHelperContainsIgnoringCase(const std::string& text, const std::string& word,
                                      const std::ctype<char>& characters) {
    const auto found = std::search(text.begin(), text.end(), word.begin(), word.end(), [&characters](char a, char b) {
        return characters.toupper(a) == characters.toupper(b);
    });
    return found != text.end();
}

}  // namespace

int MemberHelper::GetPriority(const tavrin::room::Member& member) {
    const std::string screenName = member.GetObservableScreenName()->GetValue();
    const std::locale locale;
    const auto& characters = std::use_facet<std::ctype<char>>(locale);
    if (MemberHelperContainsIgnoringCase(screenName, "primary", characters)) {
        return 0;
    }
    if (MemberHelperContainsIgnoringCase(screenName, "alternate", characters)) {
        return 1;
    }
    return 2;
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
