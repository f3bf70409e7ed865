/*
 * Gives a benchmark an engine whose files live in a folder under the system temp path. The name
 * picks the folder, so two instances alive at once need different names, or the first to go
 * deletes the other's data.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Engine.hpp"

// A quiet engine on a throw-away data folder, which goes with it.
class BenchEngine {
  public:
    explicit BenchEngine(const std::string& name)
        : dir_(std::filesystem::temp_directory_path() / ("glow-bench-" + name)) {
        std::filesystem::create_directories(dir_);
        platform::EngineConfig config;
        config.dataDir = dir_;
        config.echoLog = false;
        engine_ = std::make_unique<platform::Engine>(std::move(config));
    }
    ~BenchEngine() {
        // The engine must end before its folder is deleted.
        engine_.reset();
        // With an error code, a failed delete is ignored instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    BenchEngine(const BenchEngine&) = delete;
    BenchEngine& operator=(const BenchEngine&) = delete;

    platform::Engine& operator*() const { return *engine_; }
    platform::Engine* operator->() const { return engine_.get(); }

  private:
    std::filesystem::path dir_;
    std::unique_ptr<platform::Engine> engine_;
};
