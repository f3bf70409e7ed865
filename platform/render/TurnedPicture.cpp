#include "platform/render/TurnedPicture.hpp"

#include <cmath>

namespace platform {

namespace {

constexpr double pi = 3.14159265358979323846;

// Two channels of a pixel at once (red and blue, or alpha and green), each in 16 bits.
constexpr std::uint32_t lanes = 0x00ff00ffu;

std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
    const std::uint32_t rb = ((a & lanes) * (256 - f) + (b & lanes) * f) >> 8 & lanes;
    const std::uint32_t ag = (((a >> 8) & lanes) * (256 - f) + ((b >> 8) & lanes) * f) & ~lanes;
    return rb | ag;
}

}  // namespace

TurnedBox turnedBox(const Turn& turn) {
    const double a = turn.angle * pi / 180;
    const double c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    // A pixel more each side: bilinear edges reach half a texel past the picture.
    const double rx = (turn.width * c + turn.height * s) / 2 + 1;
    const double ry = (turn.width * s + turn.height * c) / 2 + 1;
    const int x0 = int(std::floor(turn.centerX - rx)), y0 = int(std::floor(turn.centerY - ry));
    const int x1 = int(std::ceil(turn.centerX + rx)), y1 = int(std::ceil(turn.centerY + ry));
    return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<std::uint32_t> turnPicture(std::span<const std::uint32_t> source, int sourceWidth,
                                       int sourceHeight, const Turn& turn, const TurnedBox& box) {
    std::vector<std::uint32_t> out(std::size_t(box.width) * std::size_t(box.height), 0);
    if (sourceWidth <= 0 || sourceHeight <= 0 || turn.width <= 0 || turn.height <= 0 ||
        source.size() < std::size_t(sourceWidth) * std::size_t(sourceHeight))
        return out;
    // A clear border a texel wide, so every sample that touches the picture reads four texels.
    const int pw = sourceWidth + 2, ph = sourceHeight + 2;
    std::vector<std::uint32_t> padded(std::size_t(pw) * std::size_t(ph), 0);
    for (int y = 0; y < sourceHeight; ++y)
        for (int x = 0; x < sourceWidth; ++x)
            padded[std::size_t(y + 1) * pw + std::size_t(x + 1)] =
                source[std::size_t(y) * sourceWidth + std::size_t(x)];

    // An output pixel's centre, taken back through the turn into the drawn rectangle, then into
    // texels (whose centres sit half a texel in); everything is linear in the output position.
    const double a = turn.angle * pi / 180, c = std::cos(a), s = std::sin(a);
    const double kx = sourceWidth / double(turn.width), ky = sourceHeight / double(turn.height);
    const double fx = turn.flipX ? -1 : 1, fy = turn.flipY ? -1 : 1;
    auto texel = [&](double ox, double oy, double& tx, double& ty) {
        const double rx = ox - turn.centerX, ry = oy - turn.centerY;
        tx = (fx * (c * rx + s * ry) + turn.width / 2) * kx - 0.5 + 1;
        ty = (fy * (-s * rx + c * ry) + turn.height / 2) * ky - 0.5 + 1;
    };
    constexpr double one = 65536;
    const auto stepXx = std::int64_t(std::llround(fx * c * kx * one));
    const auto stepXy = std::int64_t(std::llround(-fy * s * ky * one));
    for (int y = 0; y < box.height; ++y) {
        double tx = 0, ty = 0;
        texel(box.x + 0.5, box.y + y + 0.5, tx, ty);
        std::int64_t u = std::llround(tx * one), v = std::llround(ty * one);
        std::uint32_t* row = out.data() + std::size_t(y) * std::size_t(box.width);
        for (int x = 0; x < box.width; ++x, u += stepXx, v += stepXy) {
            const std::int64_t iu = u >> 16, iv = v >> 16;
            if (iu < 0 || iv < 0 || iu > sourceWidth || iv > sourceHeight) continue;
            const std::uint32_t* p = padded.data() + std::size_t(iv) * pw + std::size_t(iu);
            const auto wu = std::uint32_t(u >> 8 & 0xff), wv = std::uint32_t(v >> 8 & 0xff);
            row[x] = mix(mix(p[0], p[1], wu), mix(p[pw], p[pw + 1], wu), wv);
        }
    }
    return out;
}

}  // namespace platform
