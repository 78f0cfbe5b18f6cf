// Files written whole: a new or regular file is replaced only once every byte of the new one
// is written, links are followed to the file they name (the link stays a link), and devices
// and FIFOs are written in place, never replaced.
#pragma once

#include <string>
#include <string_view>

// One output in the making. The destructor closes it and removes a temporary file that was
// never put in place, so a failed write leaves the old file as it was.
struct ReplaceFile {
    std::string target;     // the file that gets the bytes: the path with its links followed
    std::string temporary;  // the new file beside the target; empty when writing in place
    int fd = -1;
    ReplaceFile() = default;
    ReplaceFile(const ReplaceFile&) = delete;
    ReplaceFile& operator=(const ReplaceFile&) = delete;
    ~ReplaceFile();
};

// Opens path for writing as described above: fd is set and true returned, or false with errno
// set. A regular file whose folder cannot take a new file is written in place.
bool file_replace_open(ReplaceFile& out, const std::string& path);
// Closes fd (unless the caller closed it and set it to -1, as a stream over it does) and puts
// the new file in place. False with errno set when any of it failed (the
// temporary file is then removed by the destructor).
bool file_replace_commit(ReplaceFile& out);
// The path with its symbolic links followed to the last one, even when that names no file
// (a dangling link is written through as well). The path itself when it is no link.
std::string file_link_target(const std::string& path);
// Writes all the bytes to fd, going on after interrupted writes; false with errno set.
bool file_write_all(int fd, std::string_view bytes);
// Writes the bytes through file_replace_open/file_replace_commit; false with errno set.
bool file_write_whole(const std::string& path, std::string_view bytes);
// True when a and b name the same file (device and inode); false when either names none.
bool file_is_same(const std::string& a, const std::string& b);
