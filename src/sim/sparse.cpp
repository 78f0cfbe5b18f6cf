/*
 * Turns values added by slot into KLU's compressed columns, then factors and solves them. reg()
 * hands out the slots and finalize() fixes the pattern and sizes the value arrays; after that each
 * round is clear, load, factor, solve. The real and complex paths share the pattern, the symbolic
 * analysis and common_, but each keeps its own numeric factors, so one can be factored without
 * losing the other.
 */
#include "sim/sparse.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace korva {
namespace {

// A refactorization with the old pivot order is kept only while its reciprocal condition
// estimate stays above this; below it the matrix is factored afresh with new pivots.
constexpr double kRefactorRcond = 1e-12;

double now_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

SparseSystem::~SparseSystem() {
    if (num_) klu_free_numeric(&num_, &common_);
    if (znum_) klu_z_free_numeric(&znum_, &common_);
    if (sym_) klu_free_symbolic(&sym_, &common_);
}

// Row and column are packed into one 64-bit key, so registering an entry again returns its first
// slot and contributions to it add up in one value. Slots count from 1, which leaves slot 0 to
// take whatever is loaded against ground.
int SparseSystem::reg(int row, int col) {
    if (row <= 0 || col <= 0) return 0;
    if (map_.empty()) map_.reserve(8 * static_cast<size_t>(n_) + 16);
    uint64_t key = (static_cast<uint64_t>(row) << 32) | static_cast<uint32_t>(col);
    auto [it, added] = map_.try_emplace(key, static_cast<int>(entries_.size()) + 1);
    if (added) entries_.emplace_back(row - 1, col - 1);
    return it->second;
}

void SparseSystem::finalize() {
    // Every diagonal entry exists, so gmin can always be added and KLU sees a full diagonal.
    diag.assign(n_ + 1, 0);
    for (int i = 1; i <= n_; ++i) diag[i] = reg(i, i);
    size_t nnz = entries_.size();
    std::vector<int> order(nnz);
    for (size_t k = 0; k < nnz; ++k) order[k] = static_cast<int>(k);
    // Slots follow the order of registration, but the compressed form needs entries grouped by
    // column; rows ascend within each. The slots themselves stay valid, as pos_ records where each
    // one landed.
    std::sort(order.begin(), order.end(), [&](int x, int y) {
        const auto& ex = entries_[x];
        const auto& ey = entries_[y];
        return ex.second != ey.second ? ex.second < ey.second : ex.first < ey.first;
    });
    ap_.assign(n_ + 1, 0);
    ai_.resize(nnz);
    pos_.assign(nnz + 1, 0);
    for (size_t k = 0; k < nnz; ++k) {
        const auto& e = entries_[order[k]];
        ai_[k] = e.first;
        // Counts go one place further on, so the running sum below leaves the start of column c in
        // ap_[c]: columns of 2, 1 and 3 entries give 0, 2, 3, 6.
        ap_[e.second + 1]++;
        pos_[order[k] + 1] = static_cast<int>(k);
    }
    for (int c = 0; c < n_; ++c) ap_[c + 1] += ap_[c];
    a.assign(nnz + 1, 0.0);
    za.assign(2 * (nnz + 1), 0.0);
    ax_.assign(nnz, 0.0);
    zx_.assign(2 * nnz, 0.0);
    map_.clear();
}

void SparseSystem::clear() { std::fill(a.begin(), a.end(), 0.0); }
void SparseSystem::clear_complex() { std::fill(za.begin(), za.end(), 0.0); }

bool SparseSystem::factor(int* column) {
    double t0 = now_seconds();
    size_t nnz = ax_.size();
    for (size_t s = 1; s <= nnz; ++s) ax_[pos_[s]] = a[s];
    // Linear circuits at a constant step give the same matrix again: keep its factors.
    if (num_ && have_last_ && std::memcmp(ax_.data(), last_ax_.data(), nnz * sizeof(double)) == 0) {
        solver_seconds += now_seconds() - t0;
        return true;
    }
    // KLU refuses an empty matrix, so a system without unknowns counts as factored, and the solves
    // skip KLU for it as well.
    if (n_ == 0) return true;
    if (!sym_) sym_ = klu_analyze(n_, ap_.data(), ai_.data(), &common_);
    bool ok = false;
    if (sym_ && num_) {
        // Reuses the old pivot order, which is cheaper but can lose accuracy as values change; a
        // poor condition estimate sends the matrix to the full factorization below.
        ok = klu_refactor(ap_.data(), ai_.data(), ax_.data(), sym_, num_, &common_) &&
             common_.status == KLU_OK && klu_rcond(sym_, num_, &common_) &&
             common_.rcond > kRefactorRcond;
    }
    if (sym_ && !ok) {
        if (num_) klu_free_numeric(&num_, &common_);
        num_ = klu_factor(ap_.data(), ai_.data(), ax_.data(), sym_, &common_);
        ok = num_ != nullptr && common_.status == KLU_OK;
        // Written as a negated comparison so that a NaN estimate is refused too.
        if (ok && klu_rcond(sym_, num_, &common_) && !(common_.rcond > 1e-300)) ok = false;
    }
    ++factor_count;
    if (!ok) {
        *column = common_.singular_col >= 0 && common_.singular_col < n_
                      ? static_cast<int>(common_.singular_col) + 1
                      : 0;
        // Freeing also nulls num_, so the next call can neither refactor nor take the shortcut for
        // an unchanged matrix.
        if (num_) klu_free_numeric(&num_, &common_);
        have_last_ = false;
    } else {
        last_ax_ = ax_;
        have_last_ = true;
    }
    solver_seconds += now_seconds() - t0;
    return ok;
}

// Needs a successful factor() first. Passing b + 1 skips ground's place, as KLU counts unknowns
// from 0.
void SparseSystem::solve(double* b) {
    double t0 = now_seconds();
    if (n_ > 0) klu_solve(sym_, num_, n_, 1, b + 1, &common_);
    b[0] = 0.0;
    solver_seconds += now_seconds() - t0;
}

bool SparseSystem::factor_complex(int* column) {
    double t0 = now_seconds();
    size_t nnz = ax_.size();
    for (size_t s = 1; s <= nnz; ++s) {
        zx_[2 * pos_[s]] = za[2 * s];
        zx_[2 * pos_[s] + 1] = za[2 * s + 1];
    }
    if (n_ == 0) return true;
    if (!sym_) sym_ = klu_analyze(n_, ap_.data(), ai_.data(), &common_);
    bool ok = false;
    if (sym_ && znum_) {
        ok = klu_z_refactor(ap_.data(), ai_.data(), zx_.data(), sym_, znum_, &common_) &&
             common_.status == KLU_OK && klu_z_rcond(sym_, znum_, &common_) &&
             common_.rcond > kRefactorRcond;
    }
    if (sym_ && !ok) {
        if (znum_) klu_z_free_numeric(&znum_, &common_);
        znum_ = klu_z_factor(ap_.data(), ai_.data(), zx_.data(), sym_, &common_);
        ok = znum_ != nullptr && common_.status == KLU_OK;
    }
    ++factor_count;
    if (!ok) {
        *column = common_.singular_col >= 0 && common_.singular_col < n_
                      ? static_cast<int>(common_.singular_col) + 1
                      : 0;
        if (znum_) klu_z_free_numeric(&znum_, &common_);
    }
    solver_seconds += now_seconds() - t0;
    return ok;
}

void SparseSystem::solve_complex(double* b) {
    double t0 = now_seconds();
    if (n_ > 0) klu_z_solve(sym_, znum_, n_, 1, b + 2, &common_);
    b[0] = b[1] = 0.0;
    solver_seconds += now_seconds() - t0;
}

// Uses the factors factor_complex() left, so an adjoint solve costs no second factorization.
void SparseSystem::solve_complex_transposed(double* b) {
    double t0 = now_seconds();
    if (n_ > 0) klu_z_tsolve(sym_, znum_, n_, 1, b + 2, 0, &common_);
    b[0] = b[1] = 0.0;
    solver_seconds += now_seconds() - t0;
}

}  // namespace korva
