// A frame buffer that draws nothing and records every primitive as one line of text, so tests
// can compare whole graphs with golden traces:
//   line X1 Y1 X2 Y2 SLOT / text X Y SLOT "TEXT" / arc X Y RADIUS START END SLOT
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/device.h"

class RecordingSurface : public FrameBuffer {
  public:
    bool select_mode(int mode) override;
    void enter_drawing() override { drawing = true; }
    void leave_drawing() override { drawing = false; }
    void set_color_slot(int slot) override { color_slot = slot; }
    void draw_line(int x1, int y1, int x2, int y2) override;
    void draw_text(std::string_view text, int x, int y) override;
    void draw_arc(int x, int y, int radius, double start, double end) override;

    // The recorded primitives, one per line, each line ending in "\n".
    std::string trace() const;
    void clear() { primitives.clear(); }

    std::vector<std::string> primitives;
    std::vector<int> modes_tried;  // every mode asked for, in order
    std::set<int> refused_modes;   // modes this surface does not accept
    int color_slot = 0;
    bool drawing = false;
};
