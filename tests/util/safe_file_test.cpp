// Files written whole: what each kind of path becomes, and what a failure leaves.
#include "util/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/special_paths.h"
#include "support/temp_dir.h"
#include "support/watchdog.h"

namespace {

// The files in a folder, so that a left-over temporary file shows.
std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SafeFile, LinksAreFollowedAndDevicesWrittenInPlace) {
    // A rename over the path would have made each of these a regular file (and replaced the
    // device node).
    for (PathKind kind :
         {PathKind::Link, PathKind::DanglingLink, PathKind::Fifo, PathKind::Device}) {
        SCOPED_TRACE(path_kind_name(kind));
        TempDir dir;
        SpecialPath node(kind, dir.path(), "out.txt");
        if (!node.made()) {
            ASSERT_EQ(kind, PathKind::Device) << std::strerror(errno);
            continue;  // no right to make device nodes here
        }
        {
            Watchdog guard("writing a " + std::string(path_kind_name(kind)),
                           std::chrono::seconds(30));
            ASSERT_TRUE(file_write_whole(node.path(), "new contents\n")) << std::strerror(errno);
        }
        EXPECT_EQ(node.kind_problem(), "");
        if (kind != PathKind::Device) {
            EXPECT_EQ(node.written(), "new contents\n");
        }
        for (const std::string& name : entries(dir.path()))
            EXPECT_EQ(name.find(".XXX"), std::string::npos) << name;
        EXPECT_LE(entries(dir.path()).size(), 2u);
    }
}

TEST(SafeFile, RegularFilesAreReplacedWholeWithTheirMode) {
    TempDir dir;
    std::string path = dir.file("out.txt", "old contents\n");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    ASSERT_TRUE(file_write_whole(path, "new contents\n"));
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file: readers of the old one keep theirs
    EXPECT_EQ(read_whole(path), "new contents\n");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST(SafeFile, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    std::string path = dir.file("out.txt", "old contents\n");
    {
        ReplaceFile out;
        ASSERT_TRUE(file_replace_open(out, path));
        ASSERT_TRUE(file_write_all(out.fd, "half of it"));
        // Abandoned before the commit, as a writer that failed half way.
    }
    EXPECT_EQ(read_whole(path), "old contents\n");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"out.txt"});

    errno = 0;
    EXPECT_FALSE(file_write_whole(dir.path() + "/no-such-folder/out.txt", "x"));
    EXPECT_EQ(errno, ENOENT);
}

TEST(SafeFile, SameFileIsTheSameInode) {
    TempDir dir;
    std::string a = dir.file("a.raw", "a");
    std::string b = dir.file("b.raw", "b");
    ASSERT_EQ(symlink("a.raw", (dir.path() + "/link.raw").c_str()), 0);
    EXPECT_TRUE(file_is_same(a, dir.path() + "/link.raw"));
    EXPECT_TRUE(file_is_same(a, dir.path() + "/./a.raw"));
    EXPECT_FALSE(file_is_same(a, b));
    EXPECT_FALSE(file_is_same(a, dir.path() + "/missing.raw"));
}

}  // namespace
