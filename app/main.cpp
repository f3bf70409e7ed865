#include <cstdio>
#include <cstring>

#include "platform/Engine.hpp"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("glow-salon %s\n", GLOW_VERSION);
            return 0;
        }
    }
    std::printf("glow-salon %s: the engine core is in place; scenes arrive with the game.\n",
                GLOW_VERSION);
    return 0;
}
