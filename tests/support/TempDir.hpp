/*
 * Gives a test a scratch folder that lives as long as one object, plus helpers that read and write
 * whole files byte for byte. The folder name joins the process id, a counter and the running
 * test's name, which keeps parallel processes and several folders in one test apart.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace platform::test {

// A fresh folder per test under the system temp folder, removed with everything in it.
class TempDir {
  public:
    TempDir() {
        static std::atomic<int> counter{0};
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "glow-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
                           "-" +
                           (test ? std::string(test->test_suite_name()) + "-" + test->name() : "");
        // Parameterised test names contain slashes, which would nest folders and leave the outer
        // ones behind on removal.
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        path_ = std::filesystem::temp_directory_path() / name;
        // Process ids are reused, so a crashed run may have left this name behind.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // With an error code, a failed removal does not throw from the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }
    [[nodiscard]] std::filesystem::path operator/(std::string_view name) const {
        return path_ / name;
    }

  private:
    std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A file that cannot be opened reads as an empty string.
[[nodiscard]] inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace platform::test
