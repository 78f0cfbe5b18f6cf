// Lines per second of the interpreter: a script of 100,000 lines of "set x = 1", run once
// through cp_source on a temporary file and once line by line through cp_evloop.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "interp/interp.h"
#include "interp/startup.h"
#include "session.h"
#include "util/output.h"

namespace {

constexpr int kLines = 100000;
constexpr double kTarget = 200000.0;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Writes the script with mkstemp; yields its name, or empty on failure.
std::string write_script() {
    char name[] = "/tmp/marvik-script-bench-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return "";
    std::FILE* f = fdopen(fd, "w");
    if (!f) {
        close(fd);
        unlink(name);
        return "";
    }
    for (int i = 0; i < kLines; i++) std::fputs("set x = 1\n", f);
    std::fclose(f);
    return name;
}

bool report(const char* how, double seconds) {
    double rate = kLines / seconds;
    std::printf("%-28s %9d lines in %7.3f s: %12.0f lines/s (target %.0f) %s\n", how, kLines,
                seconds, rate, kTarget, rate >= kTarget ? "ok" : "SLOW");
    return rate >= kTarget;
}

}  // namespace

int main() {
    NullSink sink;
    std::string script = write_script();
    if (script.empty()) {
        std::perror("script_bench: temporary script");
        return 2;
    }
    bool ok = true;
    {
        Session s;
        s.out.sink = &sink;
        auto start = std::chrono::steady_clock::now();
        cp_source(s, script);
        ok &= report("cp_source of the script", seconds_since(start));
    }
    {
        Session s;
        s.out.sink = &sink;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kLines; i++) cp_evloop(s, "set x = 1");
        ok &= report("cp_evloop line by line", seconds_since(start));
    }
    unlink(script.c_str());
    return ok ? 0 : 1;
}
