#include "vectors/print_command.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "session.h"
#include "util/output.h"
#include "vectors/evaluate.h"
#include "vectors/parse.h"

namespace {

enum class Layout { Auto, Col, Line };

struct Item {
    std::string name;
    const Vector* v;
    std::size_t length;
};

std::size_t length_of(const Vector* v) { return static_cast<std::size_t>(v->length()); }

// Numbers as the number formatter writes them ("%.*le" at the numdgt precision, one digit
// less for negative values, so that columns keep their width), without a string per value.
class Numbers {
  public:
    explicit Numbers(const Session& s) : digits_(s.var.numdgt < 2 ? 6 : s.var.numdgt) {}
    // Appends the value at position i of v to out.
    void append(std::string& out, const Vector* v, std::size_t i) {
        if (v->is_real()) {
            real(out, v->real_data[i]);
        } else {
            real(out, v->complex_data[i].re);
            out += ',';
            real(out, v->complex_data[i].im);
        }
    }
    // The width of one value of v.
    int width(const Vector* v) const { return (v->is_real() ? 1 : 2) * (digits_ + 7) + 1; }

  private:
    void real(std::string& out, double x) {
        const int n =
            std::snprintf(buffer_, sizeof buffer_, "%.*e", x < 0.0 ? digits_ - 1 : digits_, x);
        if (n > 0)
            out.append(buffer_,
                       std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer_ - 1));
    }
    int digits_;
    char buffer_[64];
};

// True when both scales are one vector or hold the same values (the scales of two selections
// of one range are copies).
bool same_abscissa(const Vector* a, const Vector* b) {
    if (!a || !b) return a == b;
    if (vec_identical(a, b)) return true;
    const std::size_t n = length_of(a);
    if (n != length_of(b) || a->is_real() != b->is_real()) return false;
    for (std::size_t i = 0; i < n; i++) {
        const bool same = a->is_real() ? a->real_data[i] == b->real_data[i]
                                       : a->complex_data[i].re == b->complex_data[i].re &&
                                             a->complex_data[i].im == b->complex_data[i].im;
        if (!same) return false;
    }
    return true;
}

void pad_to(std::string& line, std::size_t column) {
    if (line.size() < column) line.append(column - line.size(), ' ');
    line += ' ';
}

// The table: the index, the first vector's scale (unless it is printed itself), one column
// per expression. Rows go to the listing one by one, which hands long listings on in pieces.
void print_columns(Session& s, const std::vector<Item>& items) {
    Numbers numbers(s);
    std::size_t rows = 0;
    const Vector* scale = nullptr;
    bool first = true;
    for (const Item& it : items) {
        rows = std::max(rows, it.length);
        if (it.length < 2) continue;
        // Vectors over different abscissas share only the index: no scale column then.
        const Vector* own = ft_effective_scale(it.v);
        if (first) scale = own;
        if (!first && scale && !same_abscissa(scale, own)) scale = nullptr;
        first = false;
    }
    for (const Item& it : items)
        if (scale && vec_identical(scale, it.v)) scale = nullptr;
    std::vector<const Vector*> columns;
    std::vector<std::string> heads;
    if (scale) {
        columns.push_back(scale);
        heads.push_back(scale->name);
    }
    for (const Item& it : items) {
        columns.push_back(it.v);
        heads.push_back(it.name);
    }
    const int index_width =
        std::max(5, static_cast<int>(std::to_string(rows ? rows - 1 : 0).size()));
    std::vector<std::size_t> stops;  // where each column ends
    std::size_t at = static_cast<std::size_t>(index_width);
    for (std::size_t c = 0; c < columns.size(); c++) {
        at += 1 + std::max<std::size_t>(static_cast<std::size_t>(numbers.width(columns[c])),
                                        heads[c].size());
        stops.push_back(at);
    }
    std::string line = "Index";
    for (std::size_t c = 0; c < columns.size(); c++) {
        pad_to(line, c == 0 ? static_cast<std::size_t>(index_width) : stops[c - 1]);
        line += heads[c];
    }
    line += "\r\n";
    line.append(stops.empty() ? 5 : stops.back(), '-');
    line += "\r\n";
    out_page(s, line, false);
    std::vector<std::size_t> lengths;
    for (const Vector* v : columns) lengths.push_back(length_of(v));
    char index[32];
    for (std::size_t r = 0; r < rows; r++) {
        line.clear();
        std::snprintf(index, sizeof index, "%zu", r);
        line += index;
        for (std::size_t c = 0; c < columns.size(); c++) {
            if (r >= lengths[c]) continue;
            pad_to(line, c == 0 ? static_cast<std::size_t>(index_width) : stops[c - 1]);
            numbers.append(line, columns[c], r);
        }
        line += "\r\n";
        out_page(s, line, false);
    }
    out_page(s, "", true);
}

// One line per expression: its name, " = " and its values.
void print_lines(Session& s, const std::vector<Item>& items, bool listing) {
    Numbers numbers(s);
    std::string line;
    for (const Item& it : items) {
        line = it.name + " =";
        for (std::size_t i = 0; i < it.length; i++) {
            line += ' ';
            numbers.append(line, it.v, i);
            // A long vector reaches the listing in pieces, not as one line held whole.
            if (listing && line.size() >= kListingPiece) {
                out_page(s, line, false);
                line.clear();
            }
        }
        if (listing) {
            out_page(s, line + "\r\n", false);
        } else {
            out_fprintf(s, s.cp.out_stream, "%s\n", line.c_str());
        }
    }
    if (listing) out_page(s, "", true);
}

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

void cmd_print(Session& s, const WordList& args) {
    Layout layout = Layout::Auto;
    std::size_t first = 0;
    if (args.size() > 1 && (args[0].text == "col" || args[0].text == "line")) {
        layout = args[0].text == "col" ? Layout::Col : Layout::Line;
        first = 1;
    }
    ParseNodePtr roots =
        parse_expressions(s, WordList(args.begin() + static_cast<long>(first), args.end()), true);
    if (!roots) return;
    std::vector<Item> items;
    for (const ParseNode* r = roots.get(); r; r = r->next.get()) {
        // Named vectors are read where they are: a print of millions of points copies nothing.
        std::vector<Vector*> vecs;
        std::vector<std::string> names;
        if (!ft_evaluate_in_place(s, r, vecs, names)) return;
        for (std::size_t i = 0; i < vecs.size(); i++)
            items.push_back({trimmed(names[i]), vecs[i], length_of(vecs[i])});
    }
    bool all_single = true;
    for (const Item& it : items) all_single &= it.length == 1;
    if (layout == Layout::Auto) layout = all_single ? Layout::Line : Layout::Col;
    if (layout == Layout::Col)
        print_columns(s, items);
    else
        print_lines(s, items, !all_single);
}
