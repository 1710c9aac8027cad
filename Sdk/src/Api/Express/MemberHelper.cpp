#include "Api/Express/MemberHelper.h"

#include "Api/Room/Member.h"

#include <algorithm>
#include <locale>
#include <string>
#include <typeinfo>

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
    const std::locale locale;
    const auto& characters = std::use_facet<std::ctype<char>>(locale);
    const auto priority = [&characters](const std::string& screenName) {
        if (MemberHelperContainsIgnoringCase(screenName, "primary", characters)) {
            return 0;
        }
        if (MemberHelperContainsIgnoringCase(screenName, "alternate", characters)) {
            return 1;
        }
        return 2;
    };
    // The room's own members are read in place, without a copy of the name.
    if (typeid(member) == typeid(api::room::Member)) {
        int result = 2;
        static_cast<const api::room::Member&>(member).ReadScreenName(
            [&](const std::string& screenName) { result = priority(screenName); });
        return result;
    }
    return priority(member.GetObservableScreenName()->GetValue());
}

bool MemberHelper::HasSessionId(const tavrin::room::Member& member, const std::string& sessionId) {
    if (typeid(member) == typeid(api::room::Member)) {
        return static_cast<const api::room::Member&>(member).HasSessionId(sessionId);
    }
    return member.GetSessionId() == sessionId;
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
