// The CSV writer: every plot of every real rawfile read back through an independent CSV reader
// with bit-exact values, the quoting of awkward names, ragged columns and scale columns, and
// the file-level errors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "rawfile/csv_write.h"
#include "rawfile/raw_test_util.h"
#include "rawfile/rawfile.h"
#include "support/capture_sink.h"
#include "support/csv_reader.h"
#include "support/temp_dir.h"
#include "support/vector_builder.h"
#include "vectors/types.h"

namespace {

// The number a field holds, or nothing when from_chars does not take all of it.
std::optional<double> number(const std::string& field) {
    double d = 0;
    auto r = std::from_chars(field.data(), field.data() + field.size(), d);
    // An empty field fails with an error code, and "1.5x" stops before the end; both give nothing.
    if (r.ec != std::errc() || r.ptr != field.data() + field.size()) return std::nullopt;
    return d;
}

bool same_bits(double a, double b) {
    // NaNs match whatever their payload, as text does not carry it. Everything else is compared by
    // bytes, which tells 0.0 from -0.0 where == would not.
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::vector<CsvRecord> parse_or_fail(const std::string& text) {
    std::string error;
    std::optional<std::vector<CsvRecord>> records = csv_parse(text, &error);
    // Reports the parse error but goes on and returns an empty vector, so callers check the size
    // before they index.
    EXPECT_TRUE(records.has_value()) << error;
    return records.value_or(std::vector<CsvRecord>{});
}

// Checks one column of the records against the values, point by point.
void expect_column(const std::vector<CsvRecord>& records, std::size_t column, const Vector& v,
                   bool imag) {
    // Record 0 is the header, so point j lies in record j + 1. Longer files are fine, since other
    // columns may have more points.
    ASSERT_GE(records.size(), static_cast<std::size_t>(v.length()) + 1);
    for (int j = 0; j < v.length(); j++) {
        const CsvRecord& row = records[static_cast<std::size_t>(j) + 1];
        ASSERT_LT(column, row.size());
        std::optional<double> got = number(row[column]);
        ASSERT_TRUE(got) << "row " << j << ": " << row[column];
        std::size_t at = static_cast<std::size_t>(j);
        double want =
            v.is_real() ? v.real_data[at] : (imag ? v.complex_data[at].im : v.complex_data[at].re);
        if (!same_bits(*got, want)) {
            ADD_FAILURE() << v.name << " row " << j << ": " << row[column] << " for " << want;
            // One mismatch per column is enough; a shifted column would otherwise report each of
            // its points.
            return;
        }
    }
}

TEST(CsvExport, EveryPlotOfEveryRealFileRoundTrips) {
    if (testdata_skip()) GTEST_SKIP() << testdata_missing();
    int plots_checked = 0;
    bool complex_seen = false;
    for (const auto& entry : std::filesystem::directory_iterator(testdata_dir())) {
        if (entry.path().extension() != ".raw") continue;
        SCOPED_TRACE(entry.path().filename().string());
        TestSession t;
        std::vector<std::unique_ptr<Plot>> plots = raw_read(t.session, entry.path().string());
        for (const std::unique_ptr<Plot>& p : plots) {
            SCOPED_TRACE(p->analysis_name);
            std::vector<CsvSeries> series;
            for (Vector* v : list_order(*p)) series.push_back({v, p->scale});
            std::vector<CsvRecord> records = parse_or_fail(csv_text(t.session, series));
            ASSERT_FALSE(records.empty());
            // The scale is the first vector of the list and gets no second column.
            std::size_t column = 0;
            int rows = 0;
            for (Vector* v : list_order(*p)) {
                rows = std::max(rows, v->length());
                const char* units = type_units(t.session, v->type);
                std::string suffix = units && *units ? std::string(" [") + units + "]" : "";
                if (v->is_real()) {
                    EXPECT_EQ(records[0][column], v->name + suffix);
                    expect_column(records, column++, *v, false);
                } else {
                    complex_seen = true;
                    EXPECT_EQ(records[0][column], "real(" + v->name + ")" + suffix);
                    expect_column(records, column++, *v, false);
                    EXPECT_EQ(records[0][column], "imag(" + v->name + ")" + suffix);
                    expect_column(records, column++, *v, true);
                }
            }
            EXPECT_EQ(records.size(), static_cast<std::size_t>(rows) + 1);
            for (const CsvRecord& r : records) ASSERT_EQ(r.size(), column);
            plots_checked++;
        }
    }
    EXPECT_GT(plots_checked, 10);
    EXPECT_TRUE(complex_seen);
}

TEST(CsvExport, AwkwardNamesAreQuoted) {
    struct Case {
        const char* name;
        const char* field;  // as written
    };
    const Case cases[] = {
        {"v(out)", "v(out)"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"", ""},
        {"\"", "\"\"\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSession t;
        // 17 digits, trailing zeros dropped.
        std::unique_ptr<Vector> v = real_vector(c.name, {0.1, -2.5e-300});
        std::string text = csv_text(t.session, {{v.get(), nullptr}});
        EXPECT_EQ(text, std::string(c.field) + "\r\n0.10000000000000001\r\n-2.5e-300\r\n");
        std::vector<CsvRecord> records = parse_or_fail(text);
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(records[0], CsvRecord{c.name});
    }
}

TEST(CsvExport, ScaleColumnsRaggedLengthsAndSpecialValues) {
    TestSession t;
    int time_type = type_index(t.session, "time");
    int volt_type = type_index(t.session, "voltage");
    std::unique_ptr<Vector> time = real_vector("time", {0, 1, 2}, time_type);
    std::unique_ptr<Vector> a = real_vector("a", {1, 2, 3}, volt_type);
    std::unique_ptr<Vector> b = real_vector("b", {INFINITY, NAN}, volt_type);
    std::unique_ptr<Vector> x = real_vector("x", {5}, 0);
    std::unique_ptr<Vector> c = real_vector("c", {7}, 0);
    c->flags = FLAG_COMPLEX;
    c->real_data.clear();
    c->complex_data = {{1.5, -0.25}};
    // a and b share the time scale, which is listed again between them; c is drawn against x,
    // then the time again for a.
    std::string text = csv_text(t.session, {{time.get(), time.get()},
                                            {a.get(), time.get()},
                                            {time.get(), time.get()},
                                            {b.get(), time.get()},
                                            {c.get(), x.get()},
                                            {a.get(), time.get()}});
    EXPECT_EQ(text,
              "time [S],a [V],b [V],x,real(c),imag(c),time [S],a [V]\r\n"
              "0,1,inf,5,1.5,-0.25,0,1\r\n"
              "1,2,nan,,,,1,2\r\n"
              "2,3,,,,,2,3\r\n");
}

TEST(CsvExport, NamesFromTheDatabaseAndFileErrors) {
    TestSession t;
    TempDir temp;
    const std::string& dir = temp.path();
    ASSERT_FALSE(dir.empty());
    std::string rc = std::string(MARVIK_SOURCE_DIR) + "/examples/rc-filter.raw";
    db_load_file(t.session, rc);
    t.sink.clear();

    // No names: every vector of the current plot (the AC sweep read last), the scale first.
    std::string all = dir + "/all.csv";
    ASSERT_EQ(csv_write_names(t.session, all, {}), 0);
    EXPECT_EQ(t.sink.reports(), "");
    std::vector<CsvRecord> records = parse_or_fail(read_bytes(all));
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0][0], "real(frequency) [Hz]");
    struct stat st;
    ASSERT_EQ(stat(all.c_str(), &st), 0);
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

    // Named vectors of another plot come with that plot's scale.
    std::string named = dir + "/named.csv";
    ASSERT_EQ(csv_write_names(t.session, named, {"tran1.v(out)"}), 0);
    records = parse_or_fail(read_bytes(named));
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0], (CsvRecord{"time [S]", "v(out) [V]"}));

    // A name that denotes nothing writes nothing and keeps the earlier file.
    std::string before = read_bytes(named);
    EXPECT_EQ(csv_write_names(t.session, named, {"tran1.v(out)", "nosuch"}), 1);
    EXPECT_EQ(t.sink.reports(), "Error: nosuch: no such vector.\n");
    EXPECT_EQ(read_bytes(named), before);

    t.sink.clear();
    std::string missing = dir + "/no/such/dir.csv";
    EXPECT_EQ(csv_write_names(t.session, missing, {}), 1);
    EXPECT_EQ(t.sink.reports(), "Error: can't write " + missing + ": No such file or directory\n");

    // Nothing is left behind but the two files written.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 2);
}

}  // namespace
