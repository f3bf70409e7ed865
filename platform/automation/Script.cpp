/*
 * Turns script text into a tree of commands without running any of it. parseScript goes line by
 * line: splitWords cuts the line into words, a LineParser hands them out from left to right, and
 * parseCommand builds one Command from them. A while stays on a stack and collects the commands
 * after it until its end moves it into the block around it. The helpers report bad input by
 * throwing Malformed, so the first mistake ends the parse and the caller gets either a whole
 * script or one message with its line.
 */
#include "platform/automation/Script.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace platform {

// The default answers false for a kind not listed, and it also quiets the usual compiler warning
// about unhandled cases, so a new setting has to be added here by hand.
bool Command::isSetting() const noexcept {
    switch (kind) {
        case Kind::PrefSet:
        case Kind::Online:
        case Kind::Ads:
        case Kind::AdClose:
        case Kind::AdReward:
        case Kind::Mark:
        case Kind::Say:
            return true;
        default:
            return false;
    }
}

// Expect, Focus and Screenshot are neither here nor in isSetting(), so a false from one of the two
// does not mean a true from the other. A While counts whatever its body holds.
bool Command::runsFrames() const noexcept {
    switch (kind) {
        case Kind::Wait:
        case Kind::Frames:
        case Kind::Until:
        case Kind::While:
        case Kind::Tap:
        case Kind::Press:
        case Kind::PressAt:
        case Kind::Move:
        case Kind::MoveAt:
        case Kind::Drag:
        case Kind::Scrub:
        case Kind::Release:
        case Kind::KeyBack:
            return true;
        default:
            return false;
    }
}

// Long enough for any real selector, name or number.
constexpr std::size_t maxShownWordBytes = 60;

std::string shownWord(std::string_view word) {
    if (word.size() <= maxShownWordBytes) return std::string(word);
    // word[cut] is the first byte left out. If a three-byte character fills bytes 59 to 61, byte
    // 60 is a continuation byte, the cut moves back to 59, and the whole character is dropped.
    std::size_t cut = maxShownWordBytes;
    // Back to the start of a UTF-8 character, so the cut never splits one.
    while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
    return std::string(word.substr(0, cut)) + "... (" + std::to_string(word.size()) + " bytes)";
}

std::string quotedWord(std::string_view word) {
    return "\"" + shownWord(word) + "\"";
}

namespace {

// Thrown inside the parser only; parseScript turns it into "FILE:LINE: why".
struct Malformed {
    std::string why;
};

// Words split at spaces; "..." groups a word (with \" and \\ inside); `#` at the start of a word
// begins a comment, so tag:dirt#2 keeps its index.
std::vector<std::string> splitWords(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    // inWord is kept apart from word being empty so that "" still gives a word, an empty one.
    // Quotes may also open or close inside a word: a"b c"d is the single word "ab cd".
    bool inWord = false, quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // A backslash before anything else stays as it is, so \n in quotes is two characters.
            // Outside quotes a backslash is never special.
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\'))
                word += line[++i];
            else if (c == '"')
                quoted = false;
            else
                word += c;
            continue;
        }
        // Counting \r as a space keeps it out of the last word of a line that ends in CR LF.
        if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(std::move(word));
            // A moved-from string has no promised content, so it is cleared before the next word
            // is built.
            word.clear();
            inWord = false;
        } else if (c == '#' && !inWord) {
            break;
        } else if (c == '"') {
            quoted = inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    // Only one line is passed in, so a quoted word cannot run on into the next.
    if (quoted) throw Malformed{"a quoted word is not closed"};
    if (inWord) words.push_back(std::move(word));
    return words;
}

// False for an empty string, so the slash at the end of name:Panel/ is not taken for a child step.
bool isDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Callers pass only text that isDigits accepted, which leaves a value too large for size_t as the
// one way to fail. `what` is the whole selector, for the message.
std::size_t toIndex(std::string_view digits, std::string_view what) {
    std::size_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc{} || end != digits.data() + digits.size())
        throw Malformed{quotedWord(what) + ": index out of range"};
    return v;
}

// The whole word has to be used up, so "3s" is refused. from_chars also reads "inf" and "nan",
// which is why the result must be finite. It ignores the locale: the decimal sign is always a
// point.
double toNumber(std::string_view word, std::string_view what) {
    double v = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc{} || end != word.data() + word.size() || !std::isfinite(v))
        throw Malformed{std::string(what) + " must be a number, not " + quotedWord(word)};
    return v;
}

double toSeconds(std::string_view word, std::string_view what) {
    const double v = toNumber(word, what);
    if (v < 0) throw Malformed{std::string(what) + " cannot be negative"};
    return v;
}

// "1.5" fails because reading stops at the point, and a number too large for int gets the same
// message. Callers without a lower bound pass INT32_MIN as `least`.
int toInt(std::string_view word, std::string_view what, int least) {
    int v = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc{} || end != word.data() + word.size())
        throw Malformed{std::string(what) + " must be a whole number, not " + quotedWord(word)};
    if (v < least)
        throw Malformed{std::string(what) + " must be at least " + std::to_string(least)};
    return v;
}

// Looks at the prefix only; parseSelector still has to check the rest. parseFramesAndAlign relies
// on this to tell a selector from a frame count.
bool isSelector(std::string_view word) {
    for (std::string_view prefix : {"name:", "path:", "tag:", "field:", "bound:"})
        if (word.starts_with(prefix)) return true;
    return false;
}

// Takes the word apart from its right end: child steps first, then the index, and what is left is
// the value. tag:dirt#2/0 gives children {0}, then index 2, then the value "dirt". The other order
// would find "2/0" after the # and refuse it.
Selector parseSelector(const std::string& word) {
    Selector s;
    s.text = shownWord(word);
    // The first colon ends the prefix, so the value may contain colons of its own.
    const auto colon = word.find(':');
    if (colon == std::string::npos || !isSelector(word))
        throw Malformed{quotedWord(word) +
                        " is not a selector (name:, path:, tag:, field: or bound:)"};
    const std::string prefix = word.substr(0, colon);
    std::string body = word.substr(colon + 1);

    // Trailing all-digit steps are child indices: name:Panel/2/0.
    std::vector<std::size_t> steps;
    // Goes from the last step backwards and stops at the first one that is not a number:
    // path:A/2/B/0 gives children {0} and keeps A/2/B. So path:Row/2 means the child at index 2 of
    // Row, not an object named "2".
    for (auto slash = body.rfind('/'); slash != std::string::npos; slash = body.rfind('/')) {
        const std::string_view step = std::string_view(body).substr(slash + 1);
        if (!isDigits(step)) break;
        // Added at the front because the steps are met in reverse. `step` points into body, so it
        // has to be read before the erase.
        steps.insert(steps.begin(), toIndex(step, word));
        body.erase(slash);
    }
    s.children = std::move(steps);

    // Cuts an index off the end of body. A `close` of 0 means that the index runs to the end of
    // the word. Without the opening sign, or without the closing one where it is needed, body
    // stays whole and index keeps its default; anything but digits in the index's place is an
    // error.
    auto splitIndex = [&](char open, char close) {
        const auto at = body.rfind(open);
        if (at == std::string::npos) return;
        std::string_view digits = std::string_view(body).substr(at + 1);
        if (close) {
            if (digits.empty() || digits.back() != close) return;
            digits.remove_suffix(1);
        }
        if (!isDigits(digits)) throw Malformed{quotedWord(word) + ": the index must be a number"};
        s.index = toIndex(digits, word);
        body.erase(at);
    };
    if (prefix == "name") {
        s.kind = Selector::Kind::Name;
    } else if (prefix == "path") {
        s.kind = Selector::Kind::Path;
    } else if (prefix == "tag") {
        s.kind = Selector::Kind::Tag;
        splitIndex('#', 0);
    } else if (prefix == "field") {
        s.kind = Selector::Kind::Field;
        splitIndex('[', ']');
        // Checked after the index is gone: field:Button.onClick[1] is down to Button.onClick here.
        // Both sides of the first dot must have text.
        const auto dot = body.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == body.size())
            throw Malformed{quotedWord(word) + ": expected field:Component.field"};
    } else {
        // parseSelector has already refused words without a known prefix, so only bound: is left.
        // A prefix added to isSelector needs its own branch, or it would be read as bound:.
        s.kind = Selector::Kind::Bound;
        splitIndex('#', 0);
    }
    // Comes last because the cuts above can use up the whole body, as in tag:#2 or path:/0.
    if (body.empty()) throw Malformed{quotedWord(word) + " names nothing"};
    s.value = std::move(body);
    return s;
}

// A cursor over the words of one line. words_ does not change after construction and next_ only
// moves forward, so the references take() and peek() return stay good as long as the parser lives.
class LineParser {
  public:
    explicit LineParser(std::vector<std::string> words) : words_(std::move(words)) {}

    [[nodiscard]] bool done() const noexcept { return next_ >= words_.size(); }
    // Does not check for the end, so callers ask done() first.
    [[nodiscard]] const std::string& peek() const { return words_[next_]; }
    // `what` completes the message when the line is too short, as in "missing the seconds".
    const std::string& take(std::string_view what) {
        if (done()) throw Malformed{"missing " + std::string(what)};
        return words_[next_++];
    }
    // Turns leftover words into an error, so that a mistyped option is not silently ignored.
    void finish() const {
        if (!done()) throw Malformed{"unexpected " + quotedWord(words_[next_])};
    }
    // Joins with single spaces, so wider gaps between unquoted words are lost. With no words left
    // it returns an empty string instead of failing.
    [[nodiscard]] std::string rest() {
        std::string text;
        for (; next_ < words_.size(); ++next_) text += (text.empty() ? "" : " ") + words_[next_];
        return text;
    }
    // The words from `from` up to the cursor, for messages: long ones are shortened and the quotes
    // are not put back, so the result is not meant to be parsed again.
    [[nodiscard]] std::string span(std::size_t from) const {
        std::string text;
        for (std::size_t i = from; i < next_; ++i)
            text += (i == from ? "" : " ") + shownWord(words_[i]);
        return text;
    }
    const std::string& prefKey() {
        const std::string& key = take("the preference key");
        if (key.empty()) throw Malformed{"the preference key is empty"};
        return key;
    }

    // Takes just the words that belong to the condition and leaves the rest, because until and
    // while may have a number after it.
    Condition condition() {
        const std::size_t from = next_;
        Condition c;
        std::string kind = take("a condition");
        // Only one "not" is read; a second one ends up as an unknown condition.
        if (kind == "not") {
            c.negated = true;
            kind = take("a condition after \"not\"");
        }
        if (kind == "scene") {
            c.kind = Condition::Kind::Scene;
            c.name = take("the scene name");
        } else if (kind == "active" || kind == "interactable") {
            c.kind = kind == "active" ? Condition::Kind::Active : Condition::Kind::Interactable;
            c.selector = parseSelector(take("a selector"));
        } else if (kind == "text") {
            c.kind = Condition::Kind::Text;
            c.selector = parseSelector(take("a selector"));
            c.value = take("the text");
        } else if (kind == "pref") {
            c.kind = Condition::Kind::Pref;
            c.name = prefKey();
            const std::string& value = take("the value (a whole number or none)");
            // "none" leaves prefValue unset, which tells it apart from a stored 0.
            if (value != "none") c.prefValue = toInt(value, "a preference value", INT32_MIN);
        } else if (kind == "field") {
            c.kind = Condition::Kind::Field;
            c.name = take("Component.field");
            if (c.name.find('.') == std::string::npos)
                throw Malformed{quotedWord(c.name) + " is not of the form Component.field"};
            c.value = take("the value");
        } else if (kind == "timescale") {
            c.kind = Condition::Kind::Timescale;
            c.number = toNumber(take("the time scale"), "the time scale");
        } else if (kind == "trace") {
            c.kind = Condition::Kind::Trace;
            c.name = take("the record kind");
            // A record kind may have no pairs or several, and the first word without "=" ends
            // them. In "until trace level id=3 20" the pair is id=3, and 20 is left for the
            // timeout.
            while (!done() && peek().find('=') != std::string::npos) {
                const std::string& pair = take("key=value");
                const auto eq = pair.find('=');
                if (eq == 0) throw Malformed{quotedWord(pair) + " has no key"};
                // Split at the first "=", so a=b=c has the key "a" and the value "b=c". The value
                // may be empty, the key may not.
                c.expected.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
            }
        } else {
            throw Malformed{"unknown condition " + quotedWord(kind) +
                            " (scene, active, interactable, text, pref, field, timescale, trace)"};
        }
        // Has to come after the words are taken, since span() ends at the cursor. A leading "not"
        // is part of the text.
        c.text = span(from);
        return c;
    }

  private:
    std::vector<std::string> words_;
    std::size_t next_ = 0;
};

// These five stand in for the optional numbers of until, while, move and move-at, drag, and scrub
// when a line leaves them out.
constexpr double defaultUntilSeconds = 30;
constexpr int defaultWhileRounds = 100;
constexpr int defaultMoveFrames = 10;
constexpr int defaultDragFrames = 30;
constexpr double defaultScrubRadius = 6;
// Running a block and freeing it go one call deeper per level, so a runaway nest would overflow
// the stack; scripts nest a few deep.
constexpr std::size_t maxWhileDepth = 100;

Vec2 parsePoint(LineParser& p) {
    const float x = static_cast<float>(toNumber(p.take("X"), "X"));
    const float y = static_cast<float>(toNumber(p.take("Y"), "Y"));
    return {x, y};
}

// move's and drag's optional [N] [ALIGN].
void parseFramesAndAlign(LineParser& p, Command& c, int defaultFrames) {
    c.count = defaultFrames;
    // N is recognised by not looking like a selector, so ALIGN can follow the target directly:
    // "drag name:Brush tag:dirt field:Tool.tip" keeps the default count and aligns by the field. A
    // mistyped selector is therefore reported as a bad frame count. The least is 1 because
    // PlayerInput::move() does not move the pointer at all in 0 frames.
    if (!p.done() && !isSelector(p.peek())) c.count = toInt(p.take("N"), "the frame count", 1);
    if (!p.done()) c.align = parseSelector(p.take("ALIGN"));
}

// Reads the arguments that follow the command's name and fills only the fields its kind uses; the
// others keep their defaults. parseScript adds the line, the text and, for a while, the body.
Command parseCommand(LineParser& p, const std::string& name) {
    using K = Command::Kind;
    Command c;
    if (name == "wait") {
        c.kind = K::Wait;
        c.seconds = toSeconds(p.take("the seconds"), "the seconds");
    } else if (name == "frames") {
        c.kind = K::Frames;
        // 0 is allowed here: PlayerInput::frames() then runs nothing and succeeds.
        c.count = toInt(p.take("the frame count"), "the frame count", 0);
    } else if (name == "until") {
        c.kind = K::Until;
        c.condition = p.condition();
        // The condition has already taken its own words, so anything left can only be the timeout.
        c.seconds = p.done() ? defaultUntilSeconds : toSeconds(p.take("S"), "the timeout");
    } else if (name == "expect") {
        c.kind = K::Expect;
        c.condition = p.condition();
    } else if (name == "while") {
        c.kind = K::While;
        c.condition = p.condition();
        // MAX is at least 1, so a written limit cannot rule out every round.
        c.count = p.done() ? defaultWhileRounds : toInt(p.take("MAX"), "the round limit", 1);
    } else if (name == "tap" || name == "press") {
        c.kind = name == "tap" ? K::Tap : K::Press;
        c.target = parseSelector(p.take("a selector"));
    } else if (name == "press-at") {
        c.kind = K::PressAt;
        c.point = parsePoint(p);
    } else if (name == "move") {
        c.kind = K::Move;
        c.target = parseSelector(p.take("TARGET"));
        parseFramesAndAlign(p, c, defaultMoveFrames);
    } else if (name == "move-at") {
        c.kind = K::MoveAt;
        c.point = parsePoint(p);
        c.count = p.done() ? defaultMoveFrames : toInt(p.take("N"), "the frame count", 1);
    } else if (name == "drag") {
        c.kind = K::Drag;
        c.grab = parseSelector(p.take("GRAB"));
        c.target = parseSelector(p.take("TARGET"));
        parseFramesAndAlign(p, c, defaultDragFrames);
    } else if (name == "scrub") {
        c.kind = K::Scrub;
        c.count = toInt(p.take("the frame count"), "the frame count", 0);
        // The radius is a distance, not a time; toSeconds is used because it refuses negative
        // numbers.
        c.radius = p.done() ? defaultScrubRadius : toSeconds(p.take("R"), "the distance");
    } else if (name == "release") {
        c.kind = K::Release;
    } else if (name == "key") {
        c.kind = K::KeyBack;
        if (p.take("the key (back)") != "back") throw Malformed{"the only key is \"back\""};
    } else if (name == "focus") {
        c.kind = K::Focus;
        const std::string& v = p.take("lost or back");
        if (v != "lost" && v != "back") throw Malformed{"focus takes lost or back"};
        // Other words were refused above, so false can only mean "lost".
        c.flag = v == "back";
    } else if (name == "pref-set") {
        c.kind = K::PrefSet;
        c.word = p.prefKey();
        c.value = toInt(p.take("the value"), "a preference value", INT32_MIN);
    } else if (name == "online") {
        c.kind = K::Online;
        const std::string& v = p.take("true or false");
        if (v != "true" && v != "false") throw Malformed{"online takes true or false"};
        c.flag = v == "true";
    } else if (name == "ads") {
        c.kind = K::Ads;
        const auto fill = parseAdBehaviour(p.take("fill, no-fill or fail-show"));
        if (!fill) throw Malformed{"ads takes fill, no-fill or fail-show"};
        c.ads = *fill;
    } else if (name == "ad") {
        const std::string& what = p.take("close or reward");
        if (what != "close" && what != "reward") throw Malformed{"ad takes close or reward"};
        c.kind = what == "close" ? K::AdClose : K::AdReward;
    } else if (name == "screenshot") {
        c.kind = K::Screenshot;
        c.word = p.take("the file");
    } else if (name == "mark") {
        c.kind = K::Mark;
    } else if (name == "say") {
        c.kind = K::Say;
        // Takes all remaining words, so say needs no quotes and may stand alone.
        c.word = p.rest();
    } else {
        throw Malformed{"unknown command " + quotedWord(name)};
    }
    // One check for all commands: each branch must have taken every word it accepts by now.
    p.finish();
    return c;
}

}  // namespace

// Gives the script with an empty message, or no script and the message; commands read before a
// mistake are dropped with it.
ScriptParse parseScript(std::string_view text, std::string fileName) {
    Script script;
    script.fileName = fileName;
    // Open while blocks, innermost last; commands go into the innermost one.
    std::vector<Command> open;
    // Declared outside the try so that the catch below can name the line being read.
    int lineNumber = 0;
    // Editors on some systems start a UTF-8 file with this mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    try {
        std::size_t start = 0;
        // A last line without a newline is read too, and a newline at the very end does not add an
        // empty line.
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view line = text.substr(start, end - start);
            start = end + 1;
            ++lineNumber;
            // Looked for in the raw line, before splitting, so that the column, counted from 1,
            // matches the file.
            if (const auto nul = line.find('\0'); nul != std::string_view::npos)
                throw Malformed{"a NUL byte at column " + std::to_string(nul + 1) +
                                "; a script is text"};
            LineParser p(splitWords(line));
            // Blank lines and lines with only a comment have no words, but they have been counted
            // already.
            if (p.done()) continue;
            const std::string name = p.take("a command");
            if (name == "end") {
                p.finish();
                if (open.empty()) throw Malformed{"\"end\" without a \"while\""};
                // The block must leave `open` before its new home is chosen, because the back of
                // `open` is then the block around it. With while A, while B, tap, end, end: the
                // tap goes into B, the first end moves B into A, and the second moves A into the
                // script.
                Command block = std::move(open.back());
                open.pop_back();
                (open.empty() ? script.commands : open.back().body).push_back(std::move(block));
                continue;
            }
            Command c = parseCommand(p, name);
            c.line = lineNumber;
            // parseCommand has used up every word, so this covers the whole command without its
            // comment.
            c.text = p.span(0);
            if (c.kind == Command::Kind::While) {
                // Checked before the push: the 100th nested block is accepted and the 101st
                // refused.
                if (open.size() == maxWhileDepth)
                    throw Malformed{"while blocks nest at most " + std::to_string(maxWhileDepth) +
                                    " deep"};
                open.push_back(std::move(c));
            } else {
                (open.empty() ? script.commands : open.back().body).push_back(std::move(c));
            }
        }
        if (!open.empty()) {
            // The text has run out here, so the number goes back to the innermost open while,
            // which is where the reader has to look.
            lineNumber = open.back().line;
            throw Malformed{"this \"while\" has no \"end\""};
        }
    } catch (const Malformed& m) {
        return {std::nullopt, fileName + ":" + std::to_string(lineNumber) + ": " + m.why};
    }
    return {std::move(script), {}};
}

// Reads the whole file before parsing. Failures come back as a message in the same form as a parse
// error, without a line number.
ScriptParse loadScript(const std::filesystem::path& file) {
    const ScriptParse unreadable{std::nullopt, file.string() + ": cannot read the script"};
    std::error_code ec;
    // Turns away directories and missing paths; with `ec` passed, a failed lookup gives false
    // instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) return unreadable;
    // Binary mode hands over the bytes unchanged; splitWords deals with any \r.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // Tests the input stream, not `text`: copying an empty file sets the fail flag on `text`, yet
    // an empty file is a valid script without commands.
    if (!in || in.bad()) return unreadable;
    return parseScript(text.str(), file.string());
}

}  // namespace platform
