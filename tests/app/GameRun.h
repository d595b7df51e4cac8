#pragma once
// Runs the built game headless in a data folder of the test's own, and reads
// the run's report.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace testsupport {

class GameRun : public ::testing::Test {
protected:
    explicit GameRun(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              (prefix_ + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The game's exit status (-1 when it did not exit normally).
    int Exec(const std::string& args) {
        std::string cmd = "'" + std::string(SKYLANCE_BINARY_DIR) + "/bin/skylance' --headless --data-dir '" +
                          (dir / "data").string() + "' " + args + " >'" + (dir / "out.log").string() + "' 2>&1";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A run that must succeed, and its report (null when none was written).
    nlohmann::json Run(const std::string& args) {
        std::filesystem::path report = dir / "report.json";
        std::filesystem::remove(report);
        EXPECT_EQ(Exec(args + " --report '" + report.string() + "'"), 0) << args;
        std::ifstream in(report);
        if (!in) return nlohmann::json();
        return nlohmann::json::parse(in);
    }

    std::filesystem::path dir;

private:
    std::string prefix_;
};

}  // namespace testsupport
