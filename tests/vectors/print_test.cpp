/*
 * Runs print commands through the interpreter and compares, character for character, what a
 * capturing sink received. Text arrives by separate routes: multi-value tables and lines come as
 * listings with \r\n, results made of single values come as plain output with \n, and errors come
 * as reports. A sink that overrides the listing calls gets a long table in pieces; one that does
 * not gets it as a single event.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/interp.h"
#include "support/capture_sink.h"
#include "vectors/print_command.h"

namespace {

// A new plot whose scale is time (0 to 3 ms), with y, a complex c and a one-point vector.
void setup(TestSession& t) {
    // time has to come first: the first permanent vector of a new plot becomes its scale. y then
    // holds -3e-3, -1e-3, 1e-3 and 3e-3, and c has these as real parts with an imaginary part of
    // 1.
    t.run({"set curplot = new", "let time = vector(4) * 1e-3", "let y = time * 2 - 3e-3",
           "let c = y , 1", "let one = 7"});
    t.sink.clear();
}

TEST(Print, LayoutsAndNumbers) {
    struct Case {
        // Run in order in one session; the last line is the print command that labels a failure.
        std::vector<const char*> lines;
        const char* listing;
        const char* output;
    };
    // Numbers keep one width whatever their sign: a minus takes the place of a digit, so
    // 3.000000e-03 and -3.00000e-03 are both 12 characters. With numdgt at 3 both shrink to 9.
    // Missing values at the end of a row are left off, but are padded with blanks when a later
    // column still has a value, as in the x and unknown1.y table.
    const Case cases[] = {
        {{"print y c"},
         "Index time           y              c\r\n"
         "---------------------------------------------------------------\r\n"
         "0     0.000000e+00   -3.00000e-03   -3.00000e-03,1.000000e+00\r\n"
         "1     1.000000e-03   -1.00000e-03   -1.00000e-03,1.000000e+00\r\n"
         "2     2.000000e-03   1.000000e-03   1.000000e-03,1.000000e+00\r\n"
         "3     3.000000e-03   3.000000e-03   3.000000e-03,1.000000e+00\r\n",
         ""},
        // A shorter column ends early; the scale is not repeated when it is printed itself.
        {{"print col time one"},
         "Index time           one\r\n"
         "-----------------------------------\r\n"
         "0     0.000000e+00   7.000000e+00\r\n"
         "1     1.000000e-03\r\n"
         "2     2.000000e-03\r\n"
         "3     3.000000e-03\r\n",
         ""},
        {{"print line y one"},
         "y = -3.00000e-03 -1.00000e-03 1.000000e-03 3.000000e-03\r\n"
         "one = 7.000000e+00\r\n",
         ""},
        {{"print one y[1] c[0]"},
         "",
         "one = 7.000000e+00\ny[1] = -1.00000e-03\nc[0] = -3.00000e-03,1.000000e+00\n"},
        {{"print line max(y)"}, "", "max(y) = 3.000000e-03\n"},
        {{"set numdgt = 3", "print y"},
         "Index time        y\r\n"
         "-----------------------------\r\n"
         "0     0.000e+00   -3.00e-03\r\n"
         "1     1.000e-03   -1.00e-03\r\n"
         "2     2.000e-03   1.000e-03\r\n"
         "3     3.000e-03   3.000e-03\r\n",
         ""},
        // Two selections of one range share their scale; vectors of different plots do not.
        {{"print y[1,2] c[1,2]"},
         "Index time[(1),(2)]  y[1,2]         c[1,2]\r\n"
         "---------------------------------------------------------------\r\n"
         "0     1.000000e-03   -1.00000e-03   -1.00000e-03,1.000000e+00\r\n"
         "1     2.000000e-03   1.000000e-03   1.000000e-03,1.000000e+00\r\n",
         ""},
        {{"set curplot = new", "let x = vector(2) + 5", "print x unknown1.y"},
         "Index x              unknown1.y\r\n"
         "-----------------------------------\r\n"
         "0     5.000000e+00   -3.00000e-03\r\n"
         "1     6.000000e+00   -1.00000e-03\r\n"
         "2                    1.000000e-03\r\n"
         "3                    3.000000e-03\r\n",
         ""},
        // "col" alone is an expression, not a layout.
        {{"let col = 2", "print col"}, "", "col = 2.000000e+00\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.back());
        // A fresh session for each case keeps a numdgt or current plot set by one case out of the
        // next.
        TestSession t;
        setup(t);
        for (const char* line : c.lines) cp_evloop(t.session, line);
        EXPECT_EQ(t.sink.listings(), c.listing);
        EXPECT_EQ(t.sink.output(), c.output);
        EXPECT_EQ(t.sink.reports(), "");
    }
}

TEST(Print, Failures) {
    struct Case {
        const char* line;
        const char* reports;
    };
    // One bad name cancels the whole command: print y nosuch lists nothing for y either. With no
    // vector after it, line is read as a name.
    const Case cases[] = {
        {"print nosuch", "Error: nosuch: no such vector.\n"},
        {"print y nosuch", "Error: nosuch: no such vector.\n"},
        {"print (y", "Syntax error.\n"},
        {"print line", "Error: line: no such vector.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TestSession t;
        setup(t);
        cp_evloop(t.session, c.line);
        EXPECT_EQ(t.sink.reports(), c.reports);
        EXPECT_EQ(t.sink.listings(), "");
        EXPECT_EQ(t.sink.output(), "");
    }
    // Without arguments print asks which vector.
    TestSession t;
    setup(t);
    // The answer must be queued before the command runs, because the prompt is answered during the
    // call.
    t.sink.prompt_answers.push_back(std::string("one"));
    cp_evloop(t.session, "print");
    EXPECT_EQ(t.sink.prompts(), "which vector?");
    EXPECT_EQ(t.sink.output(), "one = 7.000000e+00\n");
}

// A sink that shows listings as they come, keeping the pieces apart.
class PieceSink : public CaptureSink {
  public:
    void listing_begin(bool) override { begins++; }
    void listing_part(std::string_view text) override {
        pieces++;
        largest = std::max(largest, text.size());
        text_.append(text);
    }
    void listing_end() override { ends++; }
    int begins = 0, ends = 0, pieces = 0;
    // The maximum over the listings so far; it is not reset between them.
    std::size_t largest = 0;
    std::string text_;
};

TEST(Print, LongListingsGoToTheSinkInPieces) {
    Session s;
    PieceSink sink;
    s.out.sink = &sink;
    cp_evloop(s, "set curplot = new");
    cp_evloop(s, "let t = vector(100000)");
    cp_evloop(s, "let v = t * 2");
    cp_evloop(s, "print v");
    EXPECT_EQ(sink.begins, 1);
    EXPECT_EQ(sink.ends, 1);
    // Each row is 35 characters, 6 for the index, 12 + 3 + 12 for the values and 2 for the line
    // end, so the table runs to about 3.5 million characters.
    EXPECT_GT(sink.pieces, 10);
    // Never much more than one piece is held.
    EXPECT_LT(sink.largest, kListingPiece + 256);
    EXPECT_EQ(sink.listings(), "");  // nothing came as a whole
    const std::string& text = sink.text_;
    // 100000 rows plus the heading and the dashes.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 100002);
    EXPECT_EQ(text.substr(text.size() - 35), "99999 9.999900e+04   1.999980e+05\r\n");
    // A line of many values is cut into pieces too.
    sink.text_.clear();
    cp_evloop(s, "print line v");
    // begins still counts the table above, so the second listing makes it 2.
    EXPECT_EQ(sink.begins, 2);
    EXPECT_LT(sink.largest, kListingPiece + 256);
    EXPECT_EQ(std::count(sink.text_.begin(), sink.text_.end(), '\n'), 1);
}

TEST(Print, SinksWithoutPiecesGetTheWholeListing) {
    TestSession t;
    t.run({"set curplot = new", "let t = vector(20000)", "print t"});
    // Stops the test on any other count, since events[0] is read next.
    ASSERT_EQ(t.sink.events.size(), 1u);
    EXPECT_EQ(t.sink.events[0].kind, CaptureSink::Event::Listing);
    const std::string& text = t.sink.events[0].text;
    EXPECT_GT(text.size(), 2 * kListingPiece);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20002);
    EXPECT_EQ(text.substr(0, 7), "Index t");
}

}  // namespace
