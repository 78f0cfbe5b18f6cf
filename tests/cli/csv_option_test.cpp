// marvik --csv: the named vectors of a rawfile written as CSV without a display, and the
// option's errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "cli/run_program.h"
#include "support/csv_reader.h"
#include "support/temp_dir.h"

namespace {

const std::string kRc = std::string(MARVIK_SOURCE_DIR) + "/examples/rc-filter.raw";

// Binary mode keeps line endings as the program wrote them, so the parser sees the exact bytes. A
// file that can't be opened yields an empty string, not an error.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream b;
    b << in.rdbuf();
    return b.str();
}

TEST(CsvOption, WritesTheVectorsNamed) {
    struct Case {
        std::vector<std::string> vectors;
        CsvRecord header;
    };
    // The scale leads the header even when it isn't named, and a complex vector takes two columns:
    // ac1.v(out) alone gives 2 for frequency plus 2 for v(out), 4 in all. The plot prefix is
    // dropped from the header.
    const Case cases[] = {
        {{},
         {"real(frequency) [Hz]", "imag(frequency) [Hz]", "real(v(out)) [V]", "imag(v(out)) [V]",
          "real(s11) [V]", "imag(s11) [V]"}},
        {{"tran1.v(out)", "tran1.v(in)"}, {"time [S]", "v(out) [V]", "v(in) [V]"}},
        {{"ac1.v(out)"},
         {"real(frequency) [Hz]", "imag(frequency) [Hz]", "real(v(out)) [V]", "imag(v(out)) [V]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vectors.empty() ? "all" : c.vectors[0]);
        TempFile out;
        const std::string& path = out.path();
        ASSERT_FALSE(path.empty());
        std::vector<std::string> args = {"--csv", path, kRc};
        // With no names this adds nothing, and the command ends at the rawfile.
        args.insert(args.end(), c.vectors.begin(), c.vectors.end());
        ProgramResult r = run_marvik(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        std::string error;
        std::optional<std::vector<CsvRecord>> records = csv_parse(slurp(path), &error);
        ASSERT_TRUE(records) << error;
        // More than 2 means a header and at least two data records; the assertion also guards the
        // indexing below.
        ASSERT_GT(records->size(), 2u);
        EXPECT_EQ((*records)[0], c.header);
        EXPECT_EQ((*records)[1].size(), c.header.size());
    }
}

TEST(CsvOption, Errors) {
    struct Case {
        std::vector<std::string> args;
        const char* err;  // the start of standard error
        int status;
    };
    // Misuse of the option expects status 2, a failure over the rawfile or a vector name 1.
    const Case cases[] = {
        {{"--csv", "/tmp/marvik-csv-never"},
         "marvik: option --csv needs a file and a rawfile\n",
         2},
        {{"-c", "version", "--csv", "/tmp/marvik-csv-never", "x.raw"},
         "marvik: option --csv goes alone\n",
         2},
        {{"--csv", "/tmp/marvik-csv-never", kRc, "nosuch"}, "Error: nosuch: no such vector.\n", 1},
        {{"--csv", "/tmp/marvik-csv-never", "/nonexistent.raw"}, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        ProgramResult r = run_marvik(c.args);
        EXPECT_EQ(r.status, c.status);
        // Searching back from position 0 can match only there, so this is a prefix test; the empty
        // string in the last case accepts whatever was printed.
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        // The path is fixed, so a file left there beforehand fails every case.
        EXPECT_FALSE(std::ifstream("/tmp/marvik-csv-never").good());
    }
}

}  // namespace
