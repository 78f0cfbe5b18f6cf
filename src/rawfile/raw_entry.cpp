/*
 * Turns one variable line of a rawfile header into the name, type and parameters of a Vector.
 * raw_parse_entry cuts the line at white space, takes the second word as the name and the third as
 * the type, and hands each later word to parse_parameter. A "scale=" name goes back to the caller
 * instead of being looked up here. Dimensions are stored as written; raw_check_dims holds them
 * against the vector's length, which the parsing does not set, so it has to run once that length
 * is known.
 */
#include "rawfile/raw_entry.h"

#include <vector>

#include "rawfile/raw_input.h"
#include "session.h"
#include "util/output.h"
#include "util/strings.h"
#include "vectors/types.h"

namespace {

// The leading decimal digits, saturating at the largest int.
int small_number(std::string_view v) { return string_to_int(v); }

// The words are views into line and must not outlive its text. A run of blanks is one separator,
// so an empty field vanishes: 3, two tabs and voltage give two words, not three.
std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && string_is_space(line[i])) i++;
        std::size_t start = i;
        while (i < line.size() && !string_is_space(line[i])) i++;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// "min=" and "max=": read as " %lf" reads the rest of the word.
bool parse_bound(std::string_view value, double* out) {
    std::size_t i = 0;
    while (i < value.size() && string_is_space(value[i])) i++;
    const char* p = value.data() + i;
    return raw_scan_double(p, value.data() + value.size(), out) != nullptr;
}

// "dims=": each non-digit ends a number; zeros (and empty numbers) are dropped. More than
// kMaxDims sizes cannot be held, and drop the whole value.
void parse_dims(Session& s, std::string_view value, Vector* v) {
    int dims[kMaxDims] = {};
    int count = 0;
    std::size_t i = 0;
    // Running on to i == size() lets the end close the last number as a separator would. "2,0,3"
    // gives 2, 0 (dropped) and 3, so dims becomes {2, 3} with a count of 2.
    while (i <= value.size()) {
        std::size_t start = i;
        while (i < value.size() && string_is_digit(value[i])) i++;
        int n = small_number(value.substr(start, i - start));
        i++;  // the separator
        if (n == 0) continue;
        if (count == kMaxDims) {
            out_errorf(s, s.cp.err_stream,
                       "Warning: more than %d dimensions in dims=%.*s of %s; dims dropped\n",
                       kMaxDims, static_cast<int>(value.size()), value.data(), v->name.c_str());
            v->num_dims = 0;
            return;
        }
        dims[count++] = n;
    }
    v->num_dims = count;
    // Copies the unused zero slots too, so that sizes from an earlier "dims=" word of the same
    // entry do not linger.
    for (int k = 0; k < kMaxDims; k++) v->dims[k] = dims[k];
}

void parse_parameter(Session& s, std::string_view word, Vector* v,
                     std::optional<std::string>* scale) {
    auto key = [word](const char* k) { return string_prefix_nocase(k, word); };
    // The keys end in '=', so after a match the first '=' is the key's own and the value keeps
    // later ones: "color=a=b" gives "a=b".
    std::size_t eq = word.find('=');
    std::string_view value = eq == std::string_view::npos ? "" : word.substr(eq + 1);
    std::string text(word);
    if (key("min=")) {
        v->flags |= FLAG_MIN_SET;
        if (!parse_bound(value, &v->min_value)) {
            v->min_value = 0.0;
            out_errorf(s, s.cp.err_stream, "Error: bad arg %s\n", text.c_str());
        }
    } else if (key("max=")) {
        v->flags |= FLAG_MAX_SET;
        if (!parse_bound(value, &v->max_value)) {
            v->max_value = 0.0;
            out_errorf(s, s.cp.err_stream, "Error: bad arg %s\n", text.c_str());
        }
    } else if (key("color=")) {
        v->default_color = std::string(value);
    } else if (key("scale=")) {
        *scale = std::string(value);
    } else if (key("grid=")) {
        v->grid_type = static_cast<GridType>(small_number(value));
    } else if (key("plot=")) {
        v->plot_type = static_cast<PlotType>(small_number(value));
    } else if (key("dims=")) {
        parse_dims(s, value, v);
    } else {
        out_errorf(s, s.cp.err_stream, "Warning: bad var param %s\n", text.c_str());
    }
}

// Index 0 alone does not count as a type, so the two words that stand for no type are tested by
// their spelling.
bool is_type_name(const Session& s, std::string_view word) {
    return type_index(s, word) != 0 || string_eq_nocase(word, "notype") || word == "none";
}

}  // namespace

std::optional<std::string> raw_parse_entry(Session& s, std::string_view entry,
                                           std::uint64_t position, Vector* v,
                                           std::uint64_t* bad_entries) {
    std::vector<std::string_view> words = split_words(entry);
    if (words.size() < 3) {
        // Counting goes on past the limit while the messages stop: the eleventh bad entry still
        // raises *bad_entries, which the caller can sum up or act on.
        if (++*bad_entries <= kShownBadEntries) {
            std::string line(entry);
            out_errorf(s, s.cp.err_stream, "Error: bad var line %s\n", line.c_str());
        }
        // The vector keeps its column under a name that says what it is. Of two words, the
        // second is taken for the type when it names one (an empty name field between two
        // tabs), else for the name.
        if (words.size() == 2 && is_type_name(s, words[1])) {
            v->type = type_index(s, words[1]);
            v->name = "unnamed" + std::string(words[0]);
        } else if (words.size() == 2) {
            v->name = std::string(words[1]);
        } else if (words.size() == 1) {
            v->name = "unnamed" + std::string(words[0]);
        } else {
            v->name = "unnamed" + std::to_string(position);
        }
        return std::nullopt;
    }
    v->type = type_index(s, words[2]);
    const char* units = type_units(s, v->type);
    // Only the first character is tested. With units "V", the name 12 becomes V(12) and 1a becomes
    // V(1a); a type without units keeps the bare number.
    if (string_is_digit(words[1][0]) && units) {
        v->name =
            string_printf("%s(%.*s)", units, static_cast<int>(words[1].size()), words[1].data());
    } else {
        v->name = std::string(words[1]);
    }
    std::optional<std::string> scale;
    for (std::size_t i = 3; i < words.size(); i++) parse_parameter(s, words[i], v, &scale);
    return scale;
}

void raw_check_dims(Session& s, Vector* v) {
    if (v->num_dims == 0) return;
    // korva marks every vector of a stepped run "dims=1": a plain one-dimensional vector.
    if (v->num_dims == 1 && v->dims[0] == 1 && v->known_length() > 1) {
        v->num_dims = 0;
        v->dims[0] = 0;
        return;
    }
    long long product = 1;
    for (int k = 0; k < v->num_dims; k++) {
        product *= v->dims[k];
        // Stopping here keeps the product from overflowing, since it is no larger than the length
        // before each multiplication. Sizes 4 and 5 with 18 points stop at 20 and are dropped;
        // with 20 points they stay.
        if (product > v->known_length()) break;
    }
    if (product == v->known_length()) return;
    out_errorf(s, s.cp.err_stream,
               "Warning: dimensions of %s do not match its %d points; dims dropped\n",
               v->name.c_str(), v->known_length());
    v->num_dims = 0;
    for (int& d : v->dims) d = 0;
}
