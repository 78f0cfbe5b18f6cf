// Where -o sends the graphs: the picture writer, loaded as a module on a thread of its own from
// the start of the run, so that Qt comes up while the data loads. The surface handed to the
// display device opens the writer at its first use.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "graphics/device.h"
#include "pictures/picture_module.h"

struct Session;

class Pictures {
  public:
    Pictures();
    ~Pictures();
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;

    // Points the display device at the pictures of the size to be written to file, or at
    // fallback when file is empty. False (after a message) when no pictures can be written to
    // the file.
    bool open(Session& s, const std::string& file, const PictureSize& size, FrameBuffer* fallback);
    // The surface the graphs are drawn on: the pictures', or without them the fallback.
    FrameBuffer* surface();
    // Writes a picture still open and detaches the writer; false when a file failed.
    bool close();

  private:
    // Forwards to the writer's surface, opening the writer first.
    class Deferred : public FrameBuffer {
      public:
        explicit Deferred(Pictures& owner) : owner_(owner) {}
        bool select_mode(int mode) override;
        void enter_drawing() override;
        void leave_drawing() override;
        void set_color_slot(int slot) override;
        void draw_line(int x1, int y1, int x2, int y2) override;
        void draw_text(std::string_view text, int x, int y) override;
        void draw_arc(int x, int y, int radius, double start, double end) override;
        // The styled drawing goes to the writer's surface as well (the queries open it).
        bool styled() const override;
        double unit_aspect() const override;
        double size_scale() const override;
        void set_pen(const StylePen& pen) override;
        void draw_polyline(const double* xy, std::size_t n) override;
        void fill_rect(double x, double y, double width, double height, std::uint32_t rgb) override;
        void draw_mark(double x, double y, MarkShape shape, double size) override;
        void draw_styled_text(std::string_view text, double x, double y,
                              const TextStyle& style) override;
        double text_width(std::string_view text, const TextStyle& style) const override;
        void draw_ellipse_arc(double x, double y, double rx, double ry, double start,
                              double end) override;
        void set_clip_rect(double left, double bottom, double right, double top) override;
        void set_clip_circle(double x, double y, double r) override;
        void clear_clip() override;

      private:
        Pictures& owner_;
    };

    // The writer's surface, the writer opened at the first call; null when it cannot be had
    // (said once).
    FrameBuffer* target();
    // The module thread: loads the module and sets up Qt, and takes Qt down when asked.
    void run_module(const std::string& path);
    // The same without a thread of its own: Qt is taken down by close().
    void run_module_now(const std::string& path);
    void load_module(const std::string& path);

    Session* session_ = nullptr;
    std::string file_;
    PictureSize size_;
    FrameBuffer* fallback_ = nullptr;
    Deferred deferred_;
    std::unique_ptr<PictureWriter> writer_;
    bool writer_failed_ = false;  // told, and every later picture goes nowhere
    bool any_failed_ = false;

    std::thread module_thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool module_ready_ = false;  // the thread has done what it could: see open_ and problem_
    std::string late_module_;    // the module to load at the first picture, when not yet
    bool module_stop_ = false;
    PictureModuleOpen open_ = nullptr;  // the module's entries, once it is loaded
    PictureModuleStop stop_ = nullptr;
    void* handle_ = nullptr;  // what its start gave, for its stop
    std::string problem_;     // why the module could not be had
};
