/*
 * Plays a parsed script against the engine, one command after another, and stops at the first
 * failure, reported as FILE:LINE: why. A cursor, next_, is shared by the setup and the main run:
 * leading settings are applied first, and run() carries on from where they ended. Commands go
 * through execute, which resolves selectors to objects, turns objects into screen points and hands
 * input and frames to input_. Conditions are read from the live engine and yield both a verdict
 * and a description of what was seen, which failure messages quote. An empty Failure means success
 * throughout.
 */
#include "platform/automation/ScriptDriver.hpp"

#include <charconv>
#include <cmath>
#include <ostream>
#include <sstream>
#include <utility>

#include "platform/Engine.hpp"
#include "platform/automation/SceneSearch.hpp"

namespace platform {

namespace {

// An absolute tolerance, not a relative one: a reading of 2.00005 matches 2, while 2.001 does not.
constexpr double conditionTolerance = 1e-4;

std::string inQuotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// The registry's and the hooks' messages echo the name they were given, or its Component and
// field halves; a long one is shown cut, like every script word in a message.
std::string withWordsCut(std::string message, std::string_view name) {
    // The whole name is handled before its halves. Cutting a long half first would alter the whole
    // name inside the message, and it would no longer be found. A name without a dot has no second
    // half.
    const auto dot = name.find('.');
    for (std::string_view word :
         {name, name.substr(0, dot), dot == std::string_view::npos ? "" : name.substr(dot + 1)}) {
        const std::string shown = shownWord(word);
        if (shown == word) continue;
        // The search resumes after the inserted text, so a replacement is not itself scanned
        // again.
        for (auto at = message.find(word); at != std::string::npos;
             at = message.find(word, at + shown.size()))
            message.replace(at, word.size(), shown);
    }
    return message;
}

// The whole text has to be a number: "12px" parses as 12 but stops before the "p", so it gives
// nothing. A leading space or plus sign, or a value out of range, gives nothing too. from_chars
// ignores the locale, so the decimal separator is a point on any machine.
std::optional<double> numberIn(std::string_view text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::string describeValue(const FieldReading& r) {
    return r.kind == FieldKind::String ? inQuotes(r.text) : r.text;
}

}  // namespace

// The output stream is held by reference and has to outlive the driver. The hooks move into
// input_, and the other methods reach them through input_.hooks().
ScriptDriver::ScriptDriver(Engine& engine, Script script, AutomationHooks hooks, std::ostream& out)
    : engine_(engine), script_(std::move(script)), input_(engine, std::move(hooks)), out_(out) {}

// Applies only the leading settings and leaves a start-up frame owed, which execute runs before
// the first command that needs frames. When run() is called without this, it applies the settings
// itself but does not ask for that extra frame.
ScriptOutcome ScriptDriver::runSetup() {
    startUpPending_ = true;
    return runSettings();
}

// Stops at the first command that is not a setting; settings further down take effect in their
// turn. With pref-set, online, wait, pref-set, the first two run here and next_ is left at 2. The
// done flag is set up front, so runCommands does not enter here a second time.
ScriptOutcome ScriptDriver::runSettings() {
    setupDone_ = true;
    for (; next_ < script_.commands.size() && script_.commands[next_].isSetting(); ++next_)
        if (auto failure = execute(script_.commands[next_]))
            return {ScriptOutcome::failed, *failure};
    return {};
}

ScriptOutcome ScriptDriver::run() {
    ScriptOutcome outcome = runCommands();
    // Screenshots are written while the script goes on; one that could not be was taken before
    // any failure seen since, so it is the run's first failure.
    if (auto failure = finishScreenshots()) return {ScriptOutcome::failed, *failure};
    return outcome;
}

ScriptOutcome ScriptDriver::runCommands() {
    if (!setupDone_)
        if (auto outcome = runSettings(); outcome.status != ScriptOutcome::passed) return outcome;
    // A failure returns before the increment, so next_ stays on the command that failed.
    for (; next_ < script_.commands.size(); ++next_)
        if (auto failure = execute(script_.commands[next_]))
            return {ScriptOutcome::failed, *failure};
    return {};
}

// Asks the hook to complete pending screenshots and, if one could not be written, pins the error
// on the command that took it. With no screenshots or no hook there is nothing to report.
ScriptDriver::Failure ScriptDriver::finishScreenshots() {
    // Taking the list leaves screenshots_ empty, so a later call does not report the same commands
    // again.
    const std::vector<const Command*> taken = std::exchange(screenshots_, {});
    const AutomationHooks& hooks = input_.hooks();
    std::filesystem::path file;
    std::string error;
    if (taken.empty() || !hooks.finishScreenshots || hooks.finishScreenshots(file, error))
        return std::nullopt;
    // The hook reports a file, not a command, so the file is matched back to a script line. If
    // several commands wrote to the same file, the earliest one is named.
    for (const Command* c : taken)
        if (std::filesystem::path(c->word) == file)
            return fail(*c, c->text + ": " + withWordsCut(error, c->word));
    // The failed file matches no command, so the last screenshot supplies the line number. The
    // list cannot be empty here, as that case has returned above.
    return fail(*taken.back(), taken.back()->text + ": " + withWordsCut(error, file.string()));
}

ScriptDriver::Failure ScriptDriver::fail(const Command& c, const std::string& what) const {
    return script_.fileName + ":" + std::to_string(c.line) + ": " + what;
}

// A command cut short by the game quitting has done what it could; one that cannot even start
// would silently skip what the script meant to check.
ScriptDriver::Failure ScriptDriver::stoppedByQuit(const Command& c) const {
    // If a wait is cut off after 30 frames, it passes; if the next wait runs no frame at all, it
    // fails.
    if (input_.framesRun() > commandStart_) return std::nullopt;
    return fail(c, c.text + ": the game has quit, no more frames run");
}

// Fails in two separate ways: the selector finds no object, or the object has no place on screen.
// The output is written only on success.
ScriptDriver::Failure ScriptDriver::pointOf(const Command& c, const Selector& s, Vec2& out) const {
    std::string why;
    GameObject* o = find(s, why);
    if (!o) return fail(c, c.text + ": " + why);
    const auto point = input_.screenPoint(*o);
    if (!point)
        return fail(c, c.text + ": no screen point for " + s.text +
                           " (no UI, collider or sprite, and no world-to-screen mapping)");
    out = *point;
    return std::nullopt;
}

ScriptDriver::Failure ScriptDriver::execute(const Command& c) {
    using K = Command::Kind;
    // Recorded before the start-up frame, so that frame counts as one this command ran.
    commandStart_ = input_.framesRun();
    const AutomationHooks& hooks = input_.hooks();
    // Commands that run no frames leave the start-up frame owed, so they act on the game before
    // that frame. The flag is cleared before stepping, so the frame is run just once.
    if (startUpPending_ && c.runsFrames()) {
        startUpPending_ = false;
        if (!input_.step()) return stoppedByQuit(c);
    }
    // A command whose frames ran out because the game quit has done what it could.
    const auto ran = [&](bool finished) -> Failure {
        return finished ? std::nullopt : stoppedByQuit(c);
    };
    switch (c.kind) {
        case K::Wait:
            return ran(input_.wait(c.seconds));
        case K::Frames:
            return ran(input_.frames(c.count));
        case K::Until:
            return runUntil(c);
        case K::Expect: {
            // Evaluated once, on the current state and without running a frame; until is the
            // command that waits.
            const Check check = evaluate(*c.condition);
            if (check.holds) return std::nullopt;
            return fail(c, "expect " + c.condition->text + " failed; seen: " + check.seen);
        }
        case K::While:
            return runWhile(c);
        case K::Tap: {
            Vec2 p;
            if (auto f = pointOf(c, *c.target, p)) return f;
            return ran(input_.tap(p));
        }
        case K::Press:
        case K::PressAt: {
            Vec2 p = c.point;
            if (c.kind == K::Press)
                if (auto f = pointOf(c, *c.target, p)) return f;
            return ran(input_.press(p));
        }
        case K::Move: {
            // The move is a displacement from align to target, with the pointer as the default
            // align. With an align object at (100, 50), a target at (300, 50) and the pointer at
            // (110, 60), the displacement is (200, 0): the object's offset from the pointer is
            // kept.
            Vec2 target, align = input_.pointer();
            if (auto f = pointOf(c, *c.target, target)) return f;
            if (c.align)
                if (auto f = pointOf(c, *c.align, align)) return f;
            return ran(input_.move(target - align, c.count));
        }
        case K::MoveAt:
            return ran(input_.move(c.point - input_.pointer(), c.count));
        case K::Drag: {
            // Every point is taken before the press, when the command starts.
            Vec2 grab, target;
            if (auto f = pointOf(c, *c.grab, grab)) return f;
            if (auto f = pointOf(c, *c.target, target)) return f;
            // Without an align selector the grabbed point itself is brought to the target. The
            // pointer is not released here; that takes a release command.
            Vec2 align = grab;
            if (c.align)
                if (auto f = pointOf(c, *c.align, align)) return f;
            if (!input_.press(grab)) return stoppedByQuit(c);
            return ran(input_.move(target - align, c.count));
        }
        case K::Scrub:
            return ran(input_.scrub(c.count, static_cast<float>(c.radius)));
        case K::Release:
            return ran(input_.release());
        case K::KeyBack:
            return ran(input_.backKey());
        case K::Focus:
            if (!input_.setFocus(c.flag))
                return fail(c, c.text + ": focus changes are not wired in");
            return std::nullopt;
        case K::PrefSet:
            engine_.prefs().setInt(c.word, c.value);
            return std::nullopt;
        case K::Online:
            engine_.device().setReachabilityOverride(reachabilityForOnline(c.flag));
            return std::nullopt;
        case K::Ads:
            if (!hooks.setAds) return fail(c, c.text + ": no ad network is wired in");
            hooks.setAds(c.ads);
            return std::nullopt;
        case K::AdClose:
            // Without the hook this does nothing and still passes, unlike ads and screenshot,
            // which fail when not wired in.
            if (hooks.closeAd) hooks.closeAd();
            return std::nullopt;
        case K::AdReward:
            if (hooks.rewardAd) hooks.rewardAd();
            return std::nullopt;
        case K::Screenshot: {
            if (!hooks.screenshot) return fail(c, c.text + ": screenshots are not wired in");
            std::string error;
            if (!hooks.screenshot(c.word, error))
                return fail(c, c.text + ": " + withWordsCut(error, c.word));
            // The pointer refers into script_, possibly into a while body, so the command lists
            // must not change until finishScreenshots has run. A screenshot in a loop is added
            // once per round.
            screenshots_.push_back(&c);
            return std::nullopt;
        }
        case K::Mark:
            // Later trace conditions look only at records from this point on.
            traceMark_ = engine_.trace().mark();
            return std::nullopt;
        case K::Say:
            // Flushed at once, so the line is out before the next command starts.
            out_ << c.word << '\n' << std::flush;
            return std::nullopt;
    }
    return std::nullopt;
}

// Runs a frame before each check, so at least one frame passes even if the condition already holds
// or the timeout is 0. The check comes before the time limit, so a condition that comes true on
// the last frame still passes.
ScriptDriver::Failure ScriptDriver::runUntil(const Command& c) {
    const double start = engine_.clock().realtime();
    Check check;
    for (;;) {
        // Quitting is a failure here however many frames ran, because the awaited condition was
        // never seen to hold.
        if (!input_.step())
            return fail(c, "until " + c.condition->text + ": the game quit before it held; seen: " +
                               evaluate(*c.condition).seen);
        check = evaluate(*c.condition);
        if (check.holds) return std::nullopt;
        if (input_.passed(start, c.seconds)) break;
    }
    // The stream prints a limit of 5 as "5", where std::to_string would give "5.000000".
    std::ostringstream limit;
    limit << c.seconds;
    return fail(c, "until " + c.condition->text + " did not hold within " + limit.str() +
                       " s; seen: " + check.seen);
}

ScriptDriver::Failure ScriptDriver::runWhile(const Command& c) {
    for (int round = 0;; ++round) {
        const Check check = evaluate(*c.condition);
        if (!check.holds) return std::nullopt;
        // The limit is tested only after the condition has held again. With a count of 3 the body
        // runs at most three times, and a fourth check that still holds is the failure.
        if (round == c.count)
            return fail(c, "while " + c.condition->text + " still held after " +
                               std::to_string(c.count) + " rounds; seen: " + check.seen);
        const std::int64_t framesBefore = input_.framesRun();
        for (const Command& inner : c.body)
            if (auto failure = execute(inner)) return failure;
        // The count belongs to the driver, not to this call, so nested and successive loops add to
        // the same run of frameless rounds. A round in which any frame ran, even inside an inner
        // loop, sets it back to zero.
        if (input_.framesRun() != framesBefore)
            framelessRounds_ = 0;
        else if (++framelessRounds_ > maxFramelessRounds)
            return fail(c, "while " + c.condition->text + ": " +
                               std::to_string(maxFramelessRounds) +
                               " rounds in a row ran no frames, so the game could not change; "
                               "its body needs a command that runs frames");
    }
}

// Negation flips the verdict but keeps the description. Since a missing object or an unwired hook
// counts as not holding, the negated condition holds in those cases.
ScriptDriver::Check ScriptDriver::evaluate(const Condition& c) const {
    Check check = evaluatePositive(c);
    if (c.negated) check.holds = !check.holds;
    return check;
}

ScriptDriver::Check ScriptDriver::evaluatePositive(const Condition& c) const {
    using K = Condition::Kind;
    switch (c.kind) {
        case K::Scene: {
            const std::string& active = engine_.scenes().activeSceneName();
            return {active == c.name, "the active scene is " + inQuotes(active)};
        }
        case K::Active:
        case K::Interactable:
        case K::Text: {
            std::string why;
            GameObject* o = find(c.selector, why);
            if (!o) return {false, why};
            const std::string name = inQuotes(o->name());
            if (c.kind == K::Active)
                return {o->activeInHierarchy(),
                        name + (o->activeInHierarchy() ? " is active" : " is inactive")};
            if (c.kind == K::Interactable) {
                // Tested before the hook, so an inactive object is reported as such whatever its
                // button or slider would say.
                if (!o->activeInHierarchy()) return {false, name + " is inactive"};
                if (!input_.hooks().interactable)
                    return {false, "buttons and sliders are not wired in"};
                const auto state = input_.hooks().interactable(*o);
                // No state means the object has no such widget; a state of false means it has one
                // that is currently disabled.
                if (!state) return {false, name + " has no button or slider"};
                return {*state, name + (*state ? " is interactable" : " is not interactable")};
            }
            if (!input_.hooks().text) return {false, "text widgets are not wired in"};
            const auto shown = input_.hooks().text(*o);
            if (!shown) return {false, name + " has no text widget"};
            return {*shown == c.value, name + " shows " + inQuotes(*shown)};
        }
        case K::Pref: {
            PreferenceStore& prefs = engine_.prefs();
            // An unset key satisfies only `none`, so it is not the same as a stored 0. Once the
            // key is set, an empty prefValue equals no integer, so `none` fails below.
            if (!prefs.hasKey(c.name)) return {!c.prefValue, quotedWord(c.name) + " is not set"};
            const int value = prefs.getInt(c.name);
            return {c.prefValue == value, quotedWord(c.name) + " is " + std::to_string(value)};
        }
        case K::Field: {
            std::string error;
            const auto found = engine_.registry().lookupField(engine_.world(), c.name, error);
            if (!found.field) return {false, withWordsCut(error, c.name)};
            const FieldReading r = found.field->read(found.owner);
            const std::string seen = c.name + " is " + describeValue(r);
            switch (r.kind) {
                case FieldKind::Int:
                case FieldKind::Float:
                case FieldKind::List: {
                    // These kinds compare as numbers, so a wanted "3.0" matches a reading of 3. A
                    // wanted value that is not a number never matches. The remaining kinds need
                    // exactly equal text.
                    const auto wanted = numberIn(c.value);
                    return {
                        wanted && r.number && std::fabs(*r.number - *wanted) <= conditionTolerance,
                        seen};
                }
                default:
                    return {r.text == c.value, seen};
            }
        }
        case K::Timescale: {
            const float scale = engine_.clock().timeScale();
            std::ostringstream text;
            text << "the time scale is " << scale;
            // The tolerance also absorbs float rounding: a scale of 0.1f is not exactly the double
            // 0.1.
            return {std::fabs(scale - c.number) <= conditionTolerance, text.str()};
        }
        case K::Trace: {
            const TraceRecorder& trace = engine_.trace();
            if (trace.has(traceMark_, c.name, c.expected)) return {true, "such a record"};
            const auto& records = trace.records();
            // Nothing matched, so the newest record of the same kind is shown, to reveal which
            // values differed. With 10 records and a mark of 7, indexes 9, 8 and 7 are tried.
            // Counting one above the index keeps the unsigned counter from wrapping at zero. The
            // dump is a single line, and invalid UTF-8 is replaced instead of throwing.
            for (std::size_t i = records.size(); i > traceMark_; --i)
                if (records[i - 1]["kind"] == c.name)
                    return {false, "the last " + c.name + " record is " +
                                       records[i - 1].dump(-1, ' ', false,
                                                           Json::error_handler_t::replace)};
            return {false, "no " + shownWord(c.name) + " record since " +
                               (traceMark_ ? "the mark" : "the start")};
        }
    }
    return {};
}

// The index counts objects, not components. With #1, an object that has two matching components
// uses up one count, and the next matching object is the result. No index means the first match.
GameObject* ScriptDriver::findBound(const Selector& s) const {
    std::size_t wanted = s.index.value_or(0);
    GameObject* found = nullptr;
    auto match = [&](GameObject& o) {
        for (const auto& c : o.components())
            if (bindsOperation(*c, s.value)) {
                if (wanted == 0) {
                    found = &o;
                    return true;
                }
                --wanted;
                // Leaves the object after its first match, so its other components are not
                // counted.
                return false;
            }
        return false;
    };
    // Stopping at the first success matters: wanted stays at 0, so a match under a later root
    // would overwrite the result.
    for (GameObject* root : engine_.world().roots())
        if (visitActive(*root, match)) break;
    return found;
}

// Resolves the base object by kind, then walks the child steps. On failure it returns null and
// fills why; on success why is left alone.
GameObject* ScriptDriver::find(const Selector& s, std::string& why) const {
    World& world = engine_.world();
    GameObject* o = nullptr;
    switch (s.kind) {
        case Selector::Kind::Name:
            o = world.find(s.value);
            break;
        case Selector::Kind::Path:
            o = world.findPath(s.value);
            break;
        case Selector::Kind::Tag: {
            const auto tagged = world.findWithTag(s.value);
            const std::size_t n = s.index.value_or(0);
            // An index past the last tagged object gives null, which ends in the common "no object
            // found" message.
            o = n < tagged.size() ? tagged[n] : nullptr;
            break;
        }
        case Selector::Kind::Field: {
            std::string error;
            const auto found = engine_.registry().lookupField(world, s.value, error);
            if (!found.field) {
                why = s.text + ": " + withWordsCut(error, s.value);
                return nullptr;
            }
            // The optional index is passed on as it is, so a missing index is not turned into 0 as
            // it is for tags.
            o = found.field->referenced(found.owner, s.index);
            break;
        }
        case Selector::Kind::Bound:
            o = findBound(s);
            break;
    }
    if (!o) {
        why = "no object found for " + s.text;
        return nullptr;
    }
    // Each step starts from the object the previous one reached: name:Menu/2/0 asks Menu for child
    // 2, then that child for child 0.
    for (std::size_t step : s.children) {
        GameObject* child = o->child(step);
        if (!child) {
            why = s.text + ": " + inQuotes(o->name()) + " has no child " + std::to_string(step) +
                  " (it has " + std::to_string(o->childCount()) + ")";
            return nullptr;
        }
        o = child;
    }
    return o;
}

}  // namespace platform
