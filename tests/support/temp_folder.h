// KAM_TestFolder: a fresh folder per test with the home and configuration variables inside it.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A fresh folder for one test. XDG_CONFIG_HOME, TMPDIR and HOME point inside it, so that nothing
// reaches the real home; the environment and the current folder are restored and the folder is
// removed at the end.
class KAM_TestFolder {
public:
    KAM_TestFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kamtest.XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        m_path = pattern;
        m_cwd = std::filesystem::current_path();
        Save("XDG_CONFIG_HOME");
        Save("TMPDIR");
        Save("HOME");
        std::filesystem::create_directories(Sub("config"));
        std::filesystem::create_directories(Sub("tmp"));
        std::filesystem::create_directories(Sub("home"));
        ::setenv("XDG_CONFIG_HOME", Sub("config").c_str(), 1);
        ::setenv("TMPDIR", Sub("tmp").c_str(), 1);
        ::setenv("HOME", Sub("home").c_str(), 1);
    }
    ~KAM_TestFolder() {
        std::error_code ec;
        std::filesystem::current_path(m_cwd, ec);
        for (auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        std::filesystem::remove_all(m_path, ec);
    }
    KAM_TestFolder(const KAM_TestFolder&) = delete;
    KAM_TestFolder& operator=(const KAM_TestFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string Sub(const std::string& name) const { return m_path + "/" + name; }

    static void WriteBytes(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::optional<std::string> ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The bytes, or an empty text when the file cannot be read: for checks that compare contents.
    static std::string ReadAll(const std::string& path) { return ReadBytes(path).value_or(std::string()); }
    // Names in a folder, sorted.
    static std::vector<std::string> List(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    void Save(const char* name) {
        const char* value = std::getenv(name);
        m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

    std::string m_path;
    std::filesystem::path m_cwd;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
