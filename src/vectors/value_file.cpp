/*
 * Watches the open files that vector values are made from, and gives memory back when little is
 * left. Trouble is noted in each file's record under its lock and waits there until
 * vec_report_files prints it; vec_release_files drops values that their makers can produce again.
 */
#include "vectors/value_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "session.h"
#include "util/memory.h"
#include "util/output.h"

ValueFile::ValueFile(std::string path, int fd, off_t size, timespec mtime)
    : path_(std::move(path)), fd_(fd), size_(size), mtime_(mtime) {}

ValueFile::~ValueFile() {
    if (fd_ >= 0) close(fd_);
}

bool ValueFile::unchanged() {
    {
        // The lock must end with this block, since mark_changed takes the same non-recursive
        // mutex.
        std::lock_guard<std::mutex> lock(lock_);
        // The flag is never reset, so a file put back as it was still counts as changed.
        if (changed_) return false;
        struct stat st {};
        if (fstat(fd_, &st) == 0 && st.st_size == size_ && st.st_mtim.tv_sec == mtime_.tv_sec &&
            st.st_mtim.tv_nsec == mtime_.tv_nsec)
            return true;
    }
    mark_changed();
    return false;
}

void ValueFile::mark_changed() {
    std::lock_guard<std::mutex> lock(lock_);
    if (changed_) return;
    changed_ = true;
    reports_.push_back("Error: " + path_ + " changed on disk since it was loaded\n");
}

void ValueFile::note_no_memory(const std::string& name) {
    std::lock_guard<std::mutex> lock(lock_);
    std::string text = "Error: not enough memory for " + name + "\n";
    // Only waiting messages are compared, so a name can be noted again after take_reports.
    if (std::find(reports_.begin(), reports_.end(), text) == reports_.end())
        reports_.push_back(std::move(text));
}

std::vector<std::string> ValueFile::take_reports() {
    std::lock_guard<std::mutex> lock(lock_);
    return std::exchange(reports_, {});
}

namespace {

std::size_t physical_memory() {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 for an unknown value; memory then counts as unlimited.
    if (pages <= 0 || size <= 0) return SIZE_MAX;
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(size);
}

template <class T>
void release(VecValues<T>& values) {
    values.release_if_alone();
}

}  // namespace

void vec_report_files(Session& s) {
    std::vector<std::weak_ptr<ValueFile>>& files = s.vec.value_files;
    std::erase_if(files, [](const std::weak_ptr<ValueFile>& f) { return f.expired(); });
    for (const std::weak_ptr<ValueFile>& weak : files) {
        if (std::shared_ptr<ValueFile> f = weak.lock()) {
            for (const std::string& text : f->take_reports())
                out_errorf(s, s.cp.err_stream, "%s", text.c_str());
        }
    }
}

void vec_release_files(Session& s) {
    if (s.vec.value_files.empty()) return;
    // A release_below of 0 selects a quarter of physical memory: 8 GiB gives a floor of 2 GiB.
    const std::size_t floor = s.vec.release_below ? s.vec.release_below : physical_memory() / 4;
    if (mem_available() >= floor) return;
    for (const std::unique_ptr<Plot>& p : s.vec.plot_list) {
        for (const std::unique_ptr<Vector>& v : p->vectors) {
            // Values that are shared, still unmade or without a maker stay as they are.
            release(v->real_data);
            release(v->complex_data);
        }
    }
}
