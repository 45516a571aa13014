// What a database file holds on disk, read with plain file reads, so that a
// test can show that opening and reading left the file as it was.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace dbfile {

// Every byte of the file ("" when there is none).
inline std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes 18 and 19 of the header, the versions for writing and reading:
// "1 1" for a file with a rollback journal, "2 2" for one with a
// write-ahead log.
inline std::string JournalVersions(const std::string& path)
{
    std::string bytes = Contents(path);
    if (bytes.size() < 20)
        return "<no header>";
    return std::to_string(static_cast<unsigned char>(bytes[18])) + " " +
           std::to_string(static_cast<unsigned char>(bytes[19]));
}

// Success when the file holds exactly the bytes it held before; otherwise
// how it differs.
inline ::testing::AssertionResult HoldsAsBefore(const std::string& path, const std::string& before)
{
    std::string now = Contents(path);
    if (now == before)
        return ::testing::AssertionSuccess();
    size_t common = std::min(now.size(), before.size());
    auto first = std::mismatch(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(common), before.begin()).first;
    return ::testing::AssertionFailure() << path << " changed: " << before.size() << " bytes before, " << now.size()
                                         << " now, first different byte " << (first - now.begin())
                                         << ", header versions now " << JournalVersions(path);
}

// The journal, log and shared-memory files beside the database that exist.
inline std::vector<std::string> FilesBeside(const std::string& path)
{
    std::vector<std::string> found;
    for (const char* tail : {"-journal", "-wal", "-shm"}) {
        if (std::filesystem::exists(path + tail))
            found.push_back(path + tail);
    }
    return found;
}

} // namespace dbfile
