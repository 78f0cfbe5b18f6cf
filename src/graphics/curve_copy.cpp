/*
 * Fills a graph's copy of a vector with its values, on a new thread once there are
 * kThreadedCopyValues or more. copy_values files a job and join collects its result, so both
 * vectors must stay in place until then.
 */
#include "graphics/curve_copy.h"

#include <new>
#include <system_error>

#include "util/memory.h"
#include "vectors/vectors.h"

namespace {

template <class T>
bool copy_array(const std::vector<T>& from, std::vector<T>& into) {
    try {
        mem_copy_array(from, into);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool copy_now(const Vector& from, Vector& into) {
    return from.is_real() ? copy_array(from.real_data, into.real_data)
                          : copy_array(from.complex_data, into.complex_data);
}

}  // namespace

CurveCopies::~CurveCopies() { join(); }

bool CurveCopies::copy_values(const Vector& from, Vector& into) {
    std::size_t count = from.is_real() ? from.real_data.size() : from.complex_data.size();
    if (count < kThreadedCopyValues) return copy_now(from, into);
    jobs_.emplace_back();
    Job& job = jobs_.back();
    job.into = &into;
    job.ok = std::make_unique<bool>(false);
    try {
        // The flag has a heap block of its own, so its address holds when jobs_ grows and moves
        // its entries.
        bool* ok = job.ok.get();
        job.thread = std::thread([&from, &into, ok] { *ok = copy_now(from, into); });
    } catch (const std::system_error&) {
        // No thread was started, and join() must not find a job without one.
        jobs_.pop_back();
        return copy_now(from, into);
    }
    return true;
}

std::vector<const Vector*> CurveCopies::join() {
    std::vector<const Vector*> failed;
    for (Job& job : jobs_) {
        job.thread.join();
        if (!*job.ok) failed.push_back(job.into);
    }
    jobs_.clear();
    return failed;
}
