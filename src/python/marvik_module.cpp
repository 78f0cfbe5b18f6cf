// marvik: the Python module. Reads rawfiles into plots whose vectors are read-only numpy
// arrays viewing the values the reader made (no copy), runs command lines and expressions in a
// session of its own, draws plot lines into pictures and writes rawfiles.
// Every array of a loaded file keeps the file's values alive as long as Python holds it.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <clocale>
#include <complex>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/device.h"
#include "interp/startup.h"
#include "pictures/picture_output.h"
#include "rawfile/raw_data.h"
#include "rawfile/rawfile.h"
#include "session.h"
#include "util/output.h"
#include "vectors/evaluate.h"
#include "vectors/parse.h"
#include "vectors/types.h"
#include "vectors/value_file.h"
#include "vectors/vectors.h"

namespace py = pybind11;

namespace {

static_assert(sizeof(Complex) == sizeof(std::complex<double>),
              "complex values are viewed as numpy complex128");

// Keeps what the core says apart: ordinary output, and reports (errors, warnings, notes).
class ModuleSink : public OutputSink {
  public:
    void report(OutKind kind, std::string_view text) override {
        (kind == OutKind::Output ? output : reports).append(text);
    }
    void message_box(std::string_view text) override { reports.append(text); }
    void show_listing(std::string_view text, bool) override {
        for (char c : text)
            if (c != '\r') output.push_back(c);
    }
    std::optional<std::string> prompt(std::string_view, std::string_view) override {
        return std::nullopt;
    }
    void clear() {
        output.clear();
        reports.clear();
    }
    std::string output;
    std::string reports;
};

// A session with its sink, streams set as the programs set them.
struct Core {
    explicit Core(bool startup) {
        session.out.sink = &sink;
        if (startup) {
            cp_startup(session);
        } else {
            session.cp.in_stream = stdin;
            session.cp.out_stream = stdout;
            session.cp.err_stream = stderr;
        }
    }
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;
    Session session;
    ModuleSink sink;
};

PyObject* g_error = nullptr;
PyObject* g_warning = nullptr;

std::string without_final_newline(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

[[noreturn]] void raise_error(const std::string& message) {
    PyErr_SetString(g_error, without_final_newline(message).c_str());
    throw py::error_already_set();
}

// Hands the reports gathered to Python: as marvik.Error when failed, else as warnings.
void deliver_reports(ModuleSink& sink, bool failed, const std::string& fallback) {
    std::string reports = std::move(sink.reports);
    sink.reports.clear();
    if (failed) raise_error(reports.empty() ? fallback : reports);
    if (!reports.empty() && PyErr_WarnEx(g_warning, without_final_newline(reports).c_str(), 1) < 0)
        throw py::error_already_set();
}

// A read-only numpy array over one block of values, which it holds: the block never changes
// (a later change of the vector goes to a block of its own) and lives as long as the array.
template <class T, class Element>
py::array view_block(std::shared_ptr<const std::vector<T>> block) {
    const auto* data = reinterpret_cast<const Element*>(block->data());
    std::size_t n = block->size();
    auto* keep = new std::shared_ptr<const std::vector<T>>(std::move(block));
    py::capsule base(
        keep, [](void* p) { delete static_cast<std::shared_ptr<const std::vector<T>>*>(p); });
    py::array array = py::array_t<Element>({n}, {sizeof(Element)}, data, base);
    array.attr("flags").attr("writeable") = false;
    return array;
}

py::array view_values(const Vector& v) {
    if (v.is_real()) return view_block<double, double>(v.real_data.share());
    return view_block<Complex, std::complex<double>>(v.complex_data.share());
}

// A plot as Python sees it: its names, and its vectors in the file's order.
struct PyPlot {
    std::string name;   // the short name (tran1); empty for a plot made in Python
    std::string title;  // the Title line
    std::string date;
    std::string kind;  // the analysis ("Transient Analysis")
    std::optional<std::string> scale;
    py::dict vectors;  // name -> numpy array
    py::dict types;    // name -> type name ("time", "voltage", ...)
};

// The plot with its vectors viewed; owner gives the type names.
PyPlot make_plot(const Plot& plot, const Core& owner) {
    PyPlot p;
    p.name = plot.short_name;
    p.title = plot.title;
    p.date = plot.date;
    p.kind = plot.analysis_name;
    if (plot.scale) p.scale = plot.scale->name;
    // The plot keeps its vectors newest first, the reverse of the file's order.
    for (auto it = plot.vectors.rbegin(); it != plot.vectors.rend(); ++it) {
        const Vector* v = it->get();
        p.vectors[py::str(v->name)] = view_values(*v);
        const char* type = type_name(owner.session, v->type);
        p.types[py::str(v->name)] = type ? type : "notype";
    }
    return p;
}

// The plots registered in core since the first `before` were there, oldest first.
std::vector<PyPlot> plots_since(const Core& core, std::size_t before) {
    std::vector<PyPlot> out;
    const auto& list = core.session.vec.plot_list;
    // The newest plot is at the front of the list.
    for (std::size_t i = list.size() - before; i-- > 0;) out.push_back(make_plot(*list[i], core));
    return out;
}

std::size_t plot_count(const Core& core) { return core.session.vec.plot_list.size(); }

// Makes the values of the newest plots that a binary file gives on first use, several vectors
// at a time (each is read on its own from the file).
void make_values(Session& s, std::size_t plots) {
    std::vector<const Vector*> todo;
    for (std::size_t i = 0; i < plots; i++)
        for (const auto& v : s.vec.plot_list[i]->vectors)
            if (v->is_real() ? v->real_data.is_unmade() : v->complex_data.is_unmade())
                todo.push_back(v.get());
    unsigned threads =
        static_cast<unsigned>(std::min<std::size_t>(todo.size(), raw_usable_cores()));
    raw_run_parallel(threads, [&](unsigned t) {
        for (std::size_t i = t; i < todo.size(); i += threads) {
            if (todo[i]->is_real())
                todo[i]->real_data.values();
            else
                todo[i]->complex_data.values();
        }
    });
}

// The first vector of the newest plots whose values could not be made; null when none.
const Vector* unmade_vector(const Session& s, std::size_t plots) {
    for (std::size_t i = 0; i < plots; i++)
        for (const auto& v : s.vec.plot_list[i]->vectors)
            if (v->is_real() ? v->real_data.is_unmade() : v->complex_data.is_unmade())
                return v.get();
    return nullptr;
}

// Reads path into core; the plots it gave, or marvik.Error when it gave none.
std::vector<PyPlot> load_into(Core& core, const std::string& path) {
    std::size_t before = plot_count(core);
    {
        py::gil_scoped_release unlocked;
        core.session.vec.reloading = true;  // no announcements: Python gets the plots
        // Every vector becomes an array at once, so the section is read whole, in one pass.
        const std::uint64_t min_bytes = core.session.vec.unmade_min_bytes;
        core.session.vec.unmade_min_bytes = UINT64_MAX;
        db_load_file(core.session, path);
        core.session.vec.unmade_min_bytes = min_bytes;
        core.session.vec.reloading = false;
        make_values(core.session, plot_count(core) - before);
        vec_report_files(core.session);
    }
    core.sink.output.clear();
    bool failed = plot_count(core) == before;
    deliver_reports(core.sink, failed, "Error: no data read from " + path);
    // Arrays that read as empty where the file holds values would be wrong answers.
    if (const Vector* v = unmade_vector(core.session, plot_count(core) - before))
        raise_error("Error: not enough memory for " + v->name);
    return plots_since(core, before);
}

std::vector<PyPlot> load(const std::string& path) {
    Core core(false);
    return load_into(core, path);
}

// The values of a Python array-like as a vector named name.
std::unique_ptr<Vector> vector_from(Session& s, const std::string& name, const py::handle& data,
                                    const std::string& type) {
    auto v = std::make_unique<Vector>();
    v->name = name;
    v->type = type_index(s, type);
    py::array any = py::array::ensure(data);
    if (!any || any.ndim() != 1)
        raise_error("Error: vector " + name + " is not a one-dimensional array of numbers");
    if (py::isinstance<py::array_t<std::complex<double>>>(any) || any.dtype().kind() == 'c') {
        auto values = py::array_t<std::complex<double>, py::array::forcecast>::ensure(any);
        v->flags = FLAG_COMPLEX | FLAG_PERMANENT;
        v->complex_data.resize(values.size());
        for (py::ssize_t i = 0; i < values.size(); i++)
            v->complex_data.edit()[i] = {values.at(i).real(), values.at(i).imag()};
    } else {
        auto values = py::array_t<double, py::array::forcecast>::ensure(any);
        if (!values) raise_error("Error: vector " + name + " does not hold numbers");
        v->flags = FLAG_REAL | FLAG_PERMANENT;
        v->real_data.assign(values.data(), values.data() + values.size());
    }
    return v;
}

// The type a vector of that name most likely has, for plots made without types.
std::string guessed_type(const std::string& name) {
    if (name == "time" || name == "frequency") return name;
    if (name.rfind("v(", 0) == 0) return "voltage";
    if (name.rfind("i(", 0) == 0) return "current";
    return "";
}

// Writes a plot (loaded, or made in Python) as a rawfile the programs read.
void write_plot(const std::string& path, const PyPlot& p, bool binary) {
    Core core(false);
    Session& s = core.session;
    std::string kind = p.kind.empty() ? "unknown" : p.kind;
    auto plot = plot_create(s, kind);
    plot->analysis_name = kind;
    plot->title = p.title;
    plot->date = p.date.empty() ? date_now() : p.date;
    if (p.vectors.empty()) raise_error("Error: plot has no vectors");
    std::vector<std::unique_ptr<Vector>> vecs;
    for (auto item : p.vectors) {
        std::string name = py::str(item.first);
        std::string type = p.types.contains(item.first) ? std::string(py::str(p.types[item.first]))
                                                        : guessed_type(name);
        auto v = vector_from(s, name, item.second, type);
        if (!vecs.empty() && v->length() != vecs.front()->length())
            raise_error("Error: vector " + name + " has " + std::to_string(v->length()) +
                        " values, " + vecs.front()->name + " " +
                        std::to_string(vecs.front()->length()));
        v->plot = plot.get();
        vecs.push_back(std::move(v));
    }
    // The scale is written first: the one named, else the first vector.
    Vector* scale = vecs.front().get();
    if (p.scale) {
        scale = nullptr;
        for (auto& v : vecs)
            if (v->name == *p.scale) scale = v.get();
        if (!scale) raise_error("Error: no vector " + *p.scale + " for the scale");
    }
    // A plot keeps its vectors newest first, the reverse of the file's order.
    for (auto it = vecs.rbegin(); it != vecs.rend(); ++it) plot->vectors.push_back(std::move(*it));
    plot->scale = scale;
    int failures = s.out.failures;
    {
        py::gil_scoped_release unlocked;
        raw_write(s, path, plot.get(), false, binary);
    }
    deliver_reports(core.sink, s.out.failures != failures, "");
}

// marvik.Session: the command language, as the terminal program runs it.
class PySession {
  public:
    PySession() : core_(std::make_unique<Core>(true)) { core_->sink.clear(); }

    std::string run(const std::string& line) { return run_on(line, nullptr); }

    // The arrays keep the values as loaded, whatever later commands change or destroy.
    std::vector<PyPlot> load(const std::string& path) { return load_into(*core_, path); }

    py::array eval(const std::string& expr) {
        Session& s = core_->session;
        int failures = s.out.failures;
        py::array result;
        ParseNodePtr tree = parse_expressions_text(s, expr, true);
        if (tree && tree->next) raise_error("Error: eval takes one expression, not several");
        Vector* v = tree ? ft_evaluate(s, tree.get()) : nullptr;
        if (v) result = view_values(*v);  // the values outlive the temporary
        tree.reset();
        vec_gc(s);
        core_->sink.output.clear();
        deliver_reports(core_->sink, !v || s.out.failures != failures,
                        "Error: cannot evaluate " + expr);
        return result;
    }

    // Draws the line's graphs into file (the second and later as file-2, file-3, ...);
    // the names of the pictures written.
    std::vector<std::string> plot(const std::string& line, const std::string& file, int width,
                                  int height, int dpi) {
        std::string error;
        PictureSize size{width, height, dpi};
        std::unique_ptr<PictureOutput> pictures = PictureOutput::open(file, &error, size);
        if (!pictures) raise_error("Error: " + error);
        run_on(line, pictures->surface());
        pictures->finish();
        if (!pictures->failed().empty())
            raise_error("Error: cannot write " + pictures->failed().front());
        if (pictures->written().empty()) raise_error("Error: no graph drawn by " + line);
        return pictures->written();
    }

  private:
    std::string run_on(const std::string& line, FrameBuffer* surface) {
        Session& s = core_->session;
        int failures = s.out.failures;
        {
            py::gil_scoped_release unlocked;
            session_run_line(s, {&s.gr.own_window, surface, true, false}, line);
        }
        vxg_set_surface(s, nullptr);
        std::string output = std::move(core_->sink.output);
        core_->sink.output.clear();
        deliver_reports(core_->sink, s.out.failures != failures, "Error: " + line + " failed");
        return output;
    }

    std::unique_ptr<Core> core_;
};

}  // namespace

PYBIND11_MODULE(marvik, m) {
    std::setlocale(LC_NUMERIC, "C");
    m.doc() = "Circuit-simulation results: rawfiles as numpy arrays, and the command language.";
    static py::exception<std::runtime_error> error(m, "Error");
    g_error = error.ptr();
    static py::exception<std::runtime_error> warning(m, "Warning", PyExc_UserWarning);
    g_warning = warning.ptr();

    py::class_<PyPlot>(m, "Plot", "One plot of a rawfile: the vectors of one analysis.")
        .def(py::init([](std::string kind, py::dict vectors, std::string title, std::string date,
                         std::optional<std::string> scale, py::dict types) {
                 PyPlot p;
                 p.kind = std::move(kind);
                 p.vectors = std::move(vectors);
                 p.title = std::move(title);
                 p.date = std::move(date);
                 p.scale = std::move(scale);
                 p.types = std::move(types);
                 return p;
             }),
             py::arg("kind"), py::arg("vectors"), py::arg("title") = "", py::arg("date") = "",
             py::arg("scale") = py::none(), py::arg("types") = py::dict())
        .def_readonly("name", &PyPlot::name)
        .def_readonly("title", &PyPlot::title)
        .def_readonly("date", &PyPlot::date)
        .def_readonly("kind", &PyPlot::kind)
        .def_readonly("scale", &PyPlot::scale)
        .def_readonly("vectors", &PyPlot::vectors)
        .def_readonly("types", &PyPlot::types)
        .def("__getitem__", [](const PyPlot& p, py::str name) { return p.vectors[name]; })
        .def("__contains__", [](const PyPlot& p, py::str name) { return p.vectors.contains(name); })
        .def("__len__", [](const PyPlot& p) { return p.vectors.size(); })
        .def("__iter__", [](const PyPlot& p) { return py::iter(p.vectors); })
        .def("__repr__", [](const PyPlot& p) {
            return "<marvik.Plot " + (p.name.empty() ? p.kind : p.name) + ": " +
                   std::to_string(p.vectors.size()) + " vectors>";
        });

    m.def("load", &load, py::arg("path"),
          "Reads a rawfile; its plots, oldest first, with read-only arrays over its values.");
    m.def("write", &write_plot, py::arg("path"), py::arg("plot"), py::arg("binary") = true,
          "Writes a plot as a rawfile (binary by default), its scale first.");

    py::class_<PySession>(m, "Session", "The command language, as the terminal program runs it.")
        .def(py::init<>())
        .def("run", &PySession::run, py::arg("line"),
             "Runs a command line; its output. A failed command raises marvik.Error.")
        .def("load", &PySession::load, py::arg("path"),
             "Loads a rawfile into the session; its plots (arrays copied).")
        .def("eval", &PySession::eval, py::arg("expr"),
             "The values of one expression over the session's vectors.")
        .def("plot", &PySession::plot, py::arg("line"), py::arg("file"), py::arg("width") = 0,
             py::arg("height") = 0, py::arg("dpi") = 0,
             "Runs a plot line into a picture (.png, .svg, .pdf); the files written.");
}
