// Feeds arbitrary bytes to the number reader in both modes, strict and not (the first byte
// chooses), and checks what it promises: the cursor only moves forward within the text, a
// failure leaves it alone, and a whole-text success is a plain success that read everything.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "interp/numparse.h"
#include "session.h"
#include "util/output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Session s;
    s.var.strictnumparse = (data[0] & 1) != 0;
    s.var.debug.parser = (data[0] & 2) != 0;  // no sink: the report goes nowhere
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string_view part = text;
    std::optional<double> value = numparse(s, &part, false);
    if (part.data() < text.data() || part.data() + part.size() != text.data() + text.size())
        abort();
    if (!value && part.data() != text.data()) abort();
    std::string_view all = text;
    std::optional<double> whole = numparse(s, &all, true);
    if (whole) {
        if (!all.empty() || !value) abort();
        bool same = *whole == *value || (*whole != *whole && *value != *value);
        if (!same || !part.empty()) abort();
    } else if (all.data() != text.data()) {
        abort();
    }
    return 0;
}
