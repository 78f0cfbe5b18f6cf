// Paths of every kind an output may be given, made in a test's own folder: a link to a file, a
// dangling link, a FIFO with a reader that collects what arrives, and a character device node
// (the null device's numbers; making one needs the right to, else the case is skipped).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

enum class PathKind { Link, DanglingLink, Fifo, Device };

inline const char* path_kind_name(PathKind k) {
    switch (k) {
        case PathKind::Link:
            return "link";
        case PathKind::DanglingLink:
            return "dangling link";
        case PathKind::Fifo:
            return "FIFO";
        case PathKind::Device:
            return "device node";
    }
    return "?";
}

inline std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream b;
    b << in.rdbuf();
    return b.str();
}

// One path of a kind under folder/name; check() then tells whether it is still that kind of
// node and gives what was written through it.
class SpecialPath {
  public:
    SpecialPath(PathKind kind, const std::string& folder, const std::string& name)
        : kind_(kind), path_(folder + "/" + name), target_(folder + "/target-" + name) {
        switch (kind) {
            case PathKind::Link:
                std::ofstream(target_) << "old contents\n";
                made_ = symlink(("target-" + name).c_str(), path_.c_str()) == 0;
                break;
            case PathKind::DanglingLink:
                made_ = symlink(("target-" + name).c_str(), path_.c_str()) == 0;
                break;
            case PathKind::Fifo:
                made_ = mkfifo(path_.c_str(), 0600) == 0;
                if (made_) reader_ = std::thread([this] { collect(); });
                break;
            case PathKind::Device:
                made_ = mknod(path_.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
                break;
        }
    }
    ~SpecialPath() {
        if (reader_.joinable()) {
            // A writer that never came: be one, so that the reader's open returns and it sees
            // the end. (Once it has opened, it ends with the writer that came.)
            if (!reader_opened_) {
                int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
            }
            reader_.join();
        }
    }
    SpecialPath(const SpecialPath&) = delete;
    SpecialPath& operator=(const SpecialPath&) = delete;

    bool made() const { return made_; }
    const std::string& path() const { return path_; }

    // Empty when the node is still what it was made as; else what it became.
    std::string kind_problem() const {
        struct stat st {};
        if (lstat(path_.c_str(), &st) != 0) return "gone";
        const bool link = kind_ == PathKind::Link || kind_ == PathKind::DanglingLink;
        if (link && !S_ISLNK(st.st_mode)) return "no longer a link";
        if (kind_ == PathKind::Fifo && !S_ISFIFO(st.st_mode)) return "no longer a FIFO";
        if (kind_ == PathKind::Device && (!S_ISCHR(st.st_mode) || st.st_rdev != makedev(1, 3)))
            return "no longer the device node";
        return "";
    }
    // What arrived: the link's target, what the FIFO's reader got (once the writer closed it).
    // Nothing can be read back from the null device.
    std::string written() {
        if (kind_ == PathKind::Fifo) {
            if (reader_.joinable()) reader_.join();
            return fifo_data_;
        }
        if (kind_ == PathKind::Device) return "";
        return read_whole(target_);
    }

  private:
    void collect() {
        // The open waits for the first writer; the reads go on to its end.
        int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        reader_opened_ = true;
        if (fd < 0) return;
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            fifo_data_.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fd);
    }

    PathKind kind_;
    std::string path_;
    std::string target_;
    bool made_ = false;
    std::atomic<bool> reader_opened_{false};
    std::thread reader_;
    std::string fifo_data_;
};
