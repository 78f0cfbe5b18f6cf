#include "interp/completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/interp.h"
#include "support/capture_sink.h"
#include "support/temp_dir.h"

namespace {

using Words = std::vector<std::string>;

TEST(Completion, CommandsVectorsAndFiles) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    dir.file("run.raw", "");
    dir.file("run2.raw", "");
    dir.file("results/a.raw", "");
    TestSession t;
    for (const char* line : {"let qqout = 1", "let qqin = 2", "let gain = 3"})
        cp_evloop(t.session, line);
    EXPECT_EQ(t.sink.reports(), "");
    const std::string d = dir.path() + "/";
    struct Case {
        std::string before;
        std::string insert;
        Words listed;
    };
    const Case cases[] = {
        {"dis", "play ", {}},                 // one command: finished with a blank
        {"print qqo", "ut ", {}},             // a vector of the current plot
        {"print qq", "", {"qqin", "qqout"}},  // two vectors, no common extension: listed
        {"let x = 1; pl", "ot ", {}},         // a command after ";"
        {"load " + d + "ru", "n", {}},        // two files: their common part
        {"load " + d + "res", "ults/", {}},   // a folder keeps its "/" and no blank
        {"print nothing_like_it", "", {}},    // nothing to offer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        Completion got = cp_complete(t.session, c.before);
        EXPECT_EQ(got.insert, c.insert);
        EXPECT_EQ(got.listed, c.listed);
    }
    EXPECT_EQ(cp_complete_word_start("plot a;b c"), 9u);
    EXPECT_EQ(cp_common_prefix({"vin", "vout"}), "v");
    EXPECT_EQ(cp_common_prefix({}), "");
}

}  // namespace
