// The sparse linear system of the modified nodal equations, solved with KLU.
// Entries are registered once (slots); loads add into the slot values; factor and solve
// reuse the symbolic analysis and, where the pivots allow, the numeric factors.
#pragma once

#include <klu.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace korva {

class SparseSystem {
  public:
    SparseSystem() { klu_defaults(&common_); }
    ~SparseSystem();
    SparseSystem(const SparseSystem&) = delete;
    SparseSystem& operator=(const SparseSystem&) = delete;

    // Unknowns are numbered 1..n; 0 stands for ground, whose slot (0) is never solved.
    void resize(int n) { n_ = n; }
    int size() const { return n_; }
    // Slot of entry (row, col); 0 when either is ground. Only before finalize().
    int reg(int row, int col);
    void finalize();
    // Entries registered so far, and entry k (0-based) as (row, col) unknowns.
    size_t entry_count() const { return entries_.size(); }
    std::pair<int, int> entry(size_t k) const {
        return {entries_[k].first + 1, entries_[k].second + 1};
    }

    // Slot of each unknown's diagonal entry, by unknown number.
    std::vector<int> diag;

    // Real values by slot; clear() zeroes them.
    std::vector<double> a;
    void clear();
    // Complex values by slot, real and imaginary parts interleaved.
    std::vector<double> za;
    void clear_complex();

    // Factors the current values; false when the matrix is singular, with *column set to the
    // unknown (1..n) where elimination broke down.
    bool factor(int* column);
    bool factor_complex(int* column);
    // Solves in place: b[1..n] holds the right-hand side and gets the solution; b[0] is zeroed.
    void solve(double* b);
    void solve_complex(double* b);  // interleaved pairs, index 0 (pair) for ground
    // The same with the transposed matrix (not conjugated), for adjoint transfer functions.
    void solve_complex_transposed(double* b);

    // Time spent in factor and solve, seconds, for the benchmarks' solver share.
    double solver_seconds = 0.0;
    long factor_count = 0;

  private:
    int n_ = 0;
    std::unordered_map<uint64_t, int> map_;
    std::vector<std::pair<int, int>> entries_;  // by slot - 1
    std::vector<int> ap_, ai_, pos_;            // CSC pattern; pos_[slot] = index into values
    std::vector<double> ax_, zx_, last_ax_;
    klu_common common_;
    klu_symbolic* sym_ = nullptr;
    klu_numeric* num_ = nullptr;
    klu_numeric* znum_ = nullptr;
    bool have_last_ = false;
};

}  // namespace korva
