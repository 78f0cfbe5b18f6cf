#include "util/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit on links in one lookup

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file creation mask, read without changing it (umask() can only be read by setting it,
// and another thread may make a file meanwhile).
mode_t creation_mask() {
    std::FILE* f = std::fopen("/proc/self/status", "re");
    unsigned mask = 022;
    if (f) {
        char line[128];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
        std::fclose(f);
    }
    return static_cast<mode_t>(mask);
}

// A new file beside out.target with the owner and mode of the file it replaces (or those of a
// file made anew); false when the folder takes no new file.
bool open_temporary(ReplaceFile& out, const struct stat* existing) {
    const std::string base = out.target.substr(out.target.rfind('/') + 1);
    std::string name = folder_of(out.target) + "/." + base + ".XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) return false;
    if (existing) {
        if (fchown(fd, existing->st_uid, existing->st_gid) != 0) {
            // Not the owner: the new file is this user's, as a file written anew would be.
        }
        fchmod(fd, existing->st_mode & 07777);
    } else {
        fchmod(fd, 0666 & ~creation_mask());
    }
    out.fd = fd;
    out.temporary = std::move(name);
    return true;
}

}  // namespace

ReplaceFile::~ReplaceFile() {
    if (fd >= 0) ::close(fd);
    if (!temporary.empty()) ::unlink(temporary.c_str());
}

std::string file_link_target(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < kMaxLinks; hops++) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::vector<char> text(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n = readlink(current.c_str(), text.data(), text.size());
        if (n < 0 || static_cast<std::size_t>(n) >= text.size()) return current;
        std::string link(text.data(), static_cast<std::size_t>(n));
        current = link.front() == '/' ? link : folder_of(current) + "/" + link;
    }
    return current;  // a loop of links: opening it reports ELOOP
}

bool file_replace_open(ReplaceFile& out, const std::string& path) {
    out.target = file_link_target(path);
    struct stat st {};
    const bool exists = stat(out.target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return false;
    const bool regular = !exists || S_ISREG(st.st_mode);
    if (regular && open_temporary(out, exists ? &st : nullptr)) return true;
    // A device or FIFO gets the bytes itself; so does a file in a folder this user cannot
    // write to (then only in place can it be written at all).
    const int flags = O_WRONLY | O_CLOEXEC | (regular ? O_CREAT | O_TRUNC : 0);
    out.fd = ::open(out.target.c_str(), flags, 0666);
    return out.fd >= 0;
}

bool file_replace_commit(ReplaceFile& out) {
    const int fd = out.fd;
    out.fd = -1;
    if (fd >= 0 && ::close(fd) != 0) return false;
    if (out.temporary.empty()) return true;
    if (std::rename(out.temporary.c_str(), out.target.c_str()) != 0) return false;
    out.temporary.clear();
    return true;
}

bool file_write_all(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool file_write_whole(const std::string& path, std::string_view bytes) {
    ReplaceFile out;
    return file_replace_open(out, path) && file_write_all(out.fd, bytes) &&
           file_replace_commit(out);
}

bool file_is_same(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
