/*
 * Pins the depth limit of the script parser: 100 nested while blocks parse into a tree, and the
 * 101st is refused with its line number.
 */
#include <gmock/gmock.h>

#include "platform/automation/Script.hpp"

namespace platform::test {
namespace {

std::string nested(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += "while not scene Salon\n";
    for (std::size_t i = 0; i < depth; ++i) text += "end\n";
    return text;
}

// A runaway nest of while blocks overflowed the stack (the game crashed on a 900 KB script).
TEST(ScriptParse, WhileBlocksNestAHundredDeepAndNoFurther) {
    const ScriptParse deepest = parseScript(nested(100), "deep.script");
    ASSERT_TRUE(deepest.script) << deepest.error;
    const Command* block = &deepest.script->commands.at(0);
    for (int level = 1; level < 100; ++level) block = &block->body.at(0);
    EXPECT_EQ(block->line, 100);
    EXPECT_TRUE(block->body.empty());

    for (std::size_t depth : {101u, 300000u}) {
        const ScriptParse parsed = parseScript(nested(depth), "deep.script");
        EXPECT_FALSE(parsed.script);
        EXPECT_EQ(parsed.error, "deep.script:101: while blocks nest at most 100 deep");
    }
}

}  // namespace
}  // namespace platform::test
