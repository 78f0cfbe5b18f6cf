#include "util/output.h"

#include <gtest/gtest.h>

#include "support/capture_sink.h"

namespace {

// A system error's report ("NAME: TEXT") fails its command as an "Error" report does; other
// reports do not.
TEST(OutputReports, SystemErrorsFailTheCommand) {
    struct Case {
        bool through_errorf;
        const char* format;
        int failures;
    };
    const Case kCases[] = {
        {true, "%s: %s\n", 1},      {false, "%s: %s\n", 1},         {true, "Error: %s %s\n", 1},
        {true, "Note: %s %s\n", 0}, {true, "Warning: %s: %s\n", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.format);
        TestSession t;
        if (c.through_errorf)
            out_errorf(t.session, stderr, c.format, "x.raw", "No such file or directory");
        else
            out_fprintf(t.session, stderr, c.format, "x.raw", "No such file or directory");
        EXPECT_EQ(t.session.out.failures, c.failures);
    }
    // On standard output it is no report.
    TestSession t;
    out_fprintf(t.session, stdout, "%s: %s\n", "a", "b");
    EXPECT_EQ(t.session.out.failures, 0);
}

}  // namespace
