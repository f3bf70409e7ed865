#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

// A property a fuzz target checks on every input: a failure prints what broke and aborts, so
// libFuzzer keeps the input as a crash.
inline void fuzzCheck(bool holds, std::string_view what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz property failed: %.*s\n", static_cast<int>(what.size()),
                 what.data());
    std::abort();
}
