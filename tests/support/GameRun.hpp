#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.hpp"

namespace platform::test {

// Script lines that wait for a play scene's intro pop-up, close it and wait for the settings
// button it hides meanwhile.
inline constexpr char closePlayIntro[] =
    "until timescale 0 5\ntap bound:PopUpClose\nuntil active bound:SettingButtonPressed 3\n";

// Script lines that leave a scene (the menu or a play scene) by its settings panel's Home and
// wait for the menu's next start, which the rate-us prompt counts.
inline constexpr char homeThroughSettings[] = R"(
until interactable path:Canvas/SettingButton 4
tap path:Canvas/SettingButton
wait 0.5
tap path:Canvas/SettingsPanel/Panel/HomeButton
until scene LoadingScene 3
until scene "1. Main Menu Scene" 8
)";

// A copy of the game binary beside its own assets in `dir`, for breaking them.
inline void copyGameTo(const std::filesystem::path& dir) {
    std::filesystem::copy(GLOW_BINARY, dir / "glow-salon");
    std::filesystem::copy(GLOW_ASSET_DIR, dir / "assets", std::filesystem::copy_options::recursive);
}

// The text of a script the project ships in scripts/.
inline std::string shippedScriptText(const char* name) {
    return readFile(std::filesystem::path(GLOW_SOURCE_DIR) / "scripts" / name);
}

// What one run of the built game printed, its exit status and its trace.
struct GameRun {
    int status = -1;
    std::string output;  // standard output and standard error together
    std::string trace;
};

// A shell command that runs `binary` with these arguments, each quoted.
inline std::string gameCommand(const std::filesystem::path& binary,
                               const std::vector<std::string>& args) {
    std::string command = "'";
    command.append(binary.string()).append("'");
    for (const auto& a : args) command.append(" '").append(a).append("'");
    return command;
}

// Starts a shell command without waiting for it; finishCommand collects it.
inline FILE* startCommand(const std::string& command) {
    return popen((command + " 2>&1").c_str(), "r");
}

// Waits for a started command; its exit status and everything it printed.
inline GameRun finishCommand(FILE* pipe) {
    GameRun run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// Runs a shell command; its exit status and everything it printed.
inline GameRun runCommand(const std::string& command) {
    return finishCommand(startCommand(command));
}

// Runs the built game headless in `dir` (a fresh data folder and trace there) with a script and
// any further options.
inline GameRun playScript(const TempDir& dir, const std::string& script,
                          const std::vector<std::string>& options = {}) {
    writeFile(dir / "test.script", script);
    std::vector<std::string> args = {"--headless",
                                     "--data-dir",
                                     (dir / "data").string(),
                                     "--script",
                                     (dir / "test.script").string(),
                                     "--trace",
                                     (dir / "trace.jsonl").string()};
    args.insert(args.end(), options.begin(), options.end());
    // From inside `dir`, so the script's screenshots land there too.
    GameRun run =
        runCommand("cd '" + dir.path().string() + "' && " + gameCommand(GLOW_BINARY, args));
    run.trace = readFile(dir / "trace.jsonl");
    return run;
}

}  // namespace platform::test
