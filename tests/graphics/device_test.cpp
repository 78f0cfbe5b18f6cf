/*
 * Checks how a display device is chosen, opened and drawn on. DevStart tries to open the frame
 * buffer and leaves the result in current_device, which later Dev calls go through, so a test
 * calls DevStart or sets that pointer before it draws. The fixture's surface stands in for the
 * screen: it records the modes tried, the slot selected and the primitives drawn, and refuses the
 * modes a test lists. Messages gather in t.sink, which is cleared between steps so that each check
 * sees only its own.
 */
#include <gtest/gtest.h>

#include "graph_fixture.h"
#include "session.h"

namespace {

using DeviceTest = GraphicsTest;

TEST_F(DeviceTest, ColourSlots) {
    struct Case {
        int color, slot;
    };
    // Slots run backwards and repeat every 15 colours: 29 is 14 past the first 15, and 15 - 14
    // gives slot 1. Multiples of 15 give slot 15 rather than 0, which is left to colour 0 and
    // negative numbers.
    const Case cases[] = {{1, 14}, {2, 13},  {14, 1}, {15, 15}, {16, 14},
                          {29, 1}, {30, 15}, {0, 0},  {-3, 0}};
    DevStart(s());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        EXPECT_EQ(vxg_color_slot(c.color), c.slot);
        // The 1 is no failure here, since the slot does reach the surface.
        EXPECT_EQ(DevSelectColor(s(), c.color), 1);
        EXPECT_EQ(surface.color_slot, c.slot);
    }
}

TEST_F(DeviceTest, DisplayDeviceOpensWithItsGeometry) {
    DevStart(s());
    const DisplayDevice& d = *s().gr.current_device;
    EXPECT_EQ(d.name, "VXG");
    EXPECT_EQ(d.width, 1025);
    EXPECT_EQ(d.height, 769);
    EXPECT_EQ(d.num_linestyles, 8);
    EXPECT_EQ(d.num_colors, 15);
    EXPECT_EQ(surface.modes_tried, std::vector<int>{18});
    // Starting the device only sets the mode; drawing begins with the viewport and ends with
    // DevClose.
    EXPECT_FALSE(surface.drawing);
    Graph g;
    EXPECT_EQ(DevOpenViewport(s(), g), 0);
    EXPECT_TRUE(surface.drawing);
    EXPECT_EQ(g.font_width, 8);
    EXPECT_EQ(g.font_height, 12);
    EXPECT_EQ(g.absolute.width, 1025);
    EXPECT_EQ(g.absolute.height, 769);
    EXPECT_EQ(DevClose(s()), 0);
    EXPECT_FALSE(surface.drawing);
    EXPECT_EQ(t.sink.reports(), "");
}

TEST_F(DeviceTest, DrawingModesAreTriedInOrder) {
    surface.refused_modes = {18, 17, 16};
    // The first mode the surface accepts ends the search, so 6 is not tried here.
    DevStart(s());
    EXPECT_EQ(surface.modes_tried, (std::vector<int>{18, 17, 16, 15}));
    EXPECT_EQ(s().gr.vxg.mode, 15);
    EXPECT_EQ(s().gr.current_device->name, "VXG");
}

TEST_F(DeviceTest, DisplayThatCannotStartFallsBackToError) {
    surface.refused_modes = {18, 17, 16, 15, 6};
    DevStart(s());
    EXPECT_EQ(surface.modes_tried, (std::vector<int>{18, 17, 16, 15, 6}));
    EXPECT_EQ(s().gr.current_device->name, "error");
    EXPECT_EQ(t.sink.output(), "Can't initialize graphics.\n");
    EXPECT_EQ(t.sink.reports(), "Warning: can't initialize display device for graphics.\n");
    // A later graph tries the display again and, failing, cannot open a viewport.
    t.sink.clear();
    // The modes are still refused, so init makes a fresh attempt and returns 0.
    EXPECT_EQ(init(0, 1, 0, 1), 0);
    EXPECT_EQ(t.sink.reports(),
              "Warning: can't initialize display device for graphics.\n"
              "Can't open viewport for graphics.\n");
    surface.refused_modes.clear();
    t.sink.clear();
    // The failure is not remembered: once modes are accepted again, the same call replaces the
    // error device.
    EXPECT_EQ(init(0, 1, 0, 1), 1);
    EXPECT_EQ(t.sink.reports(), "");
    EXPECT_EQ(s().gr.current_device->name, "VXG");
}

TEST_F(DeviceTest, FrameBufferReopensOnlyWhenTheDeviceOptionChanges) {
    DevStart(s());
    DevStart(s());
    // Mode 18 is accepted at once, so each opening adds exactly one entry and the size counts
    // openings.
    EXPECT_EQ(surface.modes_tried.size(), 1u);
    set_option("device", VAR_STRING, 0, "screen2");
    DevStart(s());
    EXPECT_EQ(surface.modes_tried.size(), 2u);
    DevStart(s());
    EXPECT_EQ(surface.modes_tried.size(), 2u);
    // Removing the option counts as a change too.
    cp_remvar(s(), "device");
    DevStart(s());
    EXPECT_EQ(surface.modes_tried.size(), 3u);
}

TEST_F(DeviceTest, CapabilityQueries) {
    struct Case {
        int code, value;
    };
    // The first two values are one less than the device's width of 1025 and height of 769. An
    // answer of 0 is distinct from the -1 given for codes 4 and 0.
    const Case cases[] = {{1, 1024}, {2, 768}, {3, 15}, {6, 8},  {32, 12}, {33, 8},
                          {31, 0},   {37, 0},  {36, 1}, {43, 1}, {4, -1},  {0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(vxg_query(s(), c.code), c.value);
    }
    // The first query opened the frame buffer, and left it out of drawing mode.
    EXPECT_EQ(surface.modes_tried.size(), 1u);
    EXPECT_FALSE(surface.drawing);
}

TEST_F(DeviceTest, UnknownDeviceIsTheSilentErrorDevice) {
    DisplayDevice* d = DevFind(s(), "plotter");
    EXPECT_EQ(d->name, "error");
    EXPECT_EQ(t.sink.reports(), "internal error:  Can't find device plotter.\n");
    t.sink.clear();
    s().gr.current_device = d;
    Graph g;
    double x = 7, y = 7;
    // Starts with values no reply should leave behind, so the checks below show that both fields
    // are overwritten.
    DevInput answer{5, 5};
    EXPECT_EQ(DevOpenViewport(s(), g), 1);
    EXPECT_EQ(DevDrawLine(s(), 0, 0, 1, 1), 1);
    EXPECT_EQ(DevDrawText(s(), "x", 0, 0), 1);
    EXPECT_EQ(DevSelectColor(s(), 2), 1);
    EXPECT_EQ(DevSelectLinestyle(s(), 2), 1);
    EXPECT_EQ(DevClearPage(s()), 1);
    EXPECT_EQ(DevFlush(s()), 1);
    EXPECT_EQ(DevSetColorRgb(s(), 1, 0, 0, 0), 1);
    EXPECT_EQ(DevSetDashPattern(s(), 1, 0), 1);
    EXPECT_EQ(DevDataToDevice(s(), g, 1, 1, &x, &y), 1);
    // The point is left as it was, not zeroed.
    EXPECT_EQ(x, 7);
    EXPECT_EQ(DevReadInput(s(), {kDevInputChar, 0}, &answer), 1);
    EXPECT_EQ(answer.kind, kDevInputChar);
    EXPECT_EQ(answer.value, 0);
    // A request of another kind is answered with kind 0 instead of its own.
    EXPECT_EQ(DevReadInput(s(), {7, 0}, &answer), 1);
    EXPECT_EQ(answer.kind, 0);
    EXPECT_EQ(t.sink.reports(), "");
    EXPECT_TRUE(surface.primitives.empty());
}

TEST_F(DeviceTest, OperationsADeviceLacksAreReported) {
    // No operations are filled in, so each call is reported and returns 1, where the error device
    // fails silently.
    DisplayDevice bare;
    bare.name = "bare";
    s().gr.current_device = &bare;
    Graph g;
    EXPECT_EQ(DevDrawLine(s(), 0, 0, 1, 1), 1);
    EXPECT_EQ(DevOpenViewport(s(), g), 1);
    EXPECT_EQ(t.sink.reports(),
              "internal error:  This operation is not defined for display type bare.\n"
              "internal error:  This operation is not defined for display type bare.\n");
}

TEST_F(DeviceTest, DisplayDrawsThroughTheFrameBuffer) {
    DevStart(s());
    DevSelectColor(s(), 2);
    DevDrawLine(s(), 1, 2, 3, 4);
    DevDrawText(s(), "say \"hi\"", 5, 6);
    s().gr.current_device->draw_arc(s(), 10, 20, 30, 0.5, 1.5);
    EXPECT_EQ(DevSelectLinestyle(s(), 99), 1);
    DevClearPage(s());
    DevDrawLine(s(), 0, 0, 0, 0);
    // Colour 2 appears as slot 13 until the page is cleared; the last line, with no colour chosen
    // since, carries slot 0. Quotes inside a text are escaped in the trace.
    EXPECT_EQ(surface.trace(),
              "line 1 2 3 4 13\n"
              "text 5 6 13 \"say \\\"hi\\\"\"\n"
              "arc 10 20 30 0.5000 1.5000 13\n"
              "line 0 0 0 0 0\n");
    DevInput answer;
    // The request succeeds without a key: the value is 0 and a message box is shown instead.
    EXPECT_EQ(DevReadInput(s(), {kDevInputChar, 0}, &answer), 0);
    EXPECT_EQ(answer.kind, kDevInputChar);
    EXPECT_EQ(answer.value, 0);
    EXPECT_EQ(t.sink.boxes(), "Something wants inchar()");
}

TEST_F(DeviceTest, WithoutASurfaceTheDisplayOpensAndDrawsNowhere) {
    vxg_set_surface(s(), nullptr);
    DevStart(s());
    EXPECT_EQ(s().gr.current_device->name, "VXG");
    // Returns 0, unlike the error device's 1, so callers carry on as if the line had been drawn.
    EXPECT_EQ(DevDrawLine(s(), 0, 0, 1, 1), 0);
    EXPECT_EQ(t.sink.reports(), "");
    EXPECT_TRUE(surface.primitives.empty());
}

}  // namespace
