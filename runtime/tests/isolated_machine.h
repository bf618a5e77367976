// A test's own machine: HOME, the XDG folders, TMPDIR and TARVISH_SYSTEM_ROOT point into a
// fresh temporary folder for the test's life (and the working folder moves there), so nothing a
// test does reaches the machine it runs on. The previous values come back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class IsolatedMachine : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvish-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        for (const char* folder :
             {"home", "home/.config", "home/.local/share", "home/.cache", "tmp", "system"})
            std::filesystem::create_directories(m_root / folder);
        set("HOME", m_root / "home");
        set("XDG_CONFIG_HOME", m_root / "home/.config");
        set("XDG_DATA_HOME", m_root / "home/.local/share");
        set("XDG_CACHE_HOME", m_root / "home/.cache");
        set("TMPDIR", m_root / "tmp");
        set("TARVISH_SYSTEM_ROOT", m_root / "system");
        m_previous_folder = std::filesystem::current_path();
        std::filesystem::create_directories(m_root / "work");
        std::filesystem::current_path(m_root / "work");
    }

    void TearDown() override {
        std::filesystem::current_path(m_previous_folder);
        for (auto& [name, value] : m_saved) {
            if (value.first)
                setenv(name.c_str(), value.second.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    // The folders of this machine.
    std::filesystem::path root() const { return m_root; }
    std::filesystem::path home() const { return m_root / "home"; }
    std::filesystem::path work() const { return m_root / "work"; }

  private:
    void set(const char* name, const std::filesystem::path& value) {
        const char* old = std::getenv(name);
        m_saved.emplace_back(
            name, std::make_pair(old != nullptr, old != nullptr ? std::string(old) : std::string()));
        setenv(name, value.c_str(), 1);
    }

    std::filesystem::path m_root;
    std::filesystem::path m_previous_folder;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_saved;
};
