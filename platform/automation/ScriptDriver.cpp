#include "platform/automation/ScriptDriver.hpp"

#include <charconv>
#include <cmath>
#include <ostream>
#include <sstream>

#include "platform/Engine.hpp"

namespace platform {

namespace {

constexpr double kTolerance = 1e-4;
// Frame steps add up in floating point; 60 steps of 1/60 s must count as a whole second.
constexpr double kTimeSlack = 1e-6;

std::string inQuotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

std::optional<double> numberIn(std::string_view text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// Whether one of the component's bindings (alone or in a list) calls `operation`.
bool bindsOperation(const Component& c, std::string_view operation) {
    for (const FieldInfo& f : c.type().fields()) {
        if (f.kind == FieldKind::Binding) {
            if (f.read(&c).operation == operation) return true;
        } else if (f.kind == FieldKind::List && f.elementKind == FieldKind::Binding) {
            for (std::size_t i = 0;; ++i) {
                const auto entry = f.readEntry(&c, i);
                if (!entry) break;
                if (entry->operation == operation) return true;
            }
        }
    }
    return false;
}

template <class F>
bool visitActive(GameObject& o, F& f) {
    if (!o.activeInHierarchy()) return false;
    if (f(o)) return true;
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (visitActive(*o.child(i), f)) return true;
    return false;
}

std::string describeValue(const FieldReading& r) {
    return r.kind == FieldKind::String ? inQuotes(r.text) : r.text;
}

}  // namespace

ScriptDriver::ScriptDriver(Engine& engine, Script script, AutomationHooks hooks, std::ostream& out)
    : engine_(engine),
      script_(std::move(script)),
      hooks_(std::move(hooks)),
      out_(out),
      pointer_(engine.input().pointerPosition()) {}

ScriptOutcome ScriptDriver::runSetup() {
    setupDone_ = true;
    for (; next_ < script_.commands.size() && script_.commands[next_].isSetting(); ++next_)
        if (auto failure = execute(script_.commands[next_]))
            return {ScriptOutcome::failed, *failure};
    return {};
}

ScriptOutcome ScriptDriver::run() {
    if (!setupDone_)
        if (auto outcome = runSetup(); outcome.status != ScriptOutcome::passed) return outcome;
    for (; next_ < script_.commands.size(); ++next_)
        if (auto failure = execute(script_.commands[next_]))
            return {ScriptOutcome::failed, *failure};
    return {};
}

ScriptDriver::Failure ScriptDriver::fail(const Command& c, const std::string& what) const {
    return script_.fileName + ":" + std::to_string(c.line) + ": " + what;
}

bool ScriptDriver::step() {
    if (engine_.quitRequested()) return false;
    hooks_.runFrame();
    ++commandFrames_;
    return true;
}

// A command cut short by the game quitting has done what it could; one that cannot even start
// would silently skip what the script meant to check.
ScriptDriver::Failure ScriptDriver::stoppedByQuit(const Command& c) const {
    if (commandFrames_ > 0) return std::nullopt;
    return fail(c, c.text + ": the game has quit, no more frames run");
}

ScriptDriver::Failure ScriptDriver::pointOf(const Command& c, const Selector& s, Vec2& out) const {
    std::string why;
    GameObject* o = find(s, why);
    if (!o) return fail(c, c.text + ": " + why);
    if (hooks_.screenPoint)
        if (auto p = hooks_.screenPoint(*o)) {
            out = *p;
            return std::nullopt;
        }
    if (!hooks_.worldToScreen)
        return fail(c, c.text + ": no screen point for " + s.text +
                           " (no UI, collider or sprite, and no world-to-screen mapping)");
    out = hooks_.worldToScreen(o->transform().position());
    return std::nullopt;
}

ScriptDriver::Failure ScriptDriver::runMove(const Command& c, Vec2 vector, int frames) {
    const Vec2 from = pointer_;
    for (int i = 1; i <= frames; ++i) {
        pointer_ = from + vector * (static_cast<float>(i) / static_cast<float>(frames));
        engine_.input().pointerMove(pointer_);
        if (!step()) return stoppedByQuit(c);
    }
    return std::nullopt;
}

ScriptDriver::Failure ScriptDriver::execute(const Command& c) {
    using K = Command::Kind;
    commandFrames_ = 0;
    Input& input = engine_.input();
    switch (c.kind) {
        case K::Wait: {
            const double start = engine_.clock().realtime();
            while (engine_.clock().realtime() - start < c.seconds - kTimeSlack)
                if (!step()) return stoppedByQuit(c);
            return std::nullopt;
        }
        case K::Frames:
            for (int i = 0; i < c.count; ++i)
                if (!step()) return stoppedByQuit(c);
            return std::nullopt;
        case K::Until:
            return runUntil(c);
        case K::Expect: {
            const Check check = evaluate(*c.condition);
            if (check.holds) return std::nullopt;
            return fail(c, "expect " + c.condition->text + " failed; seen: " + check.seen);
        }
        case K::While:
            return runWhile(c);
        case K::Tap: {
            Vec2 p;
            if (auto f = pointOf(c, *c.target, p)) return f;
            pointer_ = p;
            input.pointerDown(p);
            if (!step()) return stoppedByQuit(c);
            input.pointerUp(p);
            if (!step()) return stoppedByQuit(c);
            return std::nullopt;
        }
        case K::Press:
        case K::PressAt: {
            Vec2 p = c.point;
            if (c.kind == K::Press)
                if (auto f = pointOf(c, *c.target, p)) return f;
            pointer_ = p;
            input.pointerDown(p);
            if (!step()) return stoppedByQuit(c);
            return std::nullopt;
        }
        case K::Move: {
            Vec2 target, align = pointer_;
            if (auto f = pointOf(c, *c.target, target)) return f;
            if (c.align)
                if (auto f = pointOf(c, *c.align, align)) return f;
            return runMove(c, target - align, c.count);
        }
        case K::MoveAt:
            return runMove(c, c.point - pointer_, c.count);
        case K::Drag: {
            // Every point is taken before the press, when the command starts.
            Vec2 grab, target;
            if (auto f = pointOf(c, *c.grab, grab)) return f;
            if (auto f = pointOf(c, *c.target, target)) return f;
            Vec2 align = grab;
            if (c.align)
                if (auto f = pointOf(c, *c.align, align)) return f;
            pointer_ = grab;
            input.pointerDown(grab);
            if (!step()) return stoppedByQuit(c);
            return runMove(c, target - align, c.count);
        }
        case K::Scrub: {
            // Right, left, right, left with the height changing every second frame: never the
            // same place twice in a row, always within R of the centre on each axis.
            const Vec2 centre = pointer_;
            const float r = static_cast<float>(c.radius);
            for (int i = 0; i < c.count; ++i) {
                const float dx = i % 2 == 0 ? r : -r;
                const float dy = (i / 2) % 2 == 0 ? r / 2 : -r / 2;
                pointer_ = centre + Vec2{dx, dy};
                input.pointerMove(pointer_);
                if (!step()) return stoppedByQuit(c);
            }
            return std::nullopt;
        }
        case K::Release:
            input.pointerUp(pointer_);
            if (!step()) return stoppedByQuit(c);
            return std::nullopt;
        case K::KeyBack:
            input.backKey(true);
            if (!step()) return stoppedByQuit(c);
            input.backKey(false);
            return std::nullopt;
        case K::PrefSet:
            engine_.prefs().setInt(c.word, c.value);
            return std::nullopt;
        case K::Online:
            engine_.device().setReachabilityOverride(reachabilityForOnline(c.flag));
            return std::nullopt;
        case K::Ads:
            if (!hooks_.setAds) return fail(c, c.text + ": no ad network is wired in");
            hooks_.setAds(c.ads);
            return std::nullopt;
        case K::AdClose:
            if (hooks_.closeAd) hooks_.closeAd();
            return std::nullopt;
        case K::AdReward:
            if (hooks_.rewardAd) hooks_.rewardAd();
            return std::nullopt;
        case K::Screenshot: {
            if (!hooks_.screenshot) return fail(c, c.text + ": screenshots are not wired in");
            std::string error;
            if (!hooks_.screenshot(c.word, error)) return fail(c, c.text + ": " + error);
            return std::nullopt;
        }
        case K::Mark:
            traceMark_ = engine_.trace().mark();
            return std::nullopt;
        case K::Say:
            out_ << c.word << '\n' << std::flush;
            return std::nullopt;
    }
    return std::nullopt;
}

ScriptDriver::Failure ScriptDriver::runUntil(const Command& c) {
    const double start = engine_.clock().realtime();
    Check check;
    for (;;) {
        if (!step())
            return fail(c, "until " + c.condition->text + ": the game quit before it held; seen: " +
                               evaluate(*c.condition).seen);
        check = evaluate(*c.condition);
        if (check.holds) return std::nullopt;
        if (engine_.clock().realtime() - start >= c.seconds - kTimeSlack) break;
    }
    std::ostringstream limit;
    limit << c.seconds;
    return fail(c, "until " + c.condition->text + " did not hold within " + limit.str() +
                       " s; seen: " + check.seen);
}

ScriptDriver::Failure ScriptDriver::runWhile(const Command& c) {
    for (int round = 0;; ++round) {
        const Check check = evaluate(*c.condition);
        if (!check.holds) return std::nullopt;
        if (round == c.count)
            return fail(c, "while " + c.condition->text + " still held after " +
                               std::to_string(c.count) + " rounds; seen: " + check.seen);
        for (const Command& inner : c.body)
            if (auto failure = execute(inner)) return failure;
    }
}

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
                if (!o->activeInHierarchy()) return {false, name + " is inactive"};
                if (!hooks_.interactable) return {false, "buttons and sliders are not wired in"};
                const auto state = hooks_.interactable(*o);
                if (!state) return {false, name + " has no button or slider"};
                return {*state, name + (*state ? " is interactable" : " is not interactable")};
            }
            if (!hooks_.text) return {false, "text widgets are not wired in"};
            const auto shown = hooks_.text(*o);
            if (!shown) return {false, name + " has no text widget"};
            return {*shown == c.value, name + " shows " + inQuotes(*shown)};
        }
        case K::Pref: {
            PreferenceStore& prefs = engine_.prefs();
            if (!prefs.hasKey(c.name)) return {!c.prefValue, inQuotes(c.name) + " is not set"};
            const int value = prefs.getInt(c.name);
            return {c.prefValue == value, inQuotes(c.name) + " is " + std::to_string(value)};
        }
        case K::Field: {
            std::string error;
            const auto found = engine_.registry().lookupField(engine_.world(), c.name, error);
            if (!found.field) return {false, error};
            const FieldReading r = found.field->read(found.owner);
            const std::string seen = c.name + " is " + describeValue(r);
            switch (r.kind) {
                case FieldKind::Int:
                case FieldKind::Float:
                case FieldKind::List: {
                    const auto wanted = numberIn(c.value);
                    return {wanted && r.number && std::fabs(*r.number - *wanted) <= kTolerance,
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
            return {std::fabs(scale - c.number) <= kTolerance, text.str()};
        }
        case K::Trace: {
            const TraceRecorder& trace = engine_.trace();
            if (trace.has(traceMark_, c.name, c.expected)) return {true, "such a record"};
            const auto& records = trace.records();
            for (std::size_t i = records.size(); i > traceMark_; --i)
                if (records[i - 1]["kind"] == c.name)
                    return {false, "the last " + c.name + " record is " +
                                       records[i - 1].dump(-1, ' ', false,
                                                           Json::error_handler_t::replace)};
            return {false, std::string("no ") + c.name + " record since " +
                               (traceMark_ ? "the mark" : "the start")};
        }
    }
    return {};
}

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
                return false;
            }
        return false;
    };
    for (GameObject* root : engine_.world().roots())
        if (visitActive(*root, match)) break;
    return found;
}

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
            o = n < tagged.size() ? tagged[n] : nullptr;
            break;
        }
        case Selector::Kind::Field: {
            std::string error;
            const auto found = engine_.registry().lookupField(world, s.value, error);
            if (!found.field) {
                why = s.text + ": " + error;
                return nullptr;
            }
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
