// The device layer: the table of display devices, the current device and the Dev... calls
// through which all drawing goes, and the VXG frame-buffer layer behind the display device.
// The frame buffer itself is a FrameBuffer supplied (and owned) by the front end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct Session;
struct Graph;

// A request to, or an answer from, a device's read_input: kind, then its value.
struct DevInput {
    int kind = 0;
    int value = 0;
};
constexpr int kDevInputChar = 2;  // read one character

// A device: its name, size, style counts and operations. Operations answer an int; for
// open_device and open_viewport 0 is success and 1 failure. A null operation is one the device
// does not define.
struct DisplayDevice {
    std::string name;
    int min_x = 0;
    int min_y = 0;
    int width = 0;
    int height = 0;
    int num_linestyles = 0;
    int num_colors = 0;
    int (*open_device)(Session&) = nullptr;
    int (*open_viewport)(Session&, Graph&) = nullptr;
    int (*close_device)(Session&) = nullptr;
    int (*clear_page)(Session&) = nullptr;
    int (*draw_line)(Session&, int x1, int y1, int x2, int y2) = nullptr;
    int (*draw_arc)(Session&, int x0, int y0, int radius, double start, double end) = nullptr;
    int (*draw_text)(Session&, std::string_view text, int x, int y) = nullptr;
    int (*set_color_rgb)(Session&, int color, double red, double green, double blue) = nullptr;
    int (*set_dash_pattern)(Session&, int style, int pattern) = nullptr;
    int (*select_linestyle)(Session&, int style) = nullptr;
    int (*select_color)(Session&, int color) = nullptr;
    int (*flush)(Session&) = nullptr;
    int (*track_cursor)(Session&) = nullptr;
    int (*build_menu)(Session&) = nullptr;
    int (*build_dialog)(Session&) = nullptr;
    int (*read_input)(Session&, const DevInput& request, DevInput* response) = nullptr;
    // Device coordinates in double precision (see data_to_device in graph.h).
    int (*data_to_device)(Session&, const Graph&, double x, double y, double* dev_x,
                          double* dev_y) = nullptr;
};

// ---- Styled drawing: what the modern graph style draws with.
// Coordinates are the frame buffer's logical units (1024 x 768, y upwards) in double precision;
// pen widths and text sizes are in logical y units. Colours are 0xRRGGBB.

enum class DashPattern : int {
    Solid = 0,
    Dash = 1,
    Dot = 2,
    DashDot = 3,
    LongDash = 4,
    DashDotDot = 5
};
enum class MarkShape : int {
    Circle = 0,
    Square = 1,
    Triangle = 2,
    Diamond = 3,
    Cross = 4,
    Plus = 5
};
enum class TextAlignH : int { Left = 0, Center = 1, Right = 2 };
// Baseline: the text's baseline at y; the others the box's bottom, middle or top.
enum class TextAlignV : int { Baseline = 0, Bottom = 1, Middle = 2, Top = 3 };

struct StylePen {
    std::uint32_t rgb = 0x000000;
    double width = 1.0;
    DashPattern dash = DashPattern::Solid;
};

struct TextStyle {
    double size = 12.0;  // the font's pixel size, in logical y units
    std::uint32_t rgb = 0x000000;
    TextAlignH h = TextAlignH::Left;
    TextAlignV v = TextAlignV::Baseline;
    bool bold = false;
    bool vertical = false;  // turned a quarter counter-clockwise, reading upwards
};

// The frame buffer the display device draws on: a fixed 1024 x 768 surface with 16 colour
// slots and an 8 x 12 character cell, y upwards. The front end implements it on a window, a
// picture file or a recording; which one is in use is its business.
class FrameBuffer {
  public:
    virtual ~FrameBuffer() = default;
    // Accepts or refuses one drawing mode number (the layer tries 18, 17, 16, 15, 6).
    virtual bool select_mode(int mode) = 0;
    virtual void enter_drawing() {}
    virtual void leave_drawing() {}
    virtual void set_color_slot(int slot) = 0;
    virtual void draw_line(int x1, int y1, int x2, int y2) = 0;
    // Text with its lower left corner at (x, y).
    virtual void draw_text(std::string_view text, int x, int y) = 0;
    // Arc of the circle around (x, y), counter-clockwise from start to end (radians from the
    // positive x direction; end may exceed start by up to 2 pi); equal angles: whole circle.
    virtual void draw_arc(int x, int y, int radius, double start, double end) = 0;

    // Styled drawing. A surface that does not implement it draws through the primitives
    // above: lines in the current slot with rounded ends, text in the 8 x 12 cell, no fills.
    // True when the surface draws anti-aliased, in true colours and with proportional text.
    virtual bool styled() const { return false; }
    // The length on the target of one logical x unit divided by that of one y unit: 1 when
    // the target has the logical picture's shape; a circle of radius r (y units) is an
    // ellipse of r / unit_aspect() by r logical units.
    virtual double unit_aspect() const { return 1.0; }
    // Logical y units per nominal pixel of styled text and pens: 1 on a 787-pixel-high target
    // at 96 dpi; more on a smaller target or a finer one (paper), so that text and lines keep
    // their size in pixels, or in points on paper, whatever the target's size.
    virtual double size_scale() const { return 1.0; }
    // How much larger than nominal styled text is drawn: the size of the font the user chose
    // over kModernNominalPoints; 1 when none was chosen.
    virtual double text_scale() const { return 1.0; }
    // The pen for polylines, arcs and mark outlines until the next call.
    virtual void set_pen(const StylePen& pen) { (void)pen; }
    // Connected segments through n points given as x0, y0, x1, y1, ...
    virtual void draw_polyline(const double* xy, std::size_t n);
    virtual void fill_rect(double x, double y, double width, double height, std::uint32_t rgb) {
        (void)x, (void)y, (void)width, (void)height, (void)rgb;
    }
    // A point mark centred on (x, y), size logical y units across, outlined with the pen and
    // filled in its colour (Cross and Plus are strokes only).
    virtual void draw_mark(double x, double y, MarkShape shape, double size);
    // UTF-8 text placed by its alignment against (x, y).
    virtual void draw_styled_text(std::string_view text, double x, double y,
                                  const TextStyle& style);
    // The advance of the text in logical x units.
    virtual double text_width(std::string_view text, const TextStyle& style) const;
    // Arc of the ellipse around (x, y) with radii rx, ry (logical units), counter-clockwise
    // from start to end as draw_arc; equal angles: the whole ellipse.
    virtual void draw_ellipse_arc(double x, double y, double rx, double ry, double start,
                                  double end);
    // Later styled drawing is cut to the rectangle (or the circle of radius r y units around
    // the centre) until clear_clip(). A surface without clipping ignores it.
    virtual void set_clip_rect(double left, double bottom, double right, double top) {
        (void)left, (void)bottom, (void)right, (void)top;
    }
    virtual void set_clip_circle(double x, double y, double r) { (void)x, (void)y, (void)r; }
    virtual void clear_clip() {}
};

constexpr int kVxgWidth = 1024;
constexpr int kVxgHeight = 768;
constexpr int kVxgColorSlots = 16;
constexpr int kVxgCharWidth = 8;
constexpr int kVxgCharHeight = 12;
constexpr int kVxgLinestyles = 8;

// State of the VXG layer: the surface, whether it is open and with what.
struct VxgState {
    FrameBuffer* surface = nullptr;  // owned by the front end; null: drawing goes nowhere
    bool open = false;
    bool drawing = false;
    int mode = 0;
    std::string terminal_type;  // of the last opening
    std::string device_name;
};

// The first device of the table with that name; the "error" device (and an internal error)
// when none has it.
DisplayDevice* DevFind(Session& s, std::string_view name);
// Makes "VXG" the current device and opens it; on failure warns and falls back to "error".
void DevStart(Session& s);

int DevOpenViewport(Session& s, Graph& graph);
int DevClose(Session& s);
int DevClearPage(Session& s);
int DevDrawLine(Session& s, int x1, int y1, int x2, int y2);
int DevDrawText(Session& s, std::string_view text, int x, int y);
int DevSetColorRgb(Session& s, int color, double red, double green, double blue);
int DevSetDashPattern(Session& s, int style, int pattern);
int DevSelectLinestyle(Session& s, int style);
int DevSelectColor(Session& s, int color);
int DevFlush(Session& s);
int DevReadInput(Session& s, const DevInput& request, DevInput* response);
int DevDataToDevice(Session& s, const Graph& graph, double x, double y, double* dev_x,
                    double* dev_y);
// True when DevDataToDevice on the current device is the graph's own data_to_device, so
// that a long curve may map its points without a call through the device table.
bool DevMapsLikeGraph(Session& s);

// Points the VXG layer at another surface (or none); it is opened afresh at the next DevStart.
void vxg_set_surface(Session& s, FrameBuffer* surface);
// The colour slot of the display device for a colour number.
int vxg_color_slot(int color);
// Opens the frame buffer: tries the drawing modes in turn; false (and "Can't initialize
// graphics.") when the surface accepts none. Without a surface it opens and draws nowhere.
bool vxg_open(Session& s);
// Capability by query code (1 width, 2 height, 3 colours - 1, 6 line styles, 32/33 character
// height/width, ...); opens the frame buffer for the query when it is not open.
int vxg_query(Session& s, int code);
void vxg_enter_drawing(Session& s);
void vxg_leave_drawing(Session& s);
// The arc primitive, drawn in the selected colour slot (the polar and Smith grids use it
// directly, not through the device table).
void vxg_arc(Session& s, int x, int y, int radius, double start, double end);
// The surface styled drawing goes to: the VXG layer's when it is open, else null (drawing goes
// nowhere; layout then measures text as the fallback does).
FrameBuffer* vxg_styled_surface(Session& s);
