/*
 * Checks the pictures marvik writes with -o by running the program and reading the resulting files
 * byte by byte. The fixture gives each test a folder of its own with a three-point rawfile, and
 * skips the test when a probe run reports that the program writes no pictures. The tests then look
 * at file naming, style, pixel size, resolution and page size, using fixed PNG offsets or a search
 * for text in SVG and PDF. Refused options are told from failed runs by the status, 2 against 1,
 * and by the absence of the closing message.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const char kDone[] = "marvik-3e2 done\n";

class PictureOption : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(temp_.path().empty());
        dir_ = temp_.path();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a run can read it. v(a) is 0, 2, 1 at times 0, 1, 2.
        std::ofstream(dir_ + "/ramp.raw") << "Title: ramp\nDate: today\n"
                                             "Plotname: Transient Analysis\nFlags: real\n"
                                             "No. Variables: 2\nNo. Points: 3\nVariables:\n"
                                             "\t0\ttime\ttime\n\t1\tv(a)\tvoltage\nValues:\n"
                                             "0\t0\n\t0\n1\t1\n\t2\n2\t2\n\t1\n";
        // The probe plots nothing; giving -o is enough to bring out the message. A skip raised in
        // SetUp keeps the test body from running.
        ProgramResult probe = run_marvik({"-o", dir_ + "/probe.png", "-c", "version"});
        if (probe.err.find("writes no pictures") != std::string::npos)
            GTEST_SKIP() << "this build has no Qt";
    }
    TempDir temp_;
    std::string dir_;
};

// Compares the eight-byte PNG signature. A missing or shorter file leaves zero bytes in head, so
// the answer is false rather than an error.
bool is_png(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::string head(8, '\0');
    f.read(head.data(), 8);
    return head == "\x89PNG\r\n\x1a\n";
}

TEST_F(PictureOption, OnePicturePerGraph) {
    std::string file = dir_ + "/graph.png";
    // The failed plot in the middle uses up no number: the two good graphs become graph.png and
    // graph-2.png, and graph-3.png must not exist. -o comes last here and still applies to the
    // plots before it.
    ProgramResult r = run_marvik({dir_ + "/ramp.raw", "-c", "plot v(a)", "-c", "plot nothing", "-c",
                                  "plot v(a) pointplot", "-o", file});
    EXPECT_EQ(r.err, std::string("Error: no such vector nothing\n") + kDone);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(is_png(file));
    EXPECT_TRUE(is_png(dir_ + "/graph-2.png"));
    EXPECT_FALSE(fs::exists(dir_ + "/graph-3.png"));
}

TEST_F(PictureOption, BadNamesAndUnwritableFiles) {
    ProgramResult bad = run_marvik({"-o", dir_ + "/graph.bmp", "-c", "version"});
    EXPECT_EQ(bad.status, 2);
    // The closing message is absent, so the name was refused before the version command could run.
    EXPECT_EQ(bad.err, "marvik: the picture file's name must end in .png, .svg or .pdf: " + dir_ +
                           "/graph.bmp\n");
    EXPECT_EQ(bad.out, "");

    std::string nowhere = dir_ + "/no/such/folder/graph.png";
    ProgramResult r = run_marvik({dir_ + "/ramp.raw", "-c", "plot v(a)", "-o", nowhere});
    // An unwritable folder is found out later than a bad name: the commands finish, the closing
    // message appears, and then the picture's failure is reported with status 1.
    EXPECT_EQ(r.err, std::string(kDone) + "marvik: can't write the picture " + nowhere + "\n");
    EXPECT_EQ(r.status, 1);
}

// The picture writer is a module beside the program (or in the installed tree's library
// folder): a program without it says so before it runs anything, and writes nothing.
TEST_F(PictureOption, ProgramWithoutItsPictureWriter) {
    const std::string alone = dir_ + "/marvik";
    // Just the executable is copied, so nothing that normally lies beside it is found from the new
    // place.
    fs::copy_file(MARVIK_BINARY, alone);
    RunPlaces places;
    places.program = alone;
    const std::string file = dir_ + "/graph.png";
    ProgramResult r = run_marvik_in({dir_ + "/ramp.raw", "-c", "plot v(a)", "-o", file}, places);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "marvik: this build writes no pictures (" + file + ")\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(file));
    // Runs that write no pictures do not need it.
    ProgramResult plain = run_marvik_in({dir_ + "/ramp.raw", "-c", "print v(a)[2]"}, places);
    EXPECT_EQ(plain.status, 0);
    // Indices count from 0, so v(a)[2] is the third point of the ramp file, which is 1.
    EXPECT_NE(plain.out.find("v(a)[2] = 1"), std::string::npos) << plain.out;
}

// The bytes of a file.
std::string file_bytes(const std::string& path) {
    // A file that cannot be opened yields an empty string, which callers must check before
    // indexing.
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Reads four bytes, most significant first, as PNG stores its integers; at + 3 must lie inside
// bytes. The bytes 00 00 06 40 give 6 * 256 + 64 = 1600. Without the cast to unsigned char, a byte
// above 127 could be sign-extended and overwrite the higher bits.
std::uint32_t be32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; i++) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// The modern style reaches the picture files drawn in its own colours (the first curve's is
// 3f90da), whatever the format; the classic picture has none of them.
TEST_F(PictureOption, ModernStyleReachesThePictures) {
    for (const char* format : {"svg", "png"}) {
        SCOPED_TRACE(format);
        for (bool modern : {false, true}) {
            std::string file = dir_ + "/styled." + format;
            std::vector<std::string> args = {dir_ + "/ramp.raw", "-o", file};
            // The style has to be set before the plot command, since commands run in the order
            // given.
            if (modern) args.insert(args.end(), {"-c", "set graphstyle = modern"});
            args.insert(args.end(), {"-c", "plot v(a)"});
            ProgramResult r = run_marvik(args);
            EXPECT_EQ(r.status, 0) << r.err;
            std::string bytes = file_bytes(file);
            ASSERT_FALSE(bytes.empty());
            if (std::string(format) == "svg") {
                EXPECT_EQ(bytes.find("#3f90da") != std::string::npos, modern);
            } else {
                // Anti-aliased curves in true colour take more colours than a palette holds:
                // the classic picture is a palette image (colour type 3), the modern one not.
                EXPECT_EQ(bytes[25] != 3, modern) << static_cast<int>(bytes[25]);
            }
        }
    }
}

TEST_F(PictureOption, SizeAndResolution) {
    struct Case {
        std::vector<std::string> options;
        std::uint32_t width, height;
        std::uint32_t per_metre;  // 0: no pHYs chunk
    };
    // PNG stores resolution in pixels per metre, so dpi is divided by 0.0254 and rounded: 300
    // gives 11811 and 96 gives 3779.5, stored as 3780. The resolution leaves the pixel size alone,
    // as the last case shows with the default 1049 by 787. An upper-case X is accepted as
    // separator.
    const Case cases[] = {
        {{}, 1049, 787, 0},
        {{"--size", "1600x600"}, 1600, 600, 0},
        {{"--size", "640X480", "--dpi", "300"}, 640, 480, 11811},
        {{"--dpi", "96"}, 1049, 787, 3780},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "default" : c.options.front() + " " + c.options[1]);
        std::string file = dir_ + "/sized.png";
        std::vector<std::string> args = {dir_ + "/ramp.raw", "-o", file, "-c", "plot v(a)"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ProgramResult r = run_marvik(args);
        EXPECT_EQ(r.status, 0) << r.err;
        std::string png = file_bytes(file);
        // The signature (8 bytes) and the whole IHDR chunk (4 + 4 + 13 + 4) make 33, so the fixed
        // offsets below are in range.
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(png.substr(12, 4), "IHDR");
        EXPECT_EQ(be32(png, 16), c.width);
        EXPECT_EQ(be32(png, 20), c.height);
        std::size_t phys = png.find("pHYs");
        if (c.per_metre == 0) {
            EXPECT_EQ(phys, std::string::npos);
            continue;
        }
        ASSERT_NE(phys, std::string::npos);
        // The PNG format requires pHYs to come before the image data.
        EXPECT_LT(phys, png.find("IDAT"));
        // phys points at the chunk's type: its length is in the 4 bytes before, and the two
        // resolutions and the unit byte follow, 4 + 4 + 1 = 9.
        EXPECT_EQ(be32(png, phys - 4), 9u);  // the chunk's length
        EXPECT_EQ(be32(png, phys + 4), c.per_metre);
        EXPECT_EQ(be32(png, phys + 8), c.per_metre);
        EXPECT_EQ(png[phys + 12], 1);  // metres
    }
}

TEST_F(PictureOption, DocumentPagesAreTheGraphWidthWide) {
    struct Case {
        const char* size;  // nullptr: the default
        double width_mm, height_mm;
    };
    // The width stays 160 mm and the height follows the pixel ratio: 1600x600 gives 160 * 600 /
    // 1600 = 60, and 500x1000 gives 320.
    const Case cases[] = {{nullptr, 160, 120}, {"1600x600", 160, 60}, {"500x1000", 160, 320}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size ? c.size : "default");
        std::vector<std::string> extra;
        if (c.size) extra = {"--size", c.size};
        std::vector<std::string> args = {dir_ + "/ramp.raw", "-o", dir_ + "/g.pdf", "-c",
                                         "plot v(a)"};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_EQ(run_marvik(args).status, 0);
        std::string pdf = file_bytes(dir_ + "/g.pdf");
        std::size_t box = pdf.find("/MediaBox");
        ASSERT_NE(box, std::string::npos);
        double x0, y0, x1, y1;
        ASSERT_EQ(std::sscanf(pdf.c_str() + box, "/MediaBox [%lf %lf %lf %lf", &x0, &y0, &x1, &y1),
                  4);
        // Points of 1/72 inch; whole points at worst.
        EXPECT_NEAR(x1 - x0, c.width_mm / 25.4 * 72, 1.0);
        EXPECT_NEAR(y1 - y0, c.height_mm / 25.4 * 72, 1.0);

        // Element 2 is the value after -o; the rest of the command line is reused for the SVG run.
        args[2] = dir_ + "/g.svg";
        ASSERT_EQ(run_marvik(args).status, 0);
        std::string svg = file_bytes(dir_ + "/g.svg");
        double w = 0, h = 0;
        // The leading space keeps attributes such as stroke-width from matching.
        std::size_t at = svg.find(" width=\"");
        ASSERT_NE(at, std::string::npos);
        std::sscanf(svg.c_str() + at, " width=\"%lfmm\"", &w);
        at = svg.find(" height=\"");
        ASSERT_NE(at, std::string::npos);
        std::sscanf(svg.c_str() + at, " height=\"%lfmm\"", &h);
        EXPECT_NEAR(w, c.width_mm, 0.05);
        EXPECT_NEAR(h, c.height_mm, 0.05);
    }
}

TEST_F(PictureOption, BadSizesAndResolutions) {
    struct Case {
        std::vector<std::string> options;
        const char* message;
    };
    const std::string size_rule =
        "marvik: the picture size must be WIDTHxHEIGHT, each from 16 to 20000 pixels and at most "
        "100000000 pixels in all: ";
    // An empty message stands for size_rule followed by the value given. 15000x15000 has both
    // sides in range but makes 225000000 pixels, over the total allowed; 20001 and 10001 are one
    // past their limits.
    const Case cases[] = {
        {{"--size", "800"}, ""},
        {{"--size", "800x"}, ""},
        {{"--size", "800x600x"}, ""},
        {{"--size", "10x600"}, ""},
        {{"--size", "20001x600"}, ""},
        {{"--size", "15000x15000"}, ""},
        {{"--size", "-800x600"}, ""},
        {{"--dpi", "0"}, "marvik: the resolution must be from 1 to 10000 dpi: 0\n"},
        {{"--dpi", "72dpi"}, "marvik: the resolution must be from 1 to 10000 dpi: 72dpi\n"},
        {{"--dpi", "10001"}, "marvik: the resolution must be from 1 to 10000 dpi: 10001\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.front() + " " + c.options[1]);
        std::vector<std::string> args = {"-o", dir_ + "/bad.png", "-c", "version"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ProgramResult r = run_marvik(args);
        EXPECT_EQ(r.status, 2);
        std::string want = c.message[0] ? c.message : size_rule + c.options[1] + "\n";
        // The whole error output is compared, so a closing message would fail the test: the
        // options are refused before any command runs.
        EXPECT_EQ(r.err, want);
        EXPECT_FALSE(fs::exists(dir_ + "/bad.png"));
    }
    // Without -o there is no picture to size.
    ProgramResult alone = run_marvik({"--size", "800x600", "-c", "version"});
    EXPECT_EQ(alone.status, 2);
    // Just the beginning is compared, which leaves room for text after the message.
    EXPECT_EQ(alone.err.rfind("marvik: --size and --dpi go with -o FILE\n", 0), 0u);
    ProgramResult missing = run_marvik({"-o", dir_ + "/bad.png", "--size"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err.rfind("marvik: option --size needs an argument\n", 0), 0u);
}

}  // namespace
