// Tick choices of the modern style: 1-2-5 steps on linear axes, decades on log axes, labels in
// SI form.
#include "graphics/modern_ticks.h"

#include <algorithm>
#include <cmath>

#include "session.h"
#include "util/output.h"
#include "vectors/types.h"
#include "vectors/vectors.h"

namespace {

constexpr int kMinDivisions = 4;
constexpr int kMaxLabelledDecades = 10;
constexpr double kShortLogSpan = 1.5;  // decades
// SI prefixes for powers of a thousand from -5 (femto) to 4 (tera).
constexpr const char* kPrefixes[] = {"f", "p", "n", "µ", "m", "", "k", "M", "G", "T"};
constexpr int kLowestPrefix = -5;
constexpr int kHighestPrefix = 4;

// The largest 1-2-5 step that still gives kMinDivisions divisions of a span of twice half.
double nice_step(double half) {
    double raw = half / (kMinDivisions / 2.0);
    double decade = std::pow(10.0, std::floor(std::log10(raw)));
    double step = decade;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * decade <= raw * (1 + 1e-9)) step = m * decade;
    return step;
}

// The power of a thousand for labels up to magnitude; 0 for 0.
int prefix_power_for(double magnitude) {
    if (!(magnitude > 0) || !std::isfinite(magnitude)) return 0;
    int p = static_cast<int>(std::floor(std::log10(magnitude * (1 + 1e-9)) / 3));
    return p;
}

std::string drop_trailing_zeros(std::string text) {
    if (text.find('.') == std::string::npos) return text;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

std::string superscript(int n) {
    static constexpr const char* kDigits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    std::string digits = std::to_string(n < 0 ? -static_cast<long>(n) : n);
    std::string out = n < 0 ? "⁻" : "";
    for (char c : digits) out += kDigits[c - '0'];
    return out;
}

// The outermost function of a vector's name: "db" for "db(v(out))", "" when there is none.
std::string outer_function(std::string_view name) {
    // An expression's name keeps the blanks typed around it.
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    std::size_t paren = name.find('(');
    if (paren == std::string_view::npos || name.empty() || name.back() != ')') return "";
    std::string f(name.substr(0, paren));
    for (char& c : f) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return f;
}

}  // namespace

TickChoice gr_linear_ticks(double low, double high, bool typed, double delta) {
    TickChoice t;
    if (low > high) std::swap(low, high);
    if (!(high > low)) {
        double d = low != 0 ? std::fabs(low) * 0.1 : 1.0;
        low -= d;
        high += d;
    }
    if (!typed) {
        double room = kModernHeadroom * high - kModernHeadroom * low;
        low -= room;
        high += room;
    }
    t.low = low;
    t.high = high;
    t.step = nice_step(high / 2 - low / 2);
    const double divisions = (high / 2 - low / 2) / (delta / 2);
    if (delta > 0 && divisions >= 1 && divisions <= kModernMaxDivisions) t.step = delta;
    if (!(t.step > 0) || !std::isfinite(t.step)) return t;
    double first = std::ceil(low / t.step - 1e-9);
    double last = std::floor(high / t.step + 1e-9);
    if (!(last - first < 100)) return t;
    // Each label takes the prefix of its own magnitude and the decimals the step needs.
    int step_digits = static_cast<int>(std::floor(std::log10(t.step) + 1e-9));
    // Labels past the prefixes share one exponent form for the whole axis.
    double magnitude = std::max(std::fabs(first), std::fabs(last)) * t.step;
    int axis_power = prefix_power_for(magnitude);
    bool beyond = axis_power > kHighestPrefix || prefix_power_for(t.step) < kLowestPrefix;
    // Counted, not stepped: past 2^53 adding one to k leaves it as it is.
    const int count = static_cast<int>(last - first);
    for (int i = 0; i <= count; i++) {
        double v = (first + i) * t.step;
        if (std::fabs(v) < t.step * 1e-6) v = 0;
        int power =
            beyond ? kHighestPrefix + 1 : std::max(prefix_power_for(std::fabs(v)), kLowestPrefix);
        power = std::min(power, beyond ? power : kHighestPrefix);
        t.major.push_back(v);
        t.labels.push_back(gr_si_label(v, power, std::max(0, 3 * power - step_digits)));
    }
    return t;
}

std::string gr_si_label(double value, int power, int decimals) {
    if (value == 0) return "0";
    if (power < kLowestPrefix || power > kHighestPrefix) {
        // Zeros are dropped from the mantissa only: those of "e+300" belong to the exponent.
        std::string mantissa = string_printf("%.*e", 3, value);
        std::size_t e = mantissa.find('e');
        if (e == std::string::npos) return mantissa;
        std::string m = drop_trailing_zeros(mantissa.substr(0, e));
        int exp = std::atoi(mantissa.c_str() + e + 1);
        return m + "e" + std::to_string(exp);
    }
    double scaled = value / std::pow(1000.0, power);
    std::string text =
        drop_trailing_zeros(string_printf("%.*f", std::clamp(decimals, 0, 15), scaled));
    if (text == "-0") text = "0";
    return text + kPrefixes[power - kLowestPrefix];
}

std::string gr_si_value(double value, std::string_view unit, int digits) {
    digits = std::clamp(digits, 1, 17);
    const std::string tail = unit.empty() ? std::string() : " " + std::string(unit);
    if (!std::isfinite(value)) return string_printf("%g", value) + tail;
    if (value == 0) return string_printf("%.*f", digits - 1, 0.0) + tail;
    // Rounded to the digits first: 999.96 becomes 1000 and takes the next prefix.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const double unit_of_last = std::pow(10.0, exponent - digits + 1);
    double rounded = std::round(value / unit_of_last) * unit_of_last;
    if (!std::isfinite(rounded) || rounded == 0) rounded = value;
    auto fixed = [digits](double v) {
        int whole = static_cast<int>(std::floor(std::log10(std::fabs(v)) + 1e-12));
        return string_printf("%.*f", std::clamp(digits - 1 - whole, 0, 17), v);
    };
    const bool prefixed = unit != "dB" && unit != "deg" && unit != "rad";
    const int power = static_cast<int>(std::floor((std::log10(std::fabs(rounded)) + 1e-12) / 3));
    if (!prefixed) {
        if (power < kLowestPrefix || power > kHighestPrefix)
            return string_printf("%.*e", digits - 1, value) + tail;
        return fixed(rounded) + tail;
    }
    if (power < kLowestPrefix || power > kHighestPrefix)
        return string_printf("%.*e", digits - 1, value) + tail;
    const std::string scaled = fixed(rounded / std::pow(1000.0, power));
    const std::string prefix = kPrefixes[power - kLowestPrefix];
    // Without a unit a prefix goes on the number as on the axis labels: "123.5k".
    if (unit.empty()) return scaled + prefix;
    return scaled + " " + prefix + std::string(unit);
}

std::string gr_decade_label(int decade, bool powers) {
    if (powers) return "10" + superscript(decade);
    int power = static_cast<int>(std::floor(decade / 3.0));
    int rest = decade - 3 * power;
    static constexpr const char* kOnes[] = {"1", "10", "100"};
    return std::string(kOnes[rest]) + kPrefixes[power - kLowestPrefix];
}

TickChoice gr_log_ticks(double low, double high, bool typed) {
    TickChoice t;
    if (low > high) std::swap(low, high);
    if (!(low > 0) || !std::isfinite(high)) return t;
    if (!(high > low)) {
        low /= 10;
        high *= 10;
    }
    double lo_dec = std::log10(low), hi_dec = std::log10(high);
    if (!typed) {
        lo_dec = std::floor(lo_dec + 1e-9);
        hi_dec = std::ceil(hi_dec - 1e-9);
        if (hi_dec <= lo_dec) hi_dec = lo_dec + 1;
        low = std::pow(10.0, lo_dec);
        high = std::pow(10.0, hi_dec);
    }
    // Limits widened past the doubles (from subnormal or the largest values) have no axis.
    if (!(low > 0) || !std::isfinite(high) || !std::isfinite(lo_dec) || !std::isfinite(hi_dec))
        return TickChoice();
    t.low = low;
    t.high = high;
    int first = static_cast<int>(std::ceil(lo_dec - 1e-9));
    int last = static_cast<int>(std::floor(hi_dec + 1e-9));
    int decades = last - first + 1;
    bool powers = first < 3 * kLowestPrefix || last > 3 * kHighestPrefix + 2;
    int every = std::max(1, (decades + kMaxLabelledDecades - 1) / kMaxLabelledDecades);
    for (int d = first; d <= last; d++) {
        if ((d - first) % every != 0) continue;
        t.major.push_back(std::pow(10.0, d));
        t.labels.push_back(gr_decade_label(d, powers));
    }
    // Minor lines only while the decades are few enough to show them apart.
    if (hi_dec - lo_dec <= kMaxLabelledDecades) {
        for (int d = first - 1; d <= last; d++) {
            for (int m = 2; m <= 9; m++) {
                double v = m * std::pow(10.0, d);
                if (v >= low * (1 - 1e-9) && v <= high * (1 + 1e-9)) t.minor.push_back(v);
            }
        }
    }
    // Less than a decade and a half shown (or a single decade line): the minor lines at 2 and
    // 5 are labelled too.
    if ((t.major.size() < 2 || hi_dec - lo_dec < kShortLogSpan) && !powers) {
        for (double v : t.minor) {
            double mant = v / std::pow(10.0, std::floor(std::log10(v) + 1e-9));
            if (std::fabs(mant - 2) > 1e-6 && std::fabs(mant - 5) > 1e-6) continue;
            t.major.push_back(v);
        }
        std::sort(t.major.begin(), t.major.end());
        t.labels.clear();
        for (double v : t.major) {
            int power = prefix_power_for(v);
            t.labels.push_back(gr_si_label(v, power, 0));
        }
    }
    return t;
}

std::string gr_curve_unit(Session& s, const Vector& v) {
    std::string f = outer_function(v.name);
    if (f == "db") return "dB";
    if (f == "ph" || f == "phase" || f == "cph") return s.var.units_degrees ? "deg" : "rad";
    const char* units = type_units(s, v.type);
    if (!units) return "";
    std::string u = units;
    return u == "S" ? "s" : u;
}

std::string gr_curve_quantity(Session& s, const Vector& v) {
    std::string f = outer_function(v.name);
    if (f == "db") return "magnitude";
    if (f == "ph" || f == "phase" || f == "cph") return "phase";
    const char* name = type_name(s, v.type);
    if (!name || std::string_view(name) == "notype") return "";
    return name;
}

std::string gr_caption(std::string_view name, std::string_view unit) {
    if (unit.empty()) return std::string(name);
    if (name.empty()) return "(" + std::string(unit) + ")";
    return std::string(name) + " (" + std::string(unit) + ")";
}
