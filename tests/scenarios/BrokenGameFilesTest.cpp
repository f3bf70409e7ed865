// The real game with one of its files broken as a modder or a damaged install would: each case
// gives its exit status and names the file and what is wrong. The loader-level tables of the
// same classes live beside their folders; these show what the player or QA sees.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/GameRun.hpp"

namespace platform::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct BrokenFileCase {
    const char* what;
    std::function<void(const TempDir&)> breakIt;  // on a copy of the game and its data folder
    int status;
    std::string message;  // in what the game printed
};

// Each case on its own copy of the game beside its assets and a data folder, one headless
// second from `scene` (the build list's first when empty).
void expectBrokenFileCases(const std::vector<BrokenFileCase>& cases, const std::string& scene) {
    for (const BrokenFileCase& c : cases) {
        TempDir dir;
        copyGameTo(dir.path());
        fs::create_directory(dir / "data");
        c.breakIt(dir);
        std::vector<std::string> args = {
            "--headless", "--max-seconds",        "1", "--network", "offline",
            "--data-dir", (dir / "data").string()};
        if (!scene.empty()) args.insert(args.end(), {"--scene", scene});
        const GameRun run = runCommand(gameCommand(dir / "glow-salon", args));
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.output;
        EXPECT_THAT(run.output, HasSubstr(c.message)) << c.what;
    }
}

// Edits a scene file of the copy as JSON.
void editGameScene(const TempDir& dir, const char* file,
                   const std::function<void(nlohmann::json&)>& edit) {
    const fs::path path = dir / "assets/scenes" / file;
    nlohmann::json scene = nlohmann::json::parse(readFile(path));
    edit(scene);
    writeFile(path, scene.dump(1));
}

nlohmann::json& rootObjectNamed(nlohmann::json& scene, const std::string& name) {
    for (nlohmann::json& o : scene["objects"])
        if (o["name"] == name) return o;
    throw std::runtime_error("no object " + name);
}

// The spa's girl placed or scaled by these numbers.
std::function<void(const TempDir&)> girlTransform(const char* entry, nlohmann::json value) {
    return [entry, value](const TempDir& dir) {
        editGameScene(dir, "spa.json", [&](nlohmann::json& scene) {
            rootObjectNamed(scene, "Girl")["transform"][entry] = value;
        });
    };
}

TEST(BrokenGameFiles, SceneNumbersBeyondAFloatStopTheStartAndHugeOnesKeepCollidersOut) {
    expectBrokenFileCases(
        {
            {"a scale beyond a float", girlTransform("localScale", {1e39, 1e39, 1}), 3,
             "spa.json: objects[2].transform.localScale: entry 0: number out of range"},
            {"a place beyond a float", girlTransform("localPosition", {0, -1e300, 0}), 3,
             "spa.json: objects[2].transform.localPosition: entry 1: number out of range"},
            // A float, but the face's colliders would abort the physics engine: they stay out
            // of contacts and the spa goes on.
            {"a huge scale", girlTransform("localScale", {1e38, 1e38, 1}), 0,
             "[error] physics: Girl/Face/FaceArea: the collider is placed at"},
            {"far away", girlTransform("localPosition", {1e30, 0, 0}), 0,
             "the collider is placed at (1e+30, "},
        },
        "2. Spa Scene");
}

// Gives a template of the spa (the hose) an AttacherObjects of its own that copies `copies`.
void copyingTemplate(nlohmann::json& templ, const std::string& copies) {
    templ["components"].push_back({{"type", "AttacherObjects"},
                                   {"startingStaticPoint", "HoseAnchor"},
                                   {"endingMovingPoint", "shower/HoseSocket"},
                                   {"threadTemplate", copies}});
}

TEST(BrokenGameFiles, ATemplateThatCopiesItselfStopsTheStart) {
    expectBrokenFileCases(
        {
            {"the hose copies itself",
             [](const TempDir& dir) {
                 editGameScene(dir, "spa.json", [](nlohmann::json& s) {
                     copyingTemplate(s["templates"][0], "Hose");
                 });
             },
             3,
             "spa.json: templates[0].components[3].threadTemplate: copying \"Hose\" copies this "
             "AttacherObjects again, so the copies would never end"},
            {"the hose copies a second hose that copies it",
             [](const TempDir& dir) {
                 editGameScene(dir, "spa.json", [](nlohmann::json& s) {
                     nlohmann::json second = s["templates"][0];
                     second["name"] = "Hose2";
                     copyingTemplate(second, "Hose");
                     copyingTemplate(s["templates"][0], "Hose2");
                     s["templates"].push_back(second);
                 });
             },
             3, "templates[0].components[3].threadTemplate: copying \"Hose2\" copies this"},
        },
        "2. Spa Scene");
}

TEST(BrokenGameFiles, BrokenDataFilesAreNamedAndTheGameGoesOn) {
    expectBrokenFileCases(
        {
            // A FIFO used to block the first frame for a reader that never came.
            {"the analytics log is a FIFO",
             [](const TempDir& dir) {
                 ASSERT_EQ(::mkfifo((dir / "data/analytics.jsonl").c_str(), 0644), 0);
             },
             0,
             "analytics.jsonl is not a regular file; 1 event(s) dropped and no events are logged"},
            {"the analytics log is a folder",
             [](const TempDir& dir) { fs::create_directory(dir / "data/analytics.jsonl"); }, 0,
             "analytics.jsonl is not a regular file"},
            {"the preferences are garbage",
             [](const TempDir& dir) { writeFile(dir / "data/prefs.db", "not a database"); }, 0,
             "prefs.db' is unreadable (not an SQLite database); moved it to"},
            {"the preferences are a folder",
             [](const TempDir& dir) { fs::create_directory(dir / "data/prefs.db"); }, 0,
             "prefs.db' (unable to open database file); settings last for this run only"},
            {"the data folder is a file",
             [](const TempDir& dir) {
                 fs::remove(dir / "data");
                 writeFile(dir / "data", "x");
             },
             3, "data folder: cannot create"},
        },
        "");
}

TEST(BrokenGameFiles, BrokenAssetsStopTheStartWithTheFileAndTheLimit) {
    const std::string menu = "main-menu.json: objects[12].children[1].components[0].sprite: ";
    const std::string click = "sounds/ui/click.json";
    std::string voices = R"({"wave": "sine", "frequency": 440, "duration": 0.05})";
    for (int i = 1; i < 33; ++i)
        voices += R"(, {"wave": "sine", "frequency": 440, "duration": 0.05})";
    expectBrokenFileCases(
        {
            {"a sprite is missing",
             [](const TempDir& dir) { fs::remove(dir / "assets/sprites/ui/play.svg"); }, 3,
             menu + "missing asset file \"sprites/ui/play.svg\""},
            {"a sprite declares 30000 pixels a side",
             [](const TempDir& dir) {
                 writeFile(dir / "assets/sprites/ui/play.svg",
                           R"(<svg width="30000" height="30000"/>)");
             },
             3, menu + "SVG \"sprites/ui/play.svg\" is 30000 x 30000 pixels; at most 4096 a side"},
            {"a sound recipe has too many voices",
             [&](const TempDir& dir) {
                 writeFile(dir / "assets" / click, R"({"voices": [)" + voices + "]}");
             },
             3, "click.json: voices: 33 voices; a recipe has at most 32"},
            {"a sound recipe is cut short",
             [&](const TempDir& dir) { writeFile(dir / "assets" / click, R"({"voices": [)"); }, 3,
             "sounds/ui/click.json: parse error at line 1"},
        },
        "");
}

}  // namespace
}  // namespace platform::test
