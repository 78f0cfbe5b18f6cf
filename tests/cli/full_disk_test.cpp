// Writing a rawfile on a full disk: the file written before stays whole, nothing half-written
// is left beside it, and the program reports the failure and exits 1.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cli/run_program.h"
#include "rawfile/raw_test_util.h"
#include "support/temp_dir.h"

namespace {

// A folder holding a 64 KB tmpfs, unmounted and removed when the object goes; mounted() false
// when this process may not mount one.
class SmallDisk {
  public:
    SmallDisk() {
        if (temp_.path().empty()) return;
        dir_ = temp_.path();
        if (geteuid() == 0 && mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k") == 0)
            mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) umount(dir_.c_str());
    }
    bool mounted() const { return mounted_; }
    const std::string& dir() const { return dir_; }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir_.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }

  private:
    TempDir temp_;  // removed once unmounted
    std::string dir_;
    bool mounted_ = false;
};

std::vector<std::string> write_args(const std::string& path, int points, bool append) {
    std::vector<std::string> args = {"-c", "set curplot = new", "-c",
                                     "let x = vector(" + std::to_string(points) + ")"};
    if (append) args.insert(args.end(), {"-c", "set appendwrite"});
    args.insert(args.end(), {"-c", "write " + path + " x"});
    return args;
}

// The write truncated the old file, stopped at the free space and exited 0.
TEST(FullDisk, WriteKeepsTheFileItReplaces) {
    SmallDisk disk;
    if (!disk.mounted()) {
        if (access("/dev/full", W_OK) != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs (not root, or no permission) and there is "
                            "no /dev/full";
        ProgramResult r = run_marvik(write_args("/dev/full", 20000, false));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("/dev/full: No space left on device\n"), std::string::npos) << r.err;
        GTEST_SKIP() << "cannot mount a small tmpfs: only the report on /dev/full was checked";
    }
    const std::string path = disk.dir() + "/out.raw";
    ProgramResult first = run_marvik(write_args(path, 3, false));
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string original = read_bytes(path);
    ASSERT_NE(original.find("No. Points: 3\n"), std::string::npos);

    for (bool append : {false, true}) {
        SCOPED_TRACE(append ? "appendwrite" : "replace");
        ProgramResult r = run_marvik(write_args(path, 20000, append));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(path + ": No space left on device\n"), std::string::npos) << r.err;
        EXPECT_EQ(read_bytes(path), original);
        EXPECT_EQ(disk.files(), std::vector<std::string>{"out.raw"});
    }
    // With room the file is replaced, and keeps its permissions.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ProgramResult r = run_marvik(write_args(path, 100, false));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(read_bytes(path).find("No. Points: 100\n"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(disk.files(), std::vector<std::string>{"out.raw"});
    std::remove(path.c_str());
}

}  // namespace
