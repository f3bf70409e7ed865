// SDL's entry point: on Windows and phones SDL starts the game through it (SDL2main), elsewhere
// it is the plain main. Headless runs go through it too; SDL is set up later, when needed.
#include <SDL_main.h>

#include <cstdio>

#include "app/CommandLine.hpp"
#include "app/Game.hpp"

int main(int argc, char* argv[]) {
    const app::ParsedCommandLine parsed = app::parseCommandLine(argc, argv);
    if (!parsed.options) {
        std::fprintf(stderr, "glow-salon: %s\nTry 'glow-salon --help'.\n", parsed.error.c_str());
        return app::badCommandLineStatus;
    }
    if (parsed.options->help) {
        std::fputs(app::usage().c_str(), stdout);
        return app::exitNormal;
    }
    if (parsed.options->version) {
        std::printf("glow-salon %s\n", GLOW_VERSION);
        return app::exitNormal;
    }
    return app::runGame(*parsed.options);
}
