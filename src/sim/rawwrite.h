// The rawfile writer of the simulator: the plots of a run streamed point by point into a file
// nobody sees (an unnamed one where the system allows), put in place over the result only when
// the run ends, so a failure, a signal or a kill leaves the old result as it was.
#pragma once

#include <string>
#include <vector>

#include "sim/analysis.h"

namespace korva {

constexpr const char* kKorvaVersion = "1.0";

// The longest header line a rawfile reader takes, its newline included.
constexpr size_t kMaxHeaderLine = 511;

class RawFileWriter : public RawSink {
  public:
    RawFileWriter(std::string path, bool binary, std::string title, std::string date);
    ~RawFileWriter() override;  // an uncommitted temporary is removed
    RawFileWriter(const RawFileWriter&) = delete;
    RawFileWriter& operator=(const RawFileWriter&) = delete;

    // Makes the temporary file; false with failure() set.
    bool open();
    // Makes an unnamed file for one part of the result (a step of a sweep), never put in
    // place itself but appended to the whole with append.
    bool open_part(const std::string& dir);
    // Appends everything written to part so far; false with failure() set.
    bool append(RawFileWriter& part);
    bool begin_plot(const RawPlot& p) override;
    bool put_point(const RawPlot& p, const double* row) override;
    // Writes the point count of the plot begun last into its header.
    bool end_plot(const RawPlot& p) override;
    // Puts the file in place: renamed over a regular file (links followed to it), copied into
    // a device or FIFO. False with failure() set; the old file is then untouched.
    bool commit();
    const std::string& failure() const override { return failure_; }
    // Warnings about shortened header lines, each given once; taken by the caller to print.
    std::vector<std::string> take_warnings();
    // The file the result goes to: the path with its symbolic links followed.
    const std::string& target() const { return target_; }
    // Where parts of this result are best kept: beside the target when that is a file.
    std::string part_dir() const;

  private:
    bool fail(const std::string& what, int err);
    bool write_out(const char* data, size_t n);
    bool flush();
    bool link_into_place();
    bool copy_into_place();

    std::string path_, target_, title_, date_;
    bool binary_;
    int fd_ = -1;
    bool unnamed_ = false;   // an O_TMPFILE file: nothing to remove by name
    bool in_place_ = false;  // the target is a device or FIFO: copied, never replaced
    std::string temp_name_;  // the named temporary while it exists
    char* pending_ = nullptr;
    std::string buf_;
    off_t offset_ = 0;         // bytes of the file before buf_
    off_t points_field_ = -1;  // where the plot begun last has its point count
    bool warned_ = false;
    std::vector<std::string> warnings_;
    std::string failure_;
};

// Makes SIGTERM, SIGINT and SIGHUP remove a named temporary of the writer before the program
// ends as the signal would end it. For the program only: tests keep their own handlers.
void sim_catch_signals();

// The date line's text for now: "Fri Dec 25 00:21:14 2026".
std::string sim_date_now();

// Header lines no longer than kMaxHeaderLine: the name of each variable of p as written,
// over-long ones cut and given a numbered suffix "~N" that no other name of the plot has.
// Sets *shortened when any was cut.
std::vector<std::string> raw_header_names(const RawPlot& p, bool* shortened);

}  // namespace korva
