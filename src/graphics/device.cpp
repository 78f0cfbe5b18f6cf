/*
 * Holds a table of devices made of function pointers, "error" first and "VXG" second, and passes
 * Dev calls to the current one's entry. DevStart opens VXG or falls back to the error device,
 * whose operations draw nothing and answer 1. The VXG entries share the session's VxgState, whose
 * open and drawing flags decide what reaches the front end's surface. While the layer is closed or
 * has no surface, lines, text and arcs are dropped and still count as done. A device is opened
 * before its viewport, since opening sets the size that the viewport hands to the graph.
 */
#include "graphics/device.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "graphics/graph.h"
#include "interp/variables.h"
#include "session.h"
#include "util/output.h"

namespace {

// The drawing modes the frame buffer is asked for, best first.
constexpr int kVxgModes[] = {18, 17, 16, 15, 6};
constexpr const char* kTerminalType = "pc";

// ---- The "error" device: refuses everything, silently.

int err_open(Session&) { return 1; }
int err_viewport(Session&, Graph&) { return 1; }
int err_void(Session&) { return 1; }
int err_line(Session&, int, int, int, int) { return 1; }
int err_arc(Session&, int, int, int, double, double) { return 1; }
int err_text(Session&, std::string_view, int, int) { return 1; }
int err_rgb(Session&, int, double, double, double) { return 1; }
int err_dash(Session&, int, int) { return 1; }
int err_select(Session&, int) { return 1; }
int err_d2d(Session&, const Graph&, double, double, double*, double*) { return 1; }

// Only a character request gets an answer of its own kind; the character is 0.
void answer_input(const DevInput& request, DevInput* response) {
    if (!response) return;
    if (request.kind == kDevInputChar) {
        response->kind = kDevInputChar;
        response->value = 0;
    } else {
        response->kind = 0;
    }
}

int err_input(Session&, const DevInput& request, DevInput* response) {
    answer_input(request, response);
    return 1;
}

// ---- The display device "VXG", drawing through the frame-buffer layer.

FrameBuffer* surface(Session& s) { return s.gr.vxg.open ? s.gr.vxg.surface : nullptr; }

// An open layer is reused while the terminal type and the "device" variable match its last
// opening; otherwise vxg_open chooses a mode again. On failure the device's size and counts stay
// as they were.
int vxg_open_device(Session& s) {
    std::string device_name;
    if (!cp_getvar(s, "device", VAR_STRING, &device_name)) device_name.clear();
    VxgState& v = s.gr.vxg;
    if (!v.open || v.terminal_type != kTerminalType || v.device_name != device_name) {
        v.open = false;
        v.terminal_type = kTerminalType;
        v.device_name = device_name;
        if (!vxg_open(s)) return 1;
    }
    DisplayDevice* d = s.gr.current_device;
    d->num_linestyles = kVxgLinestyles;
    d->num_colors = vxg_query(s, 3);
    // The open layer answers 1024 and 768, so the device becomes 1025 by 769 units.
    d->width = vxg_query(s, 1) + 1;
    d->height = vxg_query(s, 2) + 1;
    // A reused layer may still be in drawing mode from an earlier graph; vxg_open_viewport enters
    // it again.
    vxg_leave_drawing(s);
    return 0;
}

int vxg_open_viewport(Session& s, Graph& graph) {
    vxg_enter_drawing(s);
    // gr_init computes its margins from this character cell and gr_layout the plot area from the
    // absolute size, so both must be set here before either runs.
    graph.font_width = vxg_query(s, 33);
    graph.font_height = vxg_query(s, 32);
    graph.absolute = {0, 0, s.gr.current_device->width, s.gr.current_device->height};
    return 0;
}

int vxg_close_device(Session& s) {
    vxg_leave_drawing(s);
    return 0;
}

int vxg_clear_page(Session& s) {
    if (FrameBuffer* fb = surface(s)) fb->set_color_slot(0);
    return 0;
}

int vxg_draw_line(Session& s, int x1, int y1, int x2, int y2) {
    if (FrameBuffer* fb = surface(s)) fb->draw_line(x1, y1, x2, y2);
    return 0;
}

// Reachable only through the table; draws the arc like the grids do.
int vxg_draw_arc(Session& s, int x0, int y0, int radius, double start, double end) {
    vxg_arc(s, x0, y0, radius, start, end);
    return 0;
}

int vxg_draw_text(Session& s, std::string_view text, int x, int y) {
    if (FrameBuffer* fb = surface(s)) fb->draw_text(text, x, y);
    return 0;
}

// These succeed without doing anything. Null entries would instead make the Dev calls report an
// undefined operation.
int vxg_nothing_rgb(Session&, int, double, double, double) { return 0; }
int vxg_nothing_dash(Session&, int, int) { return 0; }
int vxg_nothing(Session&) { return 0; }

// Lines are always drawn solid; any style is accepted.
int vxg_select_linestyle(Session&, int) { return 1; }

// Goes through vxg_color_slot, so a colour number beyond the slots, or a negative one, still
// selects an existing slot.
int vxg_select_color(Session& s, int color) {
    if (FrameBuffer* fb = surface(s)) fb->set_color_slot(vxg_color_slot(color));
    return 1;
}

// No terminal stands behind the display: a character read is refused with a box.
int vxg_read_input(Session& s, const DevInput& request, DevInput* response) {
    if (request.kind == kDevInputChar && s.out.sink) s.out.sink->oops("Something wants inchar()");
    answer_input(request, response);
    return 0;
}

// DevMapsLikeGraph recognises the device by this function's address, and callers may then use
// data_to_device directly. The two must therefore keep giving the same result.
int vxg_data_to_device(Session&, const Graph& graph, double x, double y, double* dev_x,
                       double* dev_y) {
    data_to_device(graph, x, y, dev_x, dev_y);
    return 0;
}

DisplayDevice make_error_device() {
    DisplayDevice d;
    d.name = "error";
    d.open_device = err_open;
    d.open_viewport = err_viewport;
    d.close_device = err_void;
    d.clear_page = err_void;
    d.draw_line = err_line;
    d.draw_arc = err_arc;
    d.draw_text = err_text;
    d.set_color_rgb = err_rgb;
    d.set_dash_pattern = err_dash;
    d.select_linestyle = err_select;
    d.select_color = err_select;
    d.flush = err_void;
    d.track_cursor = err_void;
    d.build_menu = err_void;
    d.build_dialog = err_void;
    d.read_input = err_input;
    d.data_to_device = err_d2d;
    return d;
}

DisplayDevice make_vxg_device() {
    DisplayDevice d;
    d.name = "VXG";
    d.open_device = vxg_open_device;
    d.open_viewport = vxg_open_viewport;
    d.close_device = vxg_close_device;
    d.clear_page = vxg_clear_page;
    d.draw_line = vxg_draw_line;
    d.draw_arc = vxg_draw_arc;
    d.draw_text = vxg_draw_text;
    d.set_color_rgb = vxg_nothing_rgb;
    d.set_dash_pattern = vxg_nothing_dash;
    d.select_linestyle = vxg_select_linestyle;
    d.select_color = vxg_select_color;
    d.flush = vxg_nothing;
    // Null marks the operation as undefined, so it has to be tested before a call.
    d.track_cursor = nullptr;
    d.build_menu = vxg_nothing;
    d.build_dialog = vxg_nothing;
    d.read_input = vxg_read_input;
    d.data_to_device = vxg_data_to_device;
    return d;
}

// The current device, or the "error" device before any was chosen.
DisplayDevice& current(Session& s) {
    if (!s.gr.current_device) s.gr.current_device = &s.gr.devices.front();
    return *s.gr.current_device;
}

// Answers 1 like the error device, so a caller that tests for 0 sees an undefined operation as a
// failure.
int not_defined(Session& s) {
    internal_error(s, string_printf("This operation is not defined for display type %s.",
                                    current(s).name.c_str()));
    return 1;
}

}  // namespace

GraphState::GraphState() {
    // The error device must stay first, because current() and a failed DevFind fall back to the
    // front of the table. current_device points into the table and is therefore set once both
    // entries are in.
    devices.push_back(make_error_device());
    devices.push_back(make_vxg_device());
    current_device = &devices.front();
}

// Clearing through graph_table_clear takes the chains apart in a loop; left to the members' own
// destructors, a long chain would be destroyed recursively.
GraphState::~GraphState() { graph_table_clear(*this); }

DisplayDevice* DevFind(Session& s, std::string_view name) {
    for (DisplayDevice& d : s.gr.devices)
        if (d.name == name) return &d;
    // A string_view need not end in a null character, so its length is passed along.
    internal_error(
        s, string_printf("Can't find device %.*s.", static_cast<int>(name.size()), name.data()));
    return &s.gr.devices.front();
}

void DevStart(Session& s) {
    s.gr.current_device = DevFind(s, "VXG");
    if (!s.gr.current_device->open_device || s.gr.current_device->open_device(s) != 0) {
        out_errorf(s, s.cp.err_stream, "Warning: can't initialize display device for graphics.\n");
        // The error device also refuses open_viewport, so after a failed start DevOpenViewport
        // answers 1 and gr_init gives up.
        s.gr.current_device = DevFind(s, "error");
    }
}

// Like the Dev calls below, this runs the current device's entry and hands back its answer; a null
// entry is reported through not_defined and answers 1.
int DevOpenViewport(Session& s, Graph& graph) {
    DisplayDevice& d = current(s);
    return d.open_viewport ? d.open_viewport(s, graph) : not_defined(s);
}

int DevClose(Session& s) {
    DisplayDevice& d = current(s);
    return d.close_device ? d.close_device(s) : not_defined(s);
}

int DevClearPage(Session& s) {
    DisplayDevice& d = current(s);
    return d.clear_page ? d.clear_page(s) : not_defined(s);
}

int DevDrawLine(Session& s, int x1, int y1, int x2, int y2) {
    DisplayDevice& d = current(s);
    return d.draw_line ? d.draw_line(s, x1, y1, x2, y2) : not_defined(s);
}

int DevDrawText(Session& s, std::string_view text, int x, int y) {
    DisplayDevice& d = current(s);
    return d.draw_text ? d.draw_text(s, text, x, y) : not_defined(s);
}

int DevSetColorRgb(Session& s, int color, double red, double green, double blue) {
    DisplayDevice& d = current(s);
    return d.set_color_rgb ? d.set_color_rgb(s, color, red, green, blue) : not_defined(s);
}

int DevSetDashPattern(Session& s, int style, int pattern) {
    DisplayDevice& d = current(s);
    return d.set_dash_pattern ? d.set_dash_pattern(s, style, pattern) : not_defined(s);
}

int DevSelectLinestyle(Session& s, int style) {
    DisplayDevice& d = current(s);
    return d.select_linestyle ? d.select_linestyle(s, style) : not_defined(s);
}

int DevSelectColor(Session& s, int color) {
    DisplayDevice& d = current(s);
    return d.select_color ? d.select_color(s, color) : not_defined(s);
}

int DevFlush(Session& s) {
    DisplayDevice& d = current(s);
    return d.flush ? d.flush(s) : not_defined(s);
}

int DevReadInput(Session& s, const DevInput& request, DevInput* response) {
    DisplayDevice& d = current(s);
    return d.read_input ? d.read_input(s, request, response) : not_defined(s);
}

int DevDataToDevice(Session& s, const Graph& graph, double x, double y, double* dev_x,
                    double* dev_y) {
    DisplayDevice& d = current(s);
    return d.data_to_device ? d.data_to_device(s, graph, x, y, dev_x, dev_y) : not_defined(s);
}

// False for the error device, whose own mapping answers 1 and leaves the outputs unwritten.
bool DevMapsLikeGraph(Session& s) { return current(s).data_to_device == vxg_data_to_device; }

// Colours 1 to 14 take slots 14 down to 1 and colour 15 slot 15, repeating every 15 colours.
int vxg_color_slot(int color) {
    if (color <= 0) return 0;
    // The remainder is 0 to 14, so the result stays within 1 to 15. Colour 1 gives 16 - (1 + 1) =
    // 14, colour 15 gives 16 - (0 + 1) = 15, and colour 16 is back at 14. Slot 0 is left to colour
    // numbers of 0 and below.
    return kVxgColorSlots - (color % (kVxgColorSlots - 1) + 1);
}

void vxg_set_surface(Session& s, FrameBuffer* surface) {
    // Must come before the pointer changes, so that the old surface is the one told to leave
    // drawing mode. The old surface therefore still has to exist here.
    vxg_leave_drawing(s);
    s.gr.vxg.surface = surface;
    // A closed layer makes the next vxg_open_device choose a mode again, even with an unchanged
    // device name.
    s.gr.vxg.open = false;
    s.gr.vxg.drawing = false;
}

bool vxg_open(Session& s) {
    VxgState& v = s.gr.vxg;
    v.open = false;
    v.drawing = false;
    if (!v.surface) {
        // A front end that shows no pictures attaches no surface: drawing goes nowhere.
        v.mode = kVxgModes[0];
        v.open = true;
    } else {
        // The first mode the surface accepts wins, so the order of kVxgModes is the order of
        // preference.
        for (int mode : kVxgModes) {
            if (v.surface->select_mode(mode)) {
                v.mode = mode;
                v.open = true;
                break;
            }
        }
    }
    if (!v.open) {
        out_fprintf(s, s.cp.out_stream, "Can't initialize graphics.\n");
        return false;
    }
    // vxg_leave_drawing does nothing unless the drawing flag is set. Setting it first makes the
    // call reach the surface, and the layer ends up open but not drawing.
    v.drawing = true;
    vxg_leave_drawing(s);
    return true;
}

int vxg_query(Session& s, int code) {
    VxgState& v = s.gr.vxg;
    if (!v.open) {
        // A failed opening gives -1, the same answer as an unknown code, so a caller cannot tell
        // the two apart.
        if (!vxg_open(s)) return -1;
        vxg_leave_drawing(s);
    }
    switch (code) {
        case 1:
            return kVxgWidth;
        case 2:
            return kVxgHeight;
        case 3:
            return kVxgColorSlots - 1;
        case 6:
            return kVxgLinestyles;
        case 32:
            return kVxgCharHeight;
        case 33:
            return kVxgCharWidth;
        case 31:
        case 37:
            return 0;
        case 36:
        case 43:
            return 1;
        default:
            return -1;
    }
}

// The drawing flag pairs this with vxg_leave_drawing: repeated calls, and calls on a closed layer,
// are not passed on, so the surface sees one enter for one leave.
void vxg_enter_drawing(Session& s) {
    VxgState& v = s.gr.vxg;
    if (!v.open || v.drawing) return;
    v.drawing = true;
    if (v.surface) v.surface->enter_drawing();
}

void vxg_leave_drawing(Session& s) {
    VxgState& v = s.gr.vxg;
    if (!v.open || !v.drawing) return;
    v.drawing = false;
    if (v.surface) v.surface->leave_drawing();
}

void vxg_arc(Session& s, int x, int y, int radius, double start, double end) {
    if (FrameBuffer* fb = surface(s)) fb->draw_arc(x, y, radius, start, end);
}

FrameBuffer* vxg_styled_surface(Session& s) { return surface(s); }
