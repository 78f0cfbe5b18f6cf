// $& references on a long vector: 200 reads of one element ($&v[3]) and of the point count
// ($#&v) of a 1,000,000-point vector inside a repeat loop, as a script walking a vector does.
// A read must cost what the element costs, not what the vector costs.
#include <cstdio>
#include <string>

#include "bench_timing.h"
#include "interp/interp.h"
#include "interp/variables.h"
#include "session.h"
#include "util/output.h"
#include "vectors/vectors.h"

namespace {

constexpr int kReads = 200;
constexpr double kTargetMs = 100.0;  // for all 200 reads

// Runs the loop once on a fresh session holding the vector; yields the milliseconds it took,
// or a negative value when the reads did not give the values they should.
double time_loop(const char* reference, const char* expected) {
    NullSink sink;
    Session s;
    s.out.sink = &sink;
    cp_evloop(s, "let v = vector(1000000)");
    const std::string body = std::string("set x = ") + reference;
    double start = bench::now_ms();
    cp_evloop(s, "repeat " + std::to_string(kReads));
    cp_evloop(s, body);
    cp_evloop(s, "end");
    double elapsed = bench::now_ms() - start;
    std::string value;
    if (!cp_getvar(s, "x", VAR_STRING, &value) || value != expected) return -1.0;
    return elapsed;
}

bool report(const char* reference, const char* expected) {
    double ms = time_loop(reference, expected);
    if (ms < 0) {
        std::printf("%-10s wrong value\n", reference);
        return false;
    }
    std::printf("%-10s %d reads in %9.3f ms: %8.4f ms a read (target %.0f ms in all) %s\n",
                reference, kReads, ms, ms / kReads, kTargetMs, ms <= kTargetMs ? "ok" : "SLOW");
    return ms <= kTargetMs;
}

}  // namespace

int main() {
    bool ok = report("$&v[3]", "2.000000");
    ok &= report("$#&v", "1000000.000000");
    return ok ? 0 : 1;
}
