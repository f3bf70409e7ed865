#include "platform/render/SvgHeader.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr std::string_view spaces = " \t\n\v\f\r";
// SDL_image's parser keeps at most this many attributes of a tag and drops the rest.
constexpr std::size_t maxAttributes = 127;
constexpr std::size_t maxNumberLength = 32;

bool isSpace(char c) {
    return spaces.find(c) != std::string_view::npos;
}

struct Tag {
    std::string_view name;
    bool end = false;          // </name>
    bool selfClosing = false;  // <name ... />
    std::vector<std::pair<std::string_view, std::string_view>> attributes;
};

// The text between '<' and '>' split as SDL_image's parser splits it; false for comments, the
// XML prolog and declarations, which it skips.
bool parseTag(std::string_view s, Tag& tag) {
    std::size_t i = 0;
    while (i < s.size() && isSpace(s[i])) ++i;
    if (i < s.size() && s[i] == '/') {
        tag.end = true;
        ++i;
    }
    if (i >= s.size() || s[i] == '?' || s[i] == '!') return false;
    const std::size_t nameStart = i;
    while (i < s.size() && !isSpace(s[i])) ++i;
    tag.name = s.substr(nameStart, i - nameStart);
    if (i < s.size()) ++i;
    while (!tag.end && i < s.size() && tag.attributes.size() < maxAttributes) {
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i >= s.size()) break;
        if (s[i] == '/') {
            tag.selfClosing = true;
            break;
        }
        const std::size_t attributeStart = i;
        while (i < s.size() && !isSpace(s[i]) && s[i] != '=') ++i;
        const std::string_view name = s.substr(attributeStart, i - attributeStart);
        if (i < s.size()) ++i;
        while (i < s.size() && s[i] != '"' && s[i] != '\'') ++i;
        if (i >= s.size()) break;
        const char quote = s[i++];
        const std::size_t valueStart = i;
        while (i < s.size() && s[i] != quote) ++i;
        tag.attributes.emplace_back(name, s.substr(valueStart, i - valueStart));
        if (i < s.size()) ++i;
    }
    return true;
}

// A number as SVG writes it ("12", "-3.5", ".5", "1e3") at the start of `s`, which is advanced
// past it. Anything looser is refused, so no reader can take it for another number.
std::optional<float> takeNumber(std::string_view& s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t digitsStart = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    std::size_t digits = i - digitsStart;
    if (i < s.size() && s[i] == '.') {
        const std::size_t fractionStart = ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        digits += i - fractionStart;
    }
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E') && i + 1 < s.size() && s[i + 1] != 'm' &&
        s[i + 1] != 'x') {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        const std::size_t exponentStart = j;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        if (j == exponentStart) return std::nullopt;
        i = j;
    }
    if (i > maxNumberLength) return std::nullopt;
    const std::size_t from = s[0] == '+' ? 1 : 0;
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data() + from, s.data() + i, value);
    if (ec != std::errc{} || end != s.data() + i || !std::isfinite(float(value)))
        return std::nullopt;
    s.remove_prefix(i);
    return float(value);
}

std::string quoted(std::string_view text) {
    constexpr std::size_t shown = 40;
    return "\"" + std::string(text.substr(0, shown)) + (text.size() > shown ? "...\"" : "\"");
}

// A root width or height in pixels; 0 for a percentage, which the rasteriser reads as "take
// the viewBox". False with `why` for anything else it might read differently.
bool rootLength(std::string_view name, std::string_view text, float& out, std::string& why) {
    static constexpr std::pair<std::string_view, float> units[] = {
        {"", 1.0f},         {"px", 1.0f},       {"pt", 96.0f / 72.0f}, {"pc", 96.0f / 6.0f},
        {"mm", 96 / 25.4f}, {"cm", 96 / 2.54f}, {"in", 96.0f},         {"%", 0.0f}};
    std::string_view rest = text;
    const std::optional<float> value = takeNumber(rest);
    for (const auto& [unit, factor] : units) {
        if (!value || rest != unit) continue;
        if (*value < 0) {
            why = std::string(name) + " " + quoted(text) + " is negative";
            return false;
        }
        if (*value == 0) {
            why = std::string(name) + " " + quoted(text) + " is zero";
            return false;
        }
        out = *value * factor;
        return true;
    }
    why = std::string(name) + " " + quoted(text) +
          " is not a length (a number, optionally in px, pt, pc, mm, cm, in or %)";
    return false;
}

struct ViewBox {
    float x = 0, y = 0, width = 0, height = 0;
};

// Four numbers apart by spaces or commas, the way the rasteriser splits them.
bool viewBox(std::string_view text, ViewBox& out, std::string& why) {
    std::string_view rest = text;
    float* fields[] = {&out.x, &out.y, &out.width, &out.height};
    for (std::size_t i = 0; i < 4; ++i) {
        if (i > 0) {
            const std::size_t gap = rest.find_first_not_of(" \t\n\v\f\r,");
            if (gap == 0 || gap == std::string_view::npos) break;
            rest.remove_prefix(gap);
        }
        const std::optional<float> v = takeNumber(rest);
        if (!v) break;
        *fields[i] = *v;
        if (i == 3 && rest.find_first_not_of(spaces) == std::string_view::npos) {
            if (out.width > 0 && out.height > 0) return true;
            why = "viewBox " + quoted(text) + " has a negative or zero size";
            return false;
        }
    }
    why = "viewBox " + quoted(text) + " is not four numbers";
    return false;
}

std::optional<std::uint32_t> hexColour(std::string_view text) {
    std::uint32_t v = 0;
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data() + 1, text.data() + 7, v, 16);
    if (ec != std::errc{} || end != text.data() + 7) return std::nullopt;
    return v;
}

// The rasteriser holds coordinates in floats and multiplies them through the viewBox, the
// transforms and gradients; far larger numbers overflow there, and a gradient of infinities
// makes it read far outside its colour table. The game's art stays within a few thousand.
constexpr double maxNumber = 1e6;

// The rasteriser takes a number's exponent as a power of ten it multiplies by: past a double's
// range that makes even a zero ("0e400") not a number.
constexpr int maxExponent = 38;

// The first number in an attribute's value beyond maxNumber or maxExponent, as the rasteriser
// would read it (digits, a fraction, an exponent; a sign changes nothing); colours and
// references are skipped.
std::optional<std::string_view> numberTooLarge(std::string_view value) {
    const auto digitAt = [&](std::size_t i) {
        return i < value.size() && std::isdigit(static_cast<unsigned char>(value[i]));
    };
    std::size_t i = 0;
    while (i < value.size()) {
        if (value[i] == '#') {
            ++i;
            while (i < value.size() && std::isxdigit(static_cast<unsigned char>(value[i]))) ++i;
            continue;
        }
        if (value.substr(i, 4) == "url(") {
            const std::size_t close = value.find(')', i);
            i = close == std::string_view::npos ? value.size() : close + 1;
            continue;
        }
        if (!digitAt(i) && !(value[i] == '.' && digitAt(i + 1))) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (digitAt(i)) ++i;
        if (i < value.size() && value[i] == '.')
            for (++i; digitAt(i);) ++i;
        bool hugeExponent = false;
        if (i < value.size() && (value[i] == 'e' || value[i] == 'E')) {
            std::size_t j = i + 1;
            const bool negative = j < value.size() && value[j] == '-';
            if (j < value.size() && (value[j] == '+' || negative)) ++j;
            if (digitAt(j)) {
                while (j < value.size() && value[j] == '0') ++j;
                const std::size_t significant = j;
                while (digitAt(j)) ++j;
                const std::string_view exponent = value.substr(significant, j - significant);
                hugeExponent =
                    !negative &&
                    (exponent.size() > 2 ||
                     (!exponent.empty() && std::stoi(std::string(exponent)) > maxExponent));
                i = j;
            }
        }
        const std::string number(value.substr(start, i - start));
        if (hugeExponent || !(std::strtod(number.c_str(), nullptr) <= maxNumber))
            return value.substr(start, i - start);
    }
    return std::nullopt;
}

// What `tag` holds that the rasteriser cannot take, in words; empty when nothing.
std::string outOfRange(const Tag& tag) {
    for (const auto& [name, value] : tag.attributes) {
        if (name == "id" || name == "class" || name == "href" || name == "xlink:href" ||
            name.substr(0, 5) == "xmlns")
            continue;
        if (const std::optional<std::string_view> number = numberTooLarge(value))
            return "<" + std::string(tag.name.substr(0, 40)) + "> " +
                   std::string(name.substr(0, 40)) + " holds the number " + quoted(*number) +
                   ", which the rasteriser cannot hold (at most " +
                   std::to_string(std::lround(maxNumber)) + ", an exponent of at most " +
                   std::to_string(maxExponent) + ")";
    }
    return {};
}

bool isShape(std::string_view name) {
    for (std::string_view shape :
         {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"})
        if (name == shape) return true;
    return false;
}

// One rectangle filling the whole picture in one colour, nothing else: the fader and dimmers.
std::optional<std::uint32_t> flatFill(const Tag& root, const std::vector<Tag>& inside, float width,
                                      float height, const std::optional<ViewBox>& box) {
    for (const auto& [name, value] : root.attributes)
        if (name != "xmlns" && name != "version" && name != "width" && name != "height" &&
            name != "viewBox")
            return std::nullopt;
    if (box) {
        if (box->x != 0 || box->y != 0) return std::nullopt;
        // A viewBox of other proportions is fitted inside, leaving bands of background.
        if (width / box->width != height / box->height) return std::nullopt;
        width = box->width;
        height = box->height;
    }
    const bool closedRect =
        inside.size() == 3 && !inside[0].selfClosing && inside[1].end && inside[1].name == "rect";
    if (inside.empty() || inside[0].name != "rect" || inside[0].end ||
        (inside.size() != 2 && !closedRect) || !inside.back().end || inside.back().name != "svg")
        return std::nullopt;
    std::optional<std::uint32_t> fill;
    // The rasteriser takes a percentage of the viewBox as it reads the shape; without one, of
    // nothing.
    auto fills = [&box](std::string_view text, float side) {
        std::string_view rest = text;
        const std::optional<float> v = takeNumber(rest);
        return (text == "100%" && box) || (v && rest.empty() && *v == side);
    };
    // A rectangle without a width or a height is not drawn at all.
    bool wide = false, tall = false;
    for (const auto& [name, value] : inside[0].attributes) {
        if (name == "fill") {
            fill = hexColour(value);
            if (!fill) return std::nullopt;
        } else if ((name == "x" || name == "y") && value == "0") {
        } else if (name == "width" && fills(value, width)) {
            wide = true;
        } else if (name == "height" && fills(value, height)) {
            tall = true;
        } else {
            return std::nullopt;
        }
    }
    if (!wide || !tall) return std::nullopt;
    return fill;
}

}  // namespace

bool SvgHeader::read(std::string_view text, std::string_view name, double maxSide,
                     std::size_t maxShapes, SvgHeader& out, std::string& error) {
    out = {};
    const std::string file = "SVG \"" + std::string(name) + "\"";
    auto fail = [&](const std::string& why) {
        error = why;
        return false;
    };
    // The rasteriser reads the text only up to a NUL.
    if (text.find('\0') != std::string_view::npos)
        return fail("broken " + file + ": the file holds a NUL byte");

    std::optional<Tag> root;
    std::vector<Tag> inside;
    // The rasteriser gives each <stop> to the gradient begun last, wherever it stands, and reads
    // a gradient of one stop far past its end: whether such a gradient is made for a shape (at
    // the shape, from the stops so far) or at the end of the file depends on SDL_image's version.
    // The stops of the gradient begun last (-1: none).
    int stops = -1;
    const auto oneStop = [&] {
        return fail("broken " + file +
                    ": a gradient has a single <stop> (give it two, or use a flat colour)");
    };
    bool rootClosed = false;
    bool inTag = false;
    std::size_t mark = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!inTag && text[i] == '<') {
            inTag = true;
            mark = i + 1;
        } else if (inTag && text[i] == '>') {
            inTag = false;
            Tag tag;
            const bool element = parseTag(text.substr(mark, i - mark), tag);
            mark = i + 1;
            if (!element) continue;
            if (const std::string why = root ? outOfRange(tag) : ""; !why.empty())
                return fail("broken " + file + ": " + why);
            if (!root) {
                if (tag.end || tag.name != "svg")
                    return fail("broken " + file +
                                ": the file does not start with an <svg> element (it starts "
                                "with <" +
                                std::string(tag.end ? "/" : "") +
                                std::string(tag.name.substr(0, 40)) + ">)");
                rootClosed = tag.selfClosing;
                root = std::move(tag);
                continue;
            }
            if (tag.name == "svg" && !tag.end)
                return fail("broken " + file + ": an <svg> inside the art is not supported");
            if (tag.name == "svg") rootClosed = true;
            if (!tag.end && isShape(tag.name)) {
                if (stops == 1) return oneStop();
                ++out.shapes;
            }
            if (!tag.end && (tag.name == "linearGradient" || tag.name == "radialGradient")) {
                if (stops == 1) return oneStop();
                stops = 0;
            } else if (!tag.end && tag.name == "stop" && stops >= 0) {
                ++stops;
            }
            if (inside.size() < 4) inside.push_back(std::move(tag));
        }
    }
    if (!root)
        return fail("broken " + file +
                    (inTag ? ": the file ends inside its first tag" : ": no <svg> element"));
    if (stops == 1) return oneStop();
    if (inTag)
        out.cutShort = file + " is cut short: the file ends inside a tag";
    else if (!rootClosed)
        out.cutShort = file + " is cut short: the file ends before </svg>";

    float width = 0, height = 0;
    std::optional<ViewBox> box;
    std::string why;
    for (const auto& [attribute, value] : root->attributes) {
        if (attribute == "width" || attribute == "height") {
            if (!rootLength(attribute, value, attribute == "width" ? width : height, why))
                return fail(file + ": " + why);
        } else if (attribute == "viewBox") {
            if (!viewBox(value, box.emplace(), why)) return fail(file + ": " + why);
        }
    }
    // A side the root leaves open (or gives in %) is the viewBox's, as the rasteriser takes it.
    out.width = width > 0 ? width : box ? box->width : 0;
    out.height = height > 0 ? height : box ? box->height : 0;
    if (out.width <= 0 || out.height <= 0)
        return fail(file + ": the <svg> element declares no size (width and height, or a viewBox)");
    const auto side = [](double v) { return std::to_string(std::lround(v)); };
    if (out.width > maxSide || out.height > maxSide)
        return fail(file + " is " + side(out.width) + " x " + side(out.height) +
                    " pixels; at most " + side(maxSide) + " a side is allowed");
    if (out.width < 1 || out.height < 1)
        return fail(file + " is " + std::to_string(out.width) + " x " + std::to_string(out.height) +
                    " pixels; at least 1 a side is needed");
    if (const std::string why = outOfRange(*root); !why.empty())
        return fail("broken " + file + ": " + why);
    if (out.shapes > maxShapes)
        return fail(file + " has " + std::to_string(out.shapes) + " shapes; at most " +
                    std::to_string(maxShapes) + " are allowed");
    if (out.cutShort.empty())
        out.flatColour = flatFill(*root, inside, float(out.width), float(out.height), box);
    return true;
}

}  // namespace platform
