// A folder of the test's own in the system's temporary folder, removed with
// everything in it when the test is done.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrum-scratch-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
        else
            ADD_FAILURE() << "mkdtemp failed for " << pattern;
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return m_path; }

    // A folder inside, made with the folders on the way.
    std::string Folder(const std::string& relative) const
    {
        const std::string path = m_path + "/" + relative;
        std::filesystem::create_directories(path);
        return path;
    }

    // A file inside holding content, with that mode.
    std::string File(const std::string& relative, const std::string& content, mode_t mode = 0644) const
    {
        const std::string path = m_path + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        ::chmod(path.c_str(), mode);
        return path;
    }

private:
    std::string m_path;
};
