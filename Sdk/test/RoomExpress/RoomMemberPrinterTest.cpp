#include "Api/Protocol/MemberData.h"
#include "Api/Protocol/StreamData.h"
#include "Api/Room/Member.h"
#include "Api/Room/RoomService.h"
#include "Api/Room/Stream.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Sdk/Api/Common/ObservablePropertyFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using tavrin::room::MemberRole;
using tavrin::room::MemberState;
using tavrin::room::StreamType;
using tavrin::room::TrackState;

class RoomMemberPrinterTest : public ::testing::Test {
protected:
    std::shared_ptr<api::room::Member> NewMember(const std::vector<std::string>& uris,
                                                 std::chrono::microseconds lastUpdate) const {
        api::protocol::MemberData data;
        data.SessionId = "abc";
        data.ScreenName = "viewer";
        data.Role = MemberRole::Presenter;
        data.State = MemberState::Active;
        data.LastUpdate = api::common::SystemTimePoint(lastUpdate);
        for (const auto& uri : uris) {
            data.Streams.push_back({StreamType::User, uri, TrackState::TrackEnabled, TrackState::TrackDisabled});
        }
        return api::room::Member::CreateMember(data, std::weak_ptr<api::room::RoomService>(), properties_);
    }

    template <typename Value>
    static std::string Printed(const Value& value) {
        std::ostringstream text;
        text << value;
        return text.str();
    }

    const std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    const std::shared_ptr<observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables_), disposables_);
    const std::shared_ptr<const api::common::ObservablePropertyFactory> properties_ =
        std::make_shared<const api::common::ObservablePropertyFactory>(observables_);
};

TEST_F(RoomMemberPrinterTest, AMemberPrintsItsFieldsAndEachStreamByTheStreamPrinter) {
    const std::chrono::microseconds lastUpdate(1600000000123456);
    EXPECT_EQ(Printed(*NewMember({}, lastUpdate)),
              "Member[SessionId=abc, State=Active, ScreenName=viewer, Role=Presenter, LastUpdate=1600000000123ms, "
              "Streams=]");
    // Whole milliseconds, toward zero, before the epoch too.
    EXPECT_NE(Printed(*NewMember({}, std::chrono::microseconds(-1500))).find(", LastUpdate=-1ms, "), std::string::npos);

    const auto two = NewMember({"kovra://example.com/one", "kovra://example.com/two"}, lastUpdate);
    EXPECT_EQ(Printed(*two),
              "Member[SessionId=abc, State=Active, ScreenName=viewer, Role=Presenter, LastUpdate=1600000000123ms, "
              "Streams=Stream[Uri=kovra://example.com/one, Type=User, AudioState=TrackEnabled, "
              "VideoState=TrackDisabled], Stream[Uri=kovra://example.com/two, Type=User, AudioState=TrackEnabled, "
              "VideoState=TrackDisabled]]");

    // The current values of the properties, an empty stream handle as "null".
    two->GetObservableScreenName()->SetValue("renamed");
    two->GetObservableStreams()->SetValue({nullptr});
    EXPECT_EQ(Printed(*two),
              "Member[SessionId=abc, State=Active, ScreenName=renamed, Role=Presenter, LastUpdate=1600000000123ms, "
              "Streams=null]");
}

// Every printed form of a stream, and of a member holding it, keeps the URI's credentials out.
TEST_F(RoomMemberPrinterTest, NoPrintedFormOfAStreamShowsACredential) {
    struct Case {
        std::string uri;
        std::string printed;
    };
    const std::vector<Case> cases = {
        {"kovra://example.com/one?capabilities=hd", "kovra://example.com/one?capabilities=hd"},
        {"kovra://example.com/one?streamToken=DIGEST:s3cr3t", "kovra://example.com/one?streamToken=***"},
        {"kovra://example.com/one?capabilities=hd&streamTokenForLiveStream=s3cr3t&x=1",
         "kovra://example.com/one?capabilities=hd&streamTokenForLiveStream=***&x=1"},
        {"kovra://example.com/one?STREAMTOKEN=s3cr3t", "kovra://example.com/one?STREAMTOKEN=***"},
        // A name written with percent escapes is still the name.
        {"kovra://example.com/one?stream%54oken=s3cr3t", "kovra://example.com/one?stream%54oken=***"},
        {"kovra://example.com/one?a=1;streamToken=s3cr3t", "kovra://example.com/one?a=1;streamToken=***"},
        {"kovra://example.com/one#token=s3cr3t", "kovra://example.com/one#token=***"},
        {"rtmp://example.com/live?secret=s3cr3t&authKey=s3cr3t&signature=s3cr3t&password=s3cr3t",
         "rtmp://example.com/live?secret=***&authKey=***&signature=***&password=***"},
        {"rtmp://user:s3cr3t@example.com/live", "rtmp://***@example.com/live"},
        {"rtmp://s3cr3t@example.com/live?streamToken=s3cr3t", "rtmp://***@example.com/live?streamToken=***"},
        {"rtmp://example.com/live/a@b", "rtmp://example.com/live/a@b"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.uri);
        const api::protocol::StreamData data{StreamType::User, item.uri, TrackState::TrackEnabled,
                                             TrackState::TrackDisabled};
        const std::string record = Printed(data);
        EXPECT_EQ(record,
                  "StreamData[Type=User, Uri=" + item.printed + ", AudioState=TrackEnabled, VideoState=TrackDisabled]");
        const api::room::Stream stream(item.uri, StreamType::User, TrackState::TrackEnabled, TrackState::TrackDisabled,
                                       properties_);
        const std::string model = Printed(static_cast<const tavrin::room::Stream&>(stream));
        EXPECT_EQ(model,
                  "Stream[Uri=" + item.printed + ", Type=User, AudioState=TrackEnabled, VideoState=TrackDisabled]");
        const std::string member = Printed(*NewMember({item.uri}, std::chrono::microseconds(0)));
        EXPECT_NE(member.find("Streams=" + model + "]"), std::string::npos) << member;
        api::protocol::MemberData memberData;
        memberData.Streams = {data};
        for (const auto& text : {record, model, member, Printed(memberData)}) {
            EXPECT_EQ(text.find("s3cr3t"), std::string::npos) << text;
        }
    }
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
