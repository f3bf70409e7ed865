/*
 * Checks PNG encoding by round trip and the writer's queue by what lands on disk. Seeded noise
 * pictures are encoded, decoded again through SDL_image by the fixture's helpers and compared byte
 * for byte. The queue tests pass pictures to write and then call takeDone(true) before they look
 * at results, files or spare buffers. One test leaves that call out and relies on the writer's
 * destructor instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "platform/render/ImageWriter.hpp"
#include "platform/render/RenderFixture.hpp"
#include "support/TempDir.hpp"

namespace platform::test {
namespace {

// The same seed gives the same picture, so a failure repeats. Rows are packed without padding,
// three bytes a pixel: 3 x 7 takes 63 bytes.
RgbImage imageWriterNoise(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    RgbImage image{width, height, std::vector<std::uint8_t>(std::size_t(width * height * 3))};
    for (auto& b : image.pixels) b = std::uint8_t(random());
    return image;
}

std::vector<std::uint8_t> imageWriterRead(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ImageWriterPng, DecodesToTheSamePixels) {
    // Flat areas and steps between rows (what the Up filter and deflate work on), a single
    // pixel, odd widths, and noise whose row differences wrap around.
    RgbImage bands{5, 4, {}};
    // The first channel steps 0, 80, 160, 240 down the rows. The third jumps to 255 in row 2 and
    // back to 0 in row 3, a difference of -255 that is 1 in a byte.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            bands.pixels.insert(bands.pixels.end(), {std::uint8_t(y * 80), std::uint8_t(255 - x),
                                                     std::uint8_t(y == 2 ? 255 : 0)});
    const RgbImage cases[] = {
        {1, 1, {10, 200, 30}},
        bands,
        imageWriterNoise(3, 7, 1),
        imageWriterNoise(641, 37, 2),
    };
    for (const RgbImage& image : cases) {
        const auto bytes = encodePng(image);
        const RgbImage back = decodePngBytes(bytes);
        EXPECT_EQ(back.width, image.width);
        EXPECT_EQ(back.height, image.height);
        EXPECT_EQ(back.pixels, image.pixels) << image.width << "x" << image.height;
    }
}

TEST(ImageWriterPng, APictureWithoutPixelsGivesNoFile) {
    EXPECT_TRUE(encodePng(RgbImage{}).empty());
    // A 2 x 2 picture needs 12 bytes and has 3, so the encoder has to check the buffer against the
    // size, not just for emptiness.
    EXPECT_TRUE(encodePng(RgbImage{2, 2, {1, 2, 3}}).empty());
}

TEST(ImageWriterQueue, WritesInOrderAndNamesTheFileThatCannotBeWritten) {
    TempDir dir;
    const RgbImage image = imageWriterNoise(16, 9, 3);
    ImageWriter writer(writeFileBytes);
    // Nothing creates the "missing" directory, so the second file cannot be opened.
    const std::filesystem::path files[] = {dir.path() / "a.png", dir.path() / "missing" / "b.png",
                                           dir.path() / "c.ppm"};
    writer.write(image, ImageFormat::Png, files[0]);
    writer.write(image, ImageFormat::Png, files[1]);
    // A picture without pixels still takes its place in the queue and reports an error, but leaves
    // no file behind.
    writer.write(RgbImage{}, ImageFormat::Png, dir.path() / "empty.png");
    writer.write(image, ImageFormat::Ppm, files[2]);
    EXPECT_EQ(writer.pending(), 4u);

    // Results come back in the order of the writes, so done[i] belongs to the i-th call. The
    // failures at 1 and 2 must not stop the write at 3.
    const auto done = writer.takeDone(true);
    EXPECT_EQ(writer.pending(), 0u);
    ASSERT_EQ(done.size(), 4u);
    EXPECT_EQ(done[0].file, files[0]);
    EXPECT_EQ(done[0].error, "");
    EXPECT_EQ(done[0].width, 16);
    EXPECT_EQ(done[0].height, 9);
    EXPECT_EQ(done[1].error, "cannot write \"" + files[1].string() + "\"");
    EXPECT_NE(done[2].error, "");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "empty.png"));
    EXPECT_EQ(done[3].file, files[2]);
    EXPECT_EQ(done[3].error, "");
    EXPECT_EQ(readPngFile(files[0]).pixels, image.pixels);
    std::string error;
    EXPECT_EQ(imageWriterRead(files[2]), encodeImage(image, ImageFormat::Ppm, error));
    // Each result is handed out once, and waiting on an empty queue has to return, not hang.
    EXPECT_TRUE(writer.takeDone(true).empty());
}

TEST(ImageWriterQueue, GoingAwayFinishesTheQueuedWrites) {
    TempDir dir;
    const RgbImage image = imageWriterNoise(320, 180, 4);
    {
        // The inner scope ends the writer's life before the files are read; nothing else here
        // waits for them.
        ImageWriter writer(writeFileBytes);
        for (int i = 0; i < 3; ++i)
            writer.write(image, ImageFormat::Png, dir.path() / (std::to_string(i) + ".png"));
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readPngFile(dir.path() / (std::to_string(i) + ".png")).pixels, image.pixels) << i;
}

TEST(ImageWriterQueue, ASpareIsAWrittenPictureWhoseBufferGoesRoundAgain) {
    TempDir dir;
    const RgbImage first = imageWriterNoise(64, 36, 5), second = imageWriterNoise(64, 36, 6);
    ImageWriter writer(writeFileBytes);
    EXPECT_TRUE(writer.spare().pixels.empty());  // nothing written yet
    writer.write(first, ImageFormat::Png, dir.path() / "first.png");
    ASSERT_EQ(writer.takeDone(true).size(), 1u);

    RgbImage spare = writer.spare();
    EXPECT_EQ(spare.width, 64);
    EXPECT_EQ(spare.height, 36);
    EXPECT_EQ(spare.pixels, first.pixels);
    EXPECT_TRUE(writer.spare().pixels.empty());  // handed out once
    const std::uint8_t* buffer = spare.pixels.data();
    // Copying into the existing elements keeps the allocation, which assigning a new vector might
    // not. Both pictures are 64 x 36, so the 6912 bytes fit exactly.
    std::copy(second.pixels.begin(), second.pixels.end(), spare.pixels.begin());
    writer.write(std::move(spare), ImageFormat::Png, dir.path() / "second.png");
    ASSERT_EQ(writer.takeDone(true).size(), 1u);

    EXPECT_EQ(readPngFile(dir.path() / "first.png").pixels, first.pixels);
    EXPECT_EQ(readPngFile(dir.path() / "second.png").pixels, second.pixels);
    // Moving a vector keeps its storage address, so an equal pointer shows that the pixels passed
    // through the writer without a copy.
    EXPECT_EQ(writer.spare().pixels.data(), buffer);
}

}  // namespace
}  // namespace platform::test
