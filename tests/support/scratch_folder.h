// The one scratch folder of the tests: a private folder of the test's own in
// the system's temporary folder, removed with everything in it when the
// test is done, whatever modes the test left on what it made there.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrum-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_dir = pattern;
        else
            ADD_FAILURE() << "cannot make a scratch folder from " << pattern;
    }
    ~ScratchFolder()
    {
        if (m_dir.empty())
            return;
        // A test may have taken its own rights away from what it made.
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto it = fs::recursive_directory_iterator(m_dir, ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(m_dir, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder itself.
    const std::string& Dir() const { return m_dir; }
    // A path inside (which need not exist).
    std::string Path(const std::string& relative) const { return m_dir + "/" + relative; }

    // A folder inside, made with the folders on the way.
    std::string Folder(const std::string& relative) const
    {
        const std::string path = Path(relative);
        std::filesystem::create_directories(path);
        return path;
    }
    // A file inside holding bytes, with that mode, made with the folders on
    // the way; its path.
    std::string Write(const std::string& relative, const std::string& bytes, mode_t mode = 0644) const
    {
        const std::string path = Path(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        ::chmod(path.c_str(), mode);
        return path;
    }
    // Every byte of a file inside ("" when there is none).
    std::string Read(const std::string& relative) const
    {
        std::ifstream in(Path(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Every name in the folder, hidden ones too.
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir))
            names.insert(entry.path().filename().string());
        return names;
    }

private:
    std::string m_dir;
};
