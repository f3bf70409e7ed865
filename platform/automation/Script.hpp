#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/AdBehaviour.hpp"
#include "platform/automation/TraceRecorder.hpp"
#include "platform/scene/Math.hpp"

namespace platform {

// How a script names an object: name:, path:, tag:T#N, field:C.f[N], bound:Op#N, then any
// number of /N child steps.
struct Selector {
    enum class Kind { Name, Path, Tag, Field, Bound };
    Kind kind = Kind::Name;
    std::string value;  // the name, path, tag, Component.field or operation
    std::optional<std::size_t> index;
    std::vector<std::size_t> children;
    std::string text;  // as written, for messages (long words cut: shownWord)
};

struct Condition {
    enum class Kind { Scene, Active, Interactable, Text, Pref, Field, Timescale, Trace };
    Kind kind = Kind::Scene;
    bool negated = false;
    Selector selector;                 // active, interactable, text
    std::string name;                  // scene name, pref key, Component.field, trace kind
    std::string value;                 // text, field value
    std::optional<int> prefValue;      // pref; nothing for `none`
    double number = 0;                 // timescale
    TraceRecorder::Expected expected;  // trace key=value pairs
    std::string text;                  // as written, for messages (long words cut)
};

struct Command {
    enum class Kind {
        Wait,
        Frames,
        Until,
        Expect,
        While,
        Tap,
        Press,
        PressAt,
        Move,
        MoveAt,
        Drag,
        Scrub,
        Release,
        KeyBack,
        Focus,
        PrefSet,
        Online,
        Ads,
        AdClose,
        AdReward,
        Screenshot,
        Mark,
        Say
    };
    Kind kind = Kind::Mark;
    int line = 0;
    std::string text;    // the command as written, for messages (long words cut)
    double seconds = 0;  // wait; until's timeout
    int count = 0;       // frames; move, drag and scrub frames; while's rounds
    double radius = 0;   // scrub
    Vec2 point;          // press-at, move-at
    std::optional<Selector> target, grab, align;
    std::optional<Condition> condition;
    std::string word;   // pref-set key, screenshot file, say text
    int value = 0;      // pref-set
    bool flag = false;  // online; focus: true for back
    AdBehaviour ads = AdBehaviour::Fill;
    std::vector<Command> body;  // while

    // Commands that take effect before the first frame when they lead the script.
    [[nodiscard]] bool isSetting() const noexcept;
    // Commands that run frames (a while block counts: its condition reads the running game).
    [[nodiscard]] bool runsFrames() const noexcept;
};

struct Script {
    std::string fileName;
    std::vector<Command> commands;
};

// A script word as messages show it: past 60 bytes it is cut at a whole character and followed
// by "..." and its length, so a runaway word never fills a message. quotedWord adds the quotes.
[[nodiscard]] std::string shownWord(std::string_view word);
[[nodiscard]] std::string quotedWord(std::string_view word);

// A script, or why it is malformed ("FILE:LINE: why"). A leading UTF-8 byte-order mark is
// skipped; a NUL byte is malformed (it would cut every message that shows the line).
struct ScriptParse {
    std::optional<Script> script;
    std::string error;
};
[[nodiscard]] ScriptParse parseScript(std::string_view text, std::string fileName);
[[nodiscard]] ScriptParse loadScript(const std::filesystem::path& file);

}  // namespace platform
