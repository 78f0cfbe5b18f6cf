/*
 * Gives line_with_grid a command line and a grid word and checks the line that comes back.
 */
#include <gtest/gtest.h>

#include "frontend/records/window_record.h"

namespace {

// The toolbar's grid buttons draw the window's line again with their grid.
TEST(GridButtons, LineTakesTheGrid) {
    struct Case {
        const char* line;
        const char* grid;
        const char* result;
    };
    // Grid words count as whole words, so mylog and xlogx stay; other options such as xl 1 10 are
    // kept, and double spaces become one.
    const Case cases[] = {
        {"plot v(out)", "xlog", "plot v(out) xlog"},
        {"plot v(out) xlog", "loglog", "plot v(out) loglog"},
        {"plot  db(v(out))  ylog xl 1 10", "lingrid", "plot db(v(out)) xl 1 10 lingrid"},
        {"plot v(1) polar; plot v(2) smith", "smith", "plot v(1) smith; plot v(2) smith"},
        {"plot mylog vs xlogx", "polar", "plot mylog vs xlogx polar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(line_with_grid(c.line, c.grid), c.result);
    }
}

}  // namespace
