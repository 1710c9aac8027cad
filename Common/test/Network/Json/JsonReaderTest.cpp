/*
 * Checks the JSON reader, its error type and the writer by comparing exact texts. ParseFailure
 * turns the outcome of Reader::Parse into a string, empty on success, so the tables can compare
 * message and error place in one step. The reader's grammar is tested twice, against written-out
 * texts and against RapidJSON's recursive parser. Nodes are references into their document and
 * written strings may be references to the caller's, so documents and source strings have to stay
 * alive while they are used.
 */
#include "Common/Network/Json/ParseErrorException.h"
#include "Common/Network/Json/Reader.h"
#include "Common/Network/Json/Writer.h"

#include <gtest/gtest.h>

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <array>
#include <string>
#include <vector>

namespace tavrin {
namespace network {
namespace json {
namespace {

// The text of a failed Parse, or "" when it succeeded. what() gives the same text (up to a NUL byte of
// the input that its place quotes).
std::string ParseFailure(const std::string& text) {
    try {
        Reader::Parse(text.data(), text.size());
        return std::string();
    } catch (const ParseErrorException& e) {
        const std::string formatted = ParseErrorException::Format(e.GetMessage(), e.GetPlace());
        // what() is a C string and ends at the first NUL, while the formatted text keeps every
        // byte. When there is no NUL, find gives npos and substr returns the whole text.
        EXPECT_EQ(std::string(e.what()), formatted.substr(0, formatted.find('\0')));
        return formatted;
    }
}

TEST(JsonReaderTest, FailuresNameWhatFailedAndWhere) {
    // 100 bytes; at offset 40, after the string, a comma or '}' is due.
    const std::string at40 = "{\"a\":\"" + std::string(33, 'x') + "\"z" + std::string(58, ' ') + "}";
    // Here the z is at offset 32: 6 bytes up to the opening quote, 25 letters and the closing
    // quote. The place shows at most 32 bytes on each side of the error, so this input appears
    // whole, while at40 loses its first 8 bytes to "...".
    std::string at32 = "{\"a\":\"" + std::string(25, 'x') + "\"z}";
    struct Row {
        const char* name;
        std::string input;
        std::string expected;
    };
    // Where the mark falls depends on the error. A bad escape or an oversized number is marked at
    // its first byte, a cut-off literal or a missing fraction digit at the point where reading
    // stopped. A root that is no object has parsed without error, so its message has no place. A
    // byte-order mark is skipped only when all three bytes are there, and its bytes still count
    // towards the offset.
    const std::vector<Row> rows = {
        {"three spaces", "   ", "JSON parse error: [The document is empty.], error place: [   <error>]"},
        {"trailing value", "{} x",
         "JSON parse error: [The document root must not be followed by other values.], error place: [{} <error>x]"},
        {"a NUL byte after the root is no end of input", std::string("{}\0", 3),
         "JSON parse error: [The document root must not be followed by other values.], error place: [{}<error>" +
             std::string(1, '\0') + "]"},
        {"a first byte that starts no value", "x",
         "JSON parse error: [Unrecognized token/Missed or invalid value.], error place: [<error>x]"},
        {"an array root", "[1,2]", "JSON parse error: [Not an object]"},
        {"a string root (RFC 8259, section 13)", "\"Hello world!\"", "JSON parse error: [Not an object]"},
        {"a number root", "42", "JSON parse error: [Not an object]"},
        {"a literal root", "true", "JSON parse error: [Not an object]"},
        {"a bare word", "nul",
         "JSON parse error: [Unrecognized token/Missed or invalid value.], error place: [nul<error>]"},
        {"a trailing comma", "{\"a\":1,}",
         "JSON parse error: [Missing a name for object member.], error place: [{\"a\":1,<error>}]"},
        {"a comment", "{/**/}", "JSON parse error: [Missing a name for object member.], error place: [{<error>/**/}]"},
        {"no colon", "{\"a\" 1}",
         "JSON parse error: [Missing a colon after a name of object member.], error place: [{\"a\" <error>1}]"},
        {"no comma in an object", "{\"a\":1 \"b\":2}",
         "JSON parse error: [Missing a comma or '}' after an object member.], error place: [{\"a\":1 <error>\"b\":2}]"},
        {"no comma in an array", "{\"a\":[1 2]}",
         "JSON parse error: [Missing a comma or ']' after an array element.], error place: [{\"a\":[1 <error>2]}]"},
        {"a bad hex digit", "{\"a\":\"\\u12g4\"}",
         "JSON parse error: [Incorrect hex digit after \\u escape in string.], error place: "
         "[{\"a\":\"<error>\\u12g4\"}]"},
        {"a lone high surrogate", "{\"a\":\"\\ud800x\"}",
         "JSON parse error: [The surrogate pair in string is invalid.], error place: [{\"a\":\"<error>\\ud800x\"}]"},
        {"a bad escape", "{\"a\":\"\\q\"}",
         "JSON parse error: [Invalid escape character in string.], error place: [{\"a\":\"<error>\\q\"}]"},
        {"an open string", "{\"a\":\"x",
         "JSON parse error: [Missing a closing quotation mark in string.], error place: [{\"a\":\"x<error>]"},
        {"a control character in a string", "{\"a\":\"\x01\"}",
         "JSON parse error: [Invalid escape character in string.], error place: [{\"a\":\"<error>\x01\"}]"},
        {"a number past double", "{\"a\":1e400}",
         "JSON parse error: [Number too big to be stored in double.], error place: [{\"a\":<error>1e400}]"},
        {"no fraction", "{\"a\":1.}",
         "JSON parse error: [Miss fraction part in number.], error place: [{\"a\":1.<error>}]"},
        {"no exponent", "{\"a\":1e}", "JSON parse error: [Miss exponent in number.], error place: [{\"a\":1e<error>}]"},
        {"NaN", "{\"a\":NaN}",
         "JSON parse error: [Unrecognized token/Missed or invalid value.], error place: [{\"a\":<error>NaN}]"},
        {"an error at offset 40 of 100 bytes", at40,
         "JSON parse error: [Missing a comma or '}' after an object member.], error place: [..." + at40.substr(8, 32) +
             "<error>" + at40.substr(40, 32) + "...]"},
        {"an error at offset 32", at32,
         "JSON parse error: [Missing a comma or '}' after an object member.], error place: [" + at32.substr(0, 32) +
             "<error>z}]"},
        {"a byte-order mark alone", "\xEF\xBB\xBF",
         "JSON parse error: [The document is empty.], error place: [\xEF\xBB\xBF<error>]"},
        {"a byte-order mark counts in the offset", "\xEF\xBB\xBF{,}",
         "JSON parse error: [Missing a name for object member.], error place: [\xEF\xBB\xBF{<error>,}]"},
        {"half a byte-order mark is no mark", "\xEF\xBB{}",
         "JSON parse error: [Unrecognized token/Missed or invalid value.], error place: [<error>\xEF\xBB{}]"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ParseFailure(row.input), row.expected) << row.name;
    }
}

TEST(JsonReaderTest, EmptyInputIsRefusedBeforeParsing) {
    // The pointer leads to valid JSON, so only the size of 0 can cause the refusal, and the
    // message must tell this case from a null pointer.
    const char text[] = "{}";
    const std::pair<const char*, std::string> rows[] = {
        {nullptr, "JSON parse error: [Empty input, buffer: [nullptr], size: [0]]"},
        {text, "JSON parse error: [Empty input, buffer: [not nullptr], size: [0]]"},
    };
    for (const auto& row : rows) {
        try {
            Reader::Parse(row.first, 0);
            // Reached only if Parse returns. The failure is not fatal, so the other row still
            // runs.
            ADD_FAILURE() << row.second;
        } catch (const ParseErrorException& e) {
            EXPECT_EQ(std::string(e.what()), row.second);
            EXPECT_TRUE(e.GetPlace().empty());
        }
    }
}

// RFC 8259, section 13, the first example: every kind of value, read back and written compactly.
TEST(JsonReaderTest, TheRfcExampleObjectReadsAndWritesBack) {
    const std::string text = R"({
      "Image": {
          "Width":  800,
          "Height": 600,
          "Title":  "View from 15th Floor",
          "Thumbnail": {
              "Url":    "http://www.example.com/image/481989943",
              "Height": 125,
              "Width":  100
          },
          "Animated" : false,
          "IDs": [116, 943, 234, 38793]
        }
    })";
    const rapidjson::Document document = Reader::Parse(text.data(), text.size());
    // A reference into the document, which must therefore outlive it.
    const rapidjson::Value& image = Reader::GetNode(document, "Image");
    // The second argument doesn't select anything; it is the place named in the error if the type
    // is wrong.
    EXPECT_EQ(Reader::Get<std::string>(Reader::GetNode(image, "Title"), "Title"), "View from 15th Floor");
    EXPECT_EQ(Reader::GetNode(Reader::GetNode(image, "Thumbnail"), "Width").GetInt(), 100);
    EXPECT_EQ(Reader::GetNode(image, "IDs").Size(), 4u);
    // Members come out in the order they were read, the whitespace between tokens is dropped and a
    // newline ends the text.
    EXPECT_EQ(Writer::WriteObject(document),
              "{\"Image\":{\"Width\":800,\"Height\":600,\"Title\":\"View from 15th Floor\",\"Thumbnail\":{\"Url\":"
              "\"http://www.example.com/image/481989943\",\"Height\":125,\"Width\":100},\"Animated\":false,\"IDs\":"
              "[116,943,234,38793]}}\n");

    // The mark is skipped on reading and isn't written back, so both outputs are equal.
    const std::string withMark = "\xEF\xBB\xBF" + text;
    EXPECT_EQ(Writer::WriteObject(Reader::Parse(withMark.data(), withMark.size())), Writer::WriteObject(document))
        << "a byte-order mark changes nothing";
}

TEST(JsonReaderTest, LookupsAndReadsFailWithThePlaceTheyWereGiven) {
    const std::string text = R"({"streamToken":5,"name":"first","name":"second","nul":"a\u0000b","list":[]})";
    const rapidjson::Document document = Reader::Parse(text.data(), text.size());
    EXPECT_EQ(Reader::Get<std::string>(Reader::GetNode(document, "name"), "name"), "first") << "the first of two";
    // Get must take the length stored in the value. Treating it as a C string would give "a"
    // instead of three bytes.
    EXPECT_EQ(Reader::Get<std::string>(Reader::GetNode(document, "nul"), "nul"), std::string("a\0b", 3));

    // Runs a call and returns its error text. The fixed "no failure" string makes a call that
    // didn't throw fail the comparison with a readable result.
    const auto failure = [](const auto& call) {
        try {
            call();
        } catch (const ParseErrorException& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    EXPECT_EQ(failure([&] { Reader::GetNode(document, "authenticationToken"); }),
              "JSON parse error: [GetNode()], error place: [authenticationToken]");
    // RapidJSON asserts when a member is looked up in a value that is no object, so GetNode has to
    // check the type first. The caller sees the same error as for a missing name.
    EXPECT_EQ(failure([&] { Reader::GetNode(Reader::GetNode(document, "list"), "streamToken"); }),
              "JSON parse error: [GetNode()], error place: [streamToken]")
        << "a value that is no object";
    // The error repeats the place that the caller passed, not the name of the node: streamToken is
    // read here, but authenticationToken is reported.
    EXPECT_EQ(
        failure([&] { Reader::Get<std::string>(Reader::GetNode(document, "streamToken"), "authenticationToken"); }),
        "JSON parse error: [Get(): wrong type], error place: [authenticationToken]");
    // An empty place drops the whole "error place" part instead of printing empty brackets.
    EXPECT_EQ(failure([&] { Reader::Get<std::string>(document, ""); }), "JSON parse error: [Get(): wrong type]");
    // With message and place both empty the result is empty, without even the prefix. A place
    // alone is enough to bring the prefix back, with empty brackets for the message.
    EXPECT_EQ(ParseErrorException::Format("", ""), "");
    EXPECT_EQ(ParseErrorException::Format("", "x"), "JSON parse error: [], error place: [x]");
}

// Nesting far past any stack: the parser keeps it on the heap.
TEST(JsonReaderTest, DeepNestingNeitherRecursesNorChangesTheGrammar) {
    // A recursive parser would need at least one stack frame for each of these million brackets.
    constexpr size_t kDepth = 1000000;
    const std::string closed = "{\"a\":" + std::string(kDepth, '[') + std::string(kDepth, ']') + "}";
    const rapidjson::Document document = Reader::Parse(closed.data(), closed.size());
    EXPECT_TRUE(Reader::GetNode(document, "a").IsArray());

    const std::string open = "{\"a\":" + std::string(kDepth, '[');
    const std::string failure = ParseFailure(open);
    // Searching backwards from position 0 can only match at the start, so this tests the prefix.
    // The place opens with "..." because the input ends at offset 1000005, far more than 32 bytes
    // in.
    EXPECT_EQ(failure.rfind("JSON parse error: [Unrecognized token/Missed or invalid value.], error place: [...", 0),
              0u)
        << failure.substr(0, 200);
}

// The library's recursive parser is the reference: the same verdict, code and offset for every input.
TEST(JsonReaderTest, TheIterativeParserAgreesWithTheRecursiveOne) {
    // The order follows RapidJSON's error codes, which start at 1 because 0 means no error. The
    // input "}" gives code 3, an invalid value, and so picks the entry at index 2; moving an entry
    // would pair codes with wrong texts.
    static constexpr std::array<const char*, 17> kTexts{
        {"The document is empty.", "The document root must not be followed by other values.",
         "Unrecognized token/Missed or invalid value.", "Missing a name for object member.",
         "Missing a colon after a name of object member.", "Missing a comma or '}' after an object member.",
         "Missing a comma or ']' after an array element.", "Incorrect hex digit after \\u escape in string.",
         "The surrogate pair in string is invalid.", "Invalid escape character in string.",
         "Missing a closing quotation mark in string.", "Invalid encoding in string.",
         "Number too big to be stored in double.", "Miss fraction part in number.", "Miss exponent in number.",
         "Terminate parsing due to Handler error.", "Unspecific syntax error."}};
    const std::vector<std::string> inputs = {
        "{}",
        " { } ",
        "{\"a\":{\"b\":[1,2,{\"c\":null}]}}",
        "{",
        "}",
        "[",
        "{[",
        "{\"a\"",
        "{\"a\":",
        "{\"a\":}",
        "{\"a\":1,",
        "{\"a\":[",
        "{\"a\":[1,",
        "{\"a\":[1,]}",
        "{\"a\":[,1]}",
        "{\"a\":[1}",
        "{\"a\":{]}",
        "{\"a\":1]",
        "{\"a\":1}}",
        "{\"a\":tru}",
        "{\"a\":falsy}",
        "{\"a\":-}",
        "{\"a\":01}",
        "{\"a\":.5}",
        "{\"a\":\"\\uD800\\u0041\"}",
        "{\"a\":\"\\uDC00\"}",
        "{1:2}",
        "{\"a\":1 , \"b\" : [ true , false , null ] }",
        "\t\r\n{}\t\r\n",
        "[] {}",
        "{\"\\u00e9\":\"\xC3\xA9\"}",
        "{\"a\":\"\xFF\"}",
        "{\"a\":1e-400}",
        "{\"a\":-0.0e+1}",
        "{\"a\":[[[[[[]]]]]]}",
    };
    for (const auto& input : inputs) {
        rapidjson::MemoryStream stream(input.data(), input.size());
        rapidjson::Document reference;
        // The default flags don't ask for encoding validation, so the reference accepts the lone
        // 0xFF byte in a string, and the reader must do the same.
        reference.ParseStream<rapidjson::kParseDefaultFlags, rapidjson::UTF8<>>(stream);
        std::string expected;
        // A parse error comes before the check of the root's type: "[] {}" has an array root but
        // fails at offset 3, so a trailing value is expected rather than "Not an object".
        if (reference.HasParseError()) {
            const size_t offset = reference.GetErrorOffset();
            // The place is built here without shortening. An input added to the list that fails
            // must have no more than 32 bytes on either side of its error, or the reader's "..."
            // would make the texts differ.
            const std::string place = input.substr(0, offset) + "<error>" + input.substr(offset);
            expected = ParseErrorException::Format(kTexts[reference.GetParseError() - 1], place);
        } else if (!reference.IsObject()) {
            expected = "JSON parse error: [Not an object]";
        }
        EXPECT_EQ(ParseFailure(input), expected) << input;
    }
}

TEST(JsonWriterTest, ArraysReferToTheCallersStringsAndAreAppended) {
    rapidjson::Document document;
    document.SetObject();
    auto* allocator = &document.GetAllocator();
    EXPECT_EQ(Writer::WriteObject(document), "{}\n");

    const std::string name = "capabilities";
    const std::vector<std::string> capabilities = {"real-time", "q\"uote"};
    // Called with an element and the allocator to make the JSON value for it. It returns a
    // reference to the string, so the vector has to outlive the document.
    const auto converter = [](const std::string& text, Writer::Allocator* a) {
        return Writer::CreateStringReference(text, a);
    };
    Writer::AddAsVectorGeneric(&document, Writer::CreateStringReference(name, allocator), capabilities, allocator,
                               converter);
    // Adding under a name already present appends a second member instead of replacing the first.
    // The temporary vector is acceptable because it is empty: references to strings in a temporary
    // would dangle by the time the document is written.
    Writer::AddAsVectorGeneric(&document, Writer::CreateStringReference(name, allocator), std::vector<std::string>(),
                               allocator, converter);
    // The quote inside the second element is escaped on output, although the referenced string
    // itself stays as it is.
    EXPECT_EQ(Writer::WriteObject(document), "{\"capabilities\":[\"real-time\",\"q\\\"uote\"],\"capabilities\":[]}\n");

    const auto& member = document.MemberBegin();
    // Both sides are character pointers, and EXPECT_EQ compares their addresses rather than the
    // text. A copy with the same content would fail.
    EXPECT_EQ(member->name.GetString(), name.data()) << "the name is not copied";
    EXPECT_EQ(member->value[0].GetString(), capabilities[0].data()) << "nor are the elements";
    // The capacity equals the number of elements, so the array was reserved to size. Growing it
    // only by PushBack would start from RapidJSON's default capacity of 16.
    EXPECT_EQ(member->value.Capacity(), 2u);

    rapidjson::Document array;
    array.SetArray();
    EXPECT_EQ(Writer::WriteObject(array), "[]\n") << "any root is written";
}

}  // namespace
}  // namespace json
}  // namespace network
}  // namespace tavrin
