// Files that vectors are made from on first use: each is held open with the size and time it
// had when it was loaded, so that a change is seen before any of its values are read. Owns the
// descriptor; the makers of the file's vectors share the record.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct Session;

class ValueFile {
  public:
    // Takes over fd, open for reading; size and mtime as fstat gave them at load.
    ValueFile(std::string path, int fd, off_t size, timespec mtime);
    ~ValueFile();
    ValueFile(const ValueFile&) = delete;
    ValueFile& operator=(const ValueFile&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // True while the file has the size and time it had at load. The first time it has not,
    // the change is noted for reporting; no vector of it is made afterwards.
    bool unchanged();
    // Notes that the file could not be read as it was at load (it was cut while being read).
    void mark_changed();
    // Notes a vector whose values did not fit in memory, for reporting.
    void note_no_memory(const std::string& name);
    // The messages noted since the last call, each once.
    std::vector<std::string> take_reports();

  private:
    std::string path_;
    int fd_;
    off_t size_;
    timespec mtime_;
    std::mutex lock_;
    bool changed_ = false;
    std::vector<std::string> reports_;
};

// After a command: reports, once each, what the files' makers noted.
void vec_report_files(Session& s);
// Before a command (after vec_gc): when less memory is available than s.vec.release_below,
// gives back the values of vectors made from a file that nothing but their plot holds; they
// are made again on their next use.
void vec_release_files(Session& s);
