#include "cli/pictures.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "cli/leak_check.h"
#include "session.h"
#include "util/memory.h"

namespace {

constexpr const char* kModuleName = "marvik_pictures.so";

// The folder the program lies in, with its final "/"; "" when it cannot be told.
std::string program_folder() {
    std::string path(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return "";
    path.resize(static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

// The module beside the program (a build tree), else where the installed tree keeps it; ""
// when neither is there.
std::string module_path() {
    std::string folder = program_folder();
    if (folder.empty()) return "";
    for (std::string path :
         {folder + kModuleName, folder + MARVIK_PICTURE_MODULE_DIR + "/" + kModuleName}) {
        if (access(path.c_str(), R_OK) == 0) return path;
    }
    return "";
}

}  // namespace

Pictures::Pictures() : deferred_(*this) {}

// Memory that must be free at the start of a run for Qt to come up beside the load.
constexpr std::size_t kEarlyModuleMemory = std::size_t{512} << 20;

Pictures::~Pictures() { close(); }

bool Pictures::open(Session& s, const std::string& file, const PictureSize& size,
                    FrameBuffer* fallback) {
    fallback_ = fallback;
    if (file.empty()) {
        vxg_set_surface(s, fallback);
        return true;
    }
    std::string problem = picture_name_problem(file);
    if (!problem.empty()) {
        std::fprintf(stderr, "marvik: %s\n", problem.c_str());
        return false;
    }
    std::string path = module_path();
    if (path.empty()) {
        std::fprintf(stderr, "marvik: this build writes no pictures (%s)\n", file.c_str());
        return false;
    }
    // Qt keeps the fonts a thread other than its own drew with until that thread ends, and
    // this one ends with the process: builds that check for leaks set up Qt here. With little
    // memory to spare Qt comes up only for the first picture, once the data and the graph have
    // had theirs: its font set-up does not survive running out beside the load.
    if (mem_available() < kEarlyModuleMemory) {
        late_module_ = path;
    } else if (kLeakChecked) {
        run_module_now(path);
    } else {
        try {
            module_thread_ = std::thread(&Pictures::run_module, this, path);
        } catch (const std::system_error&) {
            run_module_now(path);
        }
    }
    session_ = &s;
    file_ = file;
    size_ = size;
    vxg_set_surface(s, &deferred_);
    return true;
}

FrameBuffer* Pictures::surface() { return session_ ? &deferred_ : fallback_; }

bool Pictures::close() {
    if (!session_) return true;
    if (writer_) {
        writer_->finish();
        for (const std::string& name : writer_->failed()) {
            std::fprintf(stderr, "marvik: can't write the picture %s\n", name.c_str());
            any_failed_ = true;
        }
    }
    vxg_set_surface(*session_, nullptr);
    session_ = nullptr;
    writer_.reset();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        module_stop_ = true;
    }
    changed_.notify_all();
    if (module_thread_.joinable()) module_thread_.join();
    if (stop_) stop_(handle_);
    stop_ = nullptr;
    return !any_failed_;
}

void Pictures::run_module(const std::string& path) {
    load_module(path);
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return module_stop_; });
    // Qt is taken down on the thread that set it up.
    if (stop_) stop_(handle_);
    stop_ = nullptr;
}

void Pictures::run_module_now(const std::string& path) { load_module(path); }

void Pictures::load_module(const std::string& path) {
    // Every symbol is bound now, on this thread, not at its first call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    PictureModuleStart start = nullptr;
    PictureModuleStop stop = nullptr;
    PictureModuleOpen open = nullptr;
    std::string problem;
    if (!module) {
        const char* why = dlerror();
        problem = "can't load the picture writer: " + std::string(why ? why : path);
    } else {
        start = reinterpret_cast<PictureModuleStart>(dlsym(module, kPictureModuleStart));
        stop = reinterpret_cast<PictureModuleStop>(dlsym(module, kPictureModuleStop));
        open = reinterpret_cast<PictureModuleOpen>(dlsym(module, kPictureModuleOpen));
        if (!start || !stop || !open)
            problem = "the picture writer " + path + " is not this program's";
    }
    void* handle = problem.empty() ? start() : nullptr;
    // The module stays loaded: Qt's own handlers run at the end of the process.
    std::lock_guard<std::mutex> lock(mutex_);
    problem_ = problem;
    if (problem.empty()) {
        open_ = open;
        stop_ = stop;
        handle_ = handle;
    }
    module_ready_ = true;
    changed_.notify_all();
}

FrameBuffer* Pictures::target() {
    if (writer_) return writer_->surface();
    if (writer_failed_ || !session_) return nullptr;
    PictureModuleOpen open = nullptr;
    std::string problem;
    if (!late_module_.empty()) {
        run_module_now(late_module_);
        late_module_.clear();
    }
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return module_ready_; });
        open = open_;
        problem = problem_;
    }
    std::string error;
    PictureWriter* writer = open ? open(file_, size_, &error) : nullptr;
    if (!writer) {
        std::fprintf(stderr, "marvik: %s\n", (open ? error : problem).c_str());
        writer_failed_ = true;
        any_failed_ = true;
        return nullptr;
    }
    writer_.reset(writer);
    return writer_->surface();
}

// The device is opened at start-up, long before the first picture: the writer's surface takes
// every mode, so the answer needs no writer yet.
bool Pictures::Deferred::select_mode(int mode) {
    if (owner_.writer_) return owner_.writer_->surface()->select_mode(mode);
    return true;
}

void Pictures::Deferred::enter_drawing() {
    if (FrameBuffer* t = owner_.target()) t->enter_drawing();
}

void Pictures::Deferred::leave_drawing() {
    // Nothing is being drawn before the writer is there.
    if (owner_.writer_) owner_.writer_->surface()->leave_drawing();
}

void Pictures::Deferred::set_color_slot(int slot) {
    if (FrameBuffer* t = owner_.target()) t->set_color_slot(slot);
}

void Pictures::Deferred::draw_line(int x1, int y1, int x2, int y2) {
    if (FrameBuffer* t = owner_.target()) t->draw_line(x1, y1, x2, y2);
}

void Pictures::Deferred::draw_text(std::string_view text, int x, int y) {
    if (FrameBuffer* t = owner_.target()) t->draw_text(text, x, y);
}

void Pictures::Deferred::draw_arc(int x, int y, int radius, double start, double end) {
    if (FrameBuffer* t = owner_.target()) t->draw_arc(x, y, radius, start, end);
}

bool Pictures::Deferred::styled() const {
    FrameBuffer* t = owner_.target();
    return t ? t->styled() : FrameBuffer::styled();
}

double Pictures::Deferred::unit_aspect() const {
    FrameBuffer* t = owner_.target();
    return t ? t->unit_aspect() : FrameBuffer::unit_aspect();
}

double Pictures::Deferred::size_scale() const {
    FrameBuffer* t = owner_.target();
    return t ? t->size_scale() : FrameBuffer::size_scale();
}

void Pictures::Deferred::set_pen(const StylePen& pen) {
    if (FrameBuffer* t = owner_.target()) t->set_pen(pen);
}

void Pictures::Deferred::draw_polyline(const double* xy, std::size_t n) {
    if (FrameBuffer* t = owner_.target()) t->draw_polyline(xy, n);
}

void Pictures::Deferred::fill_rect(double x, double y, double width, double height,
                                   std::uint32_t rgb) {
    if (FrameBuffer* t = owner_.target()) t->fill_rect(x, y, width, height, rgb);
}

void Pictures::Deferred::draw_mark(double x, double y, MarkShape shape, double size) {
    if (FrameBuffer* t = owner_.target()) t->draw_mark(x, y, shape, size);
}

void Pictures::Deferred::draw_styled_text(std::string_view text, double x, double y,
                                          const TextStyle& style) {
    if (FrameBuffer* t = owner_.target()) t->draw_styled_text(text, x, y, style);
}

double Pictures::Deferred::text_width(std::string_view text, const TextStyle& style) const {
    FrameBuffer* t = owner_.target();
    return t ? t->text_width(text, style) : FrameBuffer::text_width(text, style);
}

void Pictures::Deferred::draw_ellipse_arc(double x, double y, double rx, double ry, double start,
                                          double end) {
    if (FrameBuffer* t = owner_.target()) t->draw_ellipse_arc(x, y, rx, ry, start, end);
}

void Pictures::Deferred::set_clip_rect(double left, double bottom, double right, double top) {
    if (FrameBuffer* t = owner_.target()) t->set_clip_rect(left, bottom, right, top);
}

void Pictures::Deferred::set_clip_circle(double x, double y, double r) {
    if (FrameBuffer* t = owner_.target()) t->set_clip_circle(x, y, r);
}

void Pictures::Deferred::clear_clip() {
    if (FrameBuffer* t = owner_.target()) t->clear_clip();
}
