// Feeds arbitrary text to the session reader: it must never crash or read past its input, keep
// within its bounds, keep only lines of plot commands as window lines, and what it kept must
// write and read back unchanged and without a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "frontend/records/session_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SessionRead r = session_read(text);
    if (r.session.windows.size() > kMaxSessionWindows) abort();
    if (r.session.files.size() > kMaxSessionFiles) abort();
    for (const SessionWindow& w : r.session.windows)
        if (!w.line.empty() && !line_is_plot_only(w.line)) abort();
    const std::string written = session_write(r.session);
    const SessionRead again = session_read(written);
    if (!again.errors.empty()) abort();
    if (session_write(again.session) != written) abort();
    return 0;
}
