#include "Common/Http/MethodType.h"
#include "Common/Http/RequestCallbacks.h"
#include "Http/RequestCallbackForwarder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tavrin {
namespace http {
namespace {

class NamedRequest : public IRequest {
public:
    void Print(std::ostream* stream) const override { *stream << "NamedRequest"; }
    void Abort() override {}
    void Run() override {}
};

TEST(MethodTypeTest, PrintsTextsAndUnknownForms) {
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {
        {0, "GET"},     {1, "PUT"},   {2, "POST"},    {3, "DELETE"},      {4, "HEAD"},
        {5, "OPTIONS"}, {6, "TRACE"}, {7, "CONNECT"}, {255, "<Unknown>"}, {9, "[Unknown tavrin::http::MethodType=9]"}};
    for (const auto& c : cases) {
        std::ostringstream stream;
        stream << static_cast<MethodType>(c.value);
        EXPECT_EQ(stream.str(), c.text);
    }
}

TEST(RequestCallbackForwarderTest, CallsWithTheOuterRequestAndOtherArgumentsUnchanged) {
    auto outer = std::make_shared<NamedRequest>();
    auto inner = std::make_shared<NamedRequest>();
    std::shared_ptr<IRequest> seen;
    std::string seenMessage;
    FailedCallback failed = [&](const std::shared_ptr<IRequest>& request, int status, const HttpHeaders& headers,
                                const std::string& message, std::chrono::microseconds* delay) {
        seen = request;
        seenMessage = message + "/" + std::to_string(status) + "/" + headers.at("h");
        *delay = std::chrono::microseconds(7);
        return true;
    };
    FailedCallback forwarder = RequestCallbackForwarder<FailedCallback>(failed, outer);
    std::chrono::microseconds delay{0};
    EXPECT_TRUE(forwarder(inner, 404, {{"h", "v"}}, "Not Found", &delay));
    EXPECT_EQ(seen, outer);
    EXPECT_EQ(seenMessage, "Not Found/404/v");
    EXPECT_EQ(delay.count(), 7);

    std::ostringstream body;
    WriteBodyCallback write = [&](const std::shared_ptr<IRequest>& request, std::ostream& stream) {
        seen = request;
        stream << "body";
    };
    WriteBodyCallback writeForwarder = RequestCallbackForwarder<WriteBodyCallback>(write, outer);
    seen.reset();
    writeForwarder(inner, body);
    EXPECT_EQ(seen, outer);
    EXPECT_EQ(body.str(), "body");
}

TEST(RequestCallbackForwarderTest, CallsNothingForAnEmptyCallbackOrAReleasedRequest) {
    auto outer = std::make_shared<NamedRequest>();
    auto inner = std::make_shared<NamedRequest>();
    int calls = 0;
    std::chrono::microseconds delay{0};

    FailedCallback empty;
    EXPECT_FALSE(RequestCallbackForwarder<FailedCallback>(empty, outer)(inner, 500, {}, "", &delay));

    FailedCallback counting = [&](const std::shared_ptr<IRequest>&, int, const HttpHeaders&, const std::string&,
                                  std::chrono::microseconds*) { return ++calls > 0; };
    RequestCallbackForwarder<FailedCallback> forwarder(counting, outer);
    RequestCallback completed = [&](const std::shared_ptr<IRequest>&) { ++calls; };
    RequestCallbackForwarder<RequestCallback> completedForwarder(completed, outer);
    outer.reset();
    EXPECT_FALSE(forwarder(inner, 500, {}, "", &delay));
    completedForwarder(inner);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace http
}  // namespace tavrin
