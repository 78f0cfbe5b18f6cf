// Feeds arbitrary scales and values to the piecewise polynomial interpolation: any data (NaN,
// infinities, repeated or turning abscissas) must give a result or a message, never a write
// outside the arrays, and new values past the last old abscissa must stay as the caller left
// them. The first bytes choose the degree, the lengths and whether the scales get sorted.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "session.h"
#include "vectors/interpolate.h"

namespace {

constexpr double kSentinel = 12345.678;

void arrange(std::vector<double>& v, int how) {
    if (how == 1) std::sort(v.begin(), v.end());
    if (how == 2) std::sort(v.begin(), v.end(), std::greater<double>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int degree = data[0] % 7;  // 0 and 6 test the refusals
    const int sort_old = data[1] & 3, sort_new = (data[1] >> 2) & 3;
    const std::size_t count = (size - 3) / sizeof(double);
    const std::size_t old_n = std::min<std::size_t>(count / 2, (count * (data[2] + 1)) / 512);
    const std::size_t new_n = count - 2 * old_n;
    std::vector<double> all(count);
    if (count) std::memcpy(all.data(), data + 3, count * sizeof(double));
    std::vector<double> old_x(all.begin(), all.begin() + old_n);
    std::vector<double> old_y(all.begin() + old_n, all.begin() + 2 * old_n);
    std::vector<double> new_x(all.begin() + 2 * old_n, all.end());
    // NaN cannot be sorted; the unsorted cases still see them.
    if (sort_old)
        std::replace_if(
            old_x.begin(), old_x.end(), [](double d) { return d != d; }, 0.0);
    if (sort_new)
        std::replace_if(
            new_x.begin(), new_x.end(), [](double d) { return d != d; }, 0.0);
    arrange(old_x, sort_old);
    arrange(new_x, sort_new);
    std::vector<double> new_y(new_n, kSentinel);

    Session s;  // no sink: messages go nowhere
    const int ok =
        ft_interpolate(s, old_y.data(), new_y.data(), old_x.data(), static_cast<int>(old_n),
                       new_x.data(), static_cast<int>(new_n), degree);
    if (ok != 0 && ok != 1) abort();
    if (ok == 1) {
        // The direction of the first step that moves: a scale may begin with a repeat.
        int dir = 1;
        for (std::size_t i = 1; i < old_n; ++i) {
            if (old_x[i] != old_x[i - 1]) {
                dir = old_x[i] > old_x[i - 1] ? 1 : -1;
                break;
            }
        }
        for (std::size_t j = 0; j < new_n; ++j) {
            if (new_x[j] * dir > old_x[old_n - 1] * dir && new_y[j] != kSentinel) abort();
        }
    }
    return 0;
}
