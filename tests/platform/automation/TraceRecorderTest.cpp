/*
 * Checks that a trace is written as one JSON object per line and that its records can be searched
 * in memory. The writing tests make records and parse the output back. The TraceRecorderHas tests
 * fill a recorder that has no file and query it through has(), which takes a start index, a kind
 * and key-value pairs given as text; mark() supplies the start index for later records.
 */
#include "platform/automation/TraceRecorder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TempDir.hpp"

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using OrderedJson = nlohmann::ordered_json;

// getline drops the newline and gives no empty line after the last one, so the count of lines
// equals the count of records.
[[nodiscard]] std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// ordered_json keeps the keys as they were written; plain json would sort them, and the order
// checks would mean nothing.
[[nodiscard]] std::vector<std::string> keysOf(const OrderedJson& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

// Frames 0, 1, 2, ... at 60 frames per second, game time at half speed.
[[nodiscard]] std::function<TraceClock()> steppingClock() {
    // The lambda owns its counter and moves it on at each call, so the third record gets frame 2,
    // time 2 / 120 and real 2 / 60.
    return [frame = std::int64_t{0}]() mutable {
        const TraceClock now{frame, frame / 120.0, frame / 60.0};
        ++frame;
        return now;
    };
}

TEST(TraceRecorder, FileLinesParseBackWithTheClockFirst) {
    test::TempDir dir;
    const auto file = dir / "trace.jsonl";
    {
        // The inner block ends the recorder's life, so the file is closed before it is read back.
        TraceRecorder trace(file);
        trace.setClock(steppingClock());
        trace.record("scene", {{"name", "1. Main Menu"}});
        trace.record("vibrate");
        // Fields keep the order given, not alphabetical.
        trace.record("sound", {{"op", "play"}, {"clip", "sounds/click.json"}, {"volume", 0.5}});
    }
    const auto lines = linesOf(test::readFile(file));
    ASSERT_EQ(lines.size(), 3u);
    std::vector<OrderedJson> records;
    for (const auto& line : lines) records.push_back(OrderedJson::parse(line));

    EXPECT_THAT(keysOf(records[0]), ElementsAre("frame", "time", "real", "kind", "name"));
    EXPECT_THAT(keysOf(records[1]), ElementsAre("frame", "time", "real", "kind"));
    EXPECT_THAT(keysOf(records[2]),
                ElementsAre("frame", "time", "real", "kind", "op", "clip", "volume"));
    EXPECT_EQ(records[2]["frame"], 2);
    // 2 and 2.0 compare equal as JSON values, so the type needs its own check.
    EXPECT_TRUE(records[2]["frame"].is_number_integer());
    EXPECT_DOUBLE_EQ(records[2]["time"].get<double>(), 2 / 120.0);
    EXPECT_DOUBLE_EQ(records[2]["real"].get<double>(), 2 / 60.0);
    EXPECT_EQ(records[2]["kind"], "sound");
    EXPECT_EQ(records[0]["name"], "1. Main Menu");
}

TEST(TraceRecorder, EachRecordIsOnDiskAsSoonAsItIsMade) {
    test::TempDir dir;
    const auto file = dir / "trace.jsonl";
    TraceRecorder trace(file);
    trace.record("pref", {{"key", "ConsentSet"}, {"value", 1}});
    // Still open: a crash now must not lose the line or leave half of it.
    const std::string text = test::readFile(file);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(OrderedJson::parse(text)["key"], "ConsentSet");
}

TEST(TraceRecorder, DashWritesToStandardOutput) {
    ::testing::internal::CaptureStdout();
    {
        TraceRecorder trace("-");
        trace.record("quit");
    }
    const auto lines = linesOf(::testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(OrderedJson::parse(lines[0])["kind"], "quit");
}

TEST(TraceRecorder, UnwritableFileIsAnErrorNamingIt) {
    test::TempDir dir;
    // Neither can be opened as a file: one lies in a folder that does not exist, the other is a
    // folder itself. The constructor has to throw, before a record is made.
    for (const auto& target : {dir / "no-such-folder" / "trace.jsonl", dir.path()}) {
        SCOPED_TRACE(target.string());
        try {
            TraceRecorder trace(target);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), HasSubstr(target.string()));
        }
    }
}

TEST(TraceRecorder, TextThatIsNotUtf8StillWritesAParseableLine) {
    test::TempDir dir;
    const auto file = dir / "trace.jsonl";
    {
        TraceRecorder trace(file);
        // The bytes ff and fe occur in no UTF-8 text, and the JSON library refuses them by default
        // when writing. What takes their place is left open; only the text before them is checked.
        trace.record("log", {{"level", "info"}, {"text", std::string("bad \xff\xfe byte")}});
    }
    const OrderedJson record = OrderedJson::parse(test::readFile(file));
    EXPECT_THAT(record["text"].get<std::string>(), HasSubstr("bad "));
}

TEST(TraceRecorder, FieldsThatWouldHideTheClockAreRejected) {
    TraceRecorder trace;
    // A field named frame would clash with the clock's own key, and an array has no keys at all. A
    // rejected record must leave nothing behind in records().
    EXPECT_THROW(trace.record("scene", {{"frame", 3}}), std::invalid_argument);
    EXPECT_THROW(trace.record("scene", OrderedJson::array({1, 2})), std::invalid_argument);
    EXPECT_TRUE(trace.records().empty());
}

// What the script's `trace KIND key=value ...` condition sees.
class TraceRecorderHas : public ::testing::Test {
  protected:
    // Four records, at indexes 0 to 3, with text, number, bool, list and nested values, and one
    // key that itself contains a dot.
    TraceRecorderHas() {
        trace.record("analytics", {{"event", "GamePlay"},
                                   {"params", {{"levelNo", "3"}, {"score", 12.5}, {"a.b", true}}}});
        trace.record("sound", {{"op", "play"}, {"volume", 0.3}, {"loop", false}});
        trace.record("pref", {{"key", "Lips"}, {"value", 4}});
        trace.record("ad", {{"call", "banner.load"},
                            {"request", {{"keywords", {"game"}}, {"extras", {{"npa", "1"}}}}}});
    }

    TraceRecorder trace;
};

TEST_F(TraceRecorderHas, ComparesValuesAsText) {
    struct Case {
        std::string_view kind;
        TraceRecorder::Expected expected;
        bool holds;
    };
    // Numbers are compared with a small tolerance: 12.50009 passes for 12.5, 12.5002 does not. A
    // dotted key goes down level by level, as in request.extras.npa, yet also finds a key with a
    // dot in it, a.b in params. A list is compared by its JSON text, and kind can be tested like a
    // field.
    const Case cases[] = {
        {"analytics", {}, true},
        {"photo", {}, false},
        {"analytics", {{"event", "GamePlay"}}, true},
        {"analytics", {{"event", "gameplay"}}, false},
        {"analytics", {{"params.levelNo", "3"}}, true},
        {"analytics", {{"params.levelNo", "3.0"}}, false},  // a text value compares raw
        {"analytics", {{"params.score", "12.50009"}}, true},
        {"analytics", {{"params.score", "12.5002"}}, false},
        {"analytics", {{"params.a.b", "true"}}, true},
        {"analytics", {{"params.missing", "3"}}, false},
        {"analytics", {{"levelNo", "3"}}, false},  // only params.X looks inside params
        {"analytics", {{"event", "GamePlay"}, {"params.levelNo", "4"}}, false},
        {"sound", {{"volume", "0.3"}, {"op", "play"}}, true},
        {"sound", {{"volume", "0.30001"}}, true},
        {"sound", {{"volume", "loud"}}, false},
        {"sound", {{"loop", "false"}}, true},
        {"sound", {{"loop", "0"}}, false},
        {"pref", {{"value", "4"}}, true},
        {"pref", {{"value", "4.00001"}}, true},
        {"pref", {{"value", "5"}}, false},
        {"pref", {{"kind", "pref"}}, true},
        {"ad", {{"request.extras.npa", "1"}}, true},
        {"ad", {{"request.keywords", R"(["game"])"}}, true},
    };
    for (const Case& c : cases) {
        std::string label(c.kind);
        for (const auto& [key, value] : c.expected) label += " " + key + "=" + value;
        SCOPED_TRACE(label);
        EXPECT_EQ(trace.has(0, c.kind, c.expected), c.holds);
    }
}

TEST_F(TraceRecorderHas, MarkLimitsTheSearchToLaterRecords) {
    // The mark is the number of records so far, which is the index of the next one, so a search
    // from here finds nothing until another record is made.
    const std::size_t mark = trace.mark();
    EXPECT_EQ(mark, 4u);
    EXPECT_FALSE(trace.has(mark, "pref", {{"key", "Lips"}}));
    EXPECT_TRUE(trace.has(0, "pref", {{"key", "Lips"}}));

    trace.record("pref", {{"key", "Lips"}, {"value", 2}});
    EXPECT_TRUE(trace.has(mark, "pref", {{"key", "Lips"}, {"value", "2"}}));
    EXPECT_FALSE(trace.has(mark, "pref", {{"value", "4"}}));
    EXPECT_TRUE(trace.has(0, "pref", {{"value", "4"}}));
}

TEST_F(TraceRecorderHas, AllPairsMustHoldInOneRecord) {
    trace.record("pref", {{"key", "Cheek"}, {"value", 1}});
    // key=Lips is in one record and value=1 in another: that is not a match.
    EXPECT_FALSE(trace.has(0, "pref", {{"key", "Lips"}, {"value", "1"}}));
    EXPECT_TRUE(trace.has(0, "pref", {{"key", "Cheek"}, {"value", "1"}}));
}

}  // namespace
}  // namespace platform
