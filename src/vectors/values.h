// The values of a vector: one block shared by every copy of the vector (the graphs' kept copies,
// temporaries of expressions, outside views) and copied only when one of them is changed. A block
// may also start out unmade, knowing only how many values a maker will give it on first read.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

// What a maker did: made the values, failed for good (the block then stays empty), or found no
// memory for them (the block stays unmade, to be tried again on a later read).
enum class MakeResult { Made, Failed, NoMemory };

// Fills the values of an unmade block with exactly count values. Called under the block's lock,
// once per block unless it finds no memory.
template <class T>
using ValueMaker = std::function<MakeResult(std::vector<T>& out, std::size_t count)>;

// Reads values from .. from + n - 1 of an unmade block into out without making the block;
// false when they cannot be had (the file changed). n may be 0, to ask whether they can be.
template <class T>
using PartReader = std::function<bool(T* out, std::size_t from, std::size_t n)>;

// What may be computed from a block's values and kept with them, one slot each.
enum class DerivedSlot : std::size_t { ScaleOrder = 0, MinMax = 1, Range = 2, PositiveRange = 3 };
constexpr std::size_t kDerivedSlots = 4;

template <class T>
class VecValues {
  public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;

    VecValues() = default;
    VecValues(std::vector<T> values) { replace(std::move(values)); }
    VecValues(std::initializer_list<T> values) { replace(std::vector<T>(values)); }
    VecValues(const VecValues&) = default;
    VecValues(VecValues&&) noexcept = default;
    VecValues& operator=(const VecValues&) = default;
    VecValues& operator=(VecValues&&) noexcept = default;
    VecValues& operator=(std::vector<T> values) {
        replace(std::move(values));
        return *this;
    }
    VecValues& operator=(std::initializer_list<T> values) {
        replace(std::vector<T>(values));
        return *this;
    }

    // An unmade block of count values that maker gives on first read; part, when given, reads
    // a part of them while the block is unmade.
    static VecValues unmade(std::size_t count, ValueMaker<T> maker, PartReader<T> part = nullptr) {
        VecValues v;
        v.block_ = std::make_shared<Block>();
        v.block_->count = count;
        v.block_->maker = std::move(maker);
        v.block_->part = std::move(part);
        v.block_->made.store(false, std::memory_order_release);
        return v;
    }

    // Reading makes an unmade block first; while no memory can be had for it, it reads as
    // empty and stays unmade. Once made, values stay until release_if_alone.
    const std::vector<T>& values() const {
        if (!block_) return empty_values();
        if (!block_->made.load(std::memory_order_acquire) && !make()) return empty_values();
        return block_->values;
    }
    operator const std::vector<T>&() const { return values(); }
    std::size_t size() const { return values().size(); }
    bool empty() const { return values().empty(); }
    std::size_t capacity() const { return values().capacity(); }
    const T* data() const { return values().data(); }
    const T& operator[](std::size_t i) const { return values()[i]; }
    const T& at(std::size_t i) const { return values().at(i); }
    const T& front() const { return values().front(); }
    const T& back() const { return values().back(); }
    const_iterator begin() const { return values().begin(); }
    const_iterator end() const { return values().end(); }

    // The number of values without making them: the count an unmade block will hold.
    std::size_t known_size() const {
        if (!block_) return 0;
        if (!block_->made.load(std::memory_order_acquire)) return block_->count;
        return block_->values.size();
    }
    // True while the values wait for their maker.
    bool is_unmade() const { return block_ && !block_->made.load(std::memory_order_acquire); }
    // True while the values wait for their maker and a part of them can be read without
    // making them all (read_part).
    bool reads_in_parts() const { return is_unmade() && block_->part; }
    // reads_in_parts, and the file they wait in is as it was (read_part would work).
    bool parts_readable() const { return reads_in_parts() && block_->part(nullptr, 0, 0); }
    // Values from .. from + n - 1 into out, from the file they wait in while they are unmade
    // and can be read in parts, else from the values (made first); false when they cannot be
    // had.
    bool read_part(std::size_t from, std::size_t n, T* out) const {
        if (reads_in_parts()) return block_->part(out, from, n);
        const std::vector<T>& all = values();
        if (from > all.size() || n > all.size() - from) return false;
        std::copy(all.begin() + static_cast<std::ptrdiff_t>(from),
                  all.begin() + static_cast<std::ptrdiff_t>(from + n), out);
        return true;
    }

    // The values to change in place: a block shared with other copies is copied first, so
    // they keep what they held.
    std::vector<T>& edit() {
        if (!block_) {
            block_ = std::make_shared<Block>();
        } else if (block_.use_count() > 1) {
            auto own = std::make_shared<Block>();
            own->values = values();
            block_ = std::move(own);
        } else {
            if (block_->maker) {
                // Changed values can no longer be made again from where they came from.
                values();
                block_->maker = nullptr;
            }
            forget_derived();
        }
        return block_->values;
    }
    void resize(std::size_t n) { edit().resize(n); }
    void resize(std::size_t n, const T& value) { edit().resize(n, value); }
    void reserve(std::size_t n) { edit().reserve(n); }
    void push_back(const T& value) { edit().push_back(value); }
    void shrink_to_fit() { edit().shrink_to_fit(); }
    void clear() { block_.reset(); }
    template <class It>
    void assign(It first, It last) {
        replace(std::vector<T>(first, last));
    }
    void assign(std::size_t n, const T& value) { replace(std::vector<T>(n, value)); }

    // The values as they are now, held for as long as the caller keeps the pointer: later
    // changes through any copy go to a block of their own, so what it points to never changes.
    std::shared_ptr<const std::vector<T>> share() const {
        if (!block_) return std::make_shared<const std::vector<T>>();
        values();
        return std::shared_ptr<const std::vector<T>>(block_, &block_->values);
    }
    // What make(values) computes from the values, made on the first call and kept with them
    // for every copy until they are changed or released; null when there are no values to
    // compute from or no memory for the result.
    template <class D, class Make>
    std::shared_ptr<const D> derived(DerivedSlot slot, Make make) const {
        if (!block_) return nullptr;
        const std::vector<T>& v = values();
        if (!block_->made.load(std::memory_order_acquire)) return nullptr;
        std::lock_guard<std::mutex> lock(block_->lock);
        std::shared_ptr<const void>& kept = block_->derived[static_cast<std::size_t>(slot)];
        if (!kept) {
            try {
                kept = make(v);
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
        }
        return std::static_pointer_cast<const D>(kept);
    }

    // True when both hold one block (so their values are the same without comparing them).
    bool shares_with(const VecValues& other) const { return block_ && block_ == other.block_; }
    // How many holders the block has (copies and shares): 0 for no block.
    long holders() const { return block_.use_count(); }
    // Gives the memory of a made block back when nothing else holds it and its maker can make
    // it again; true when it did.
    bool release_if_alone() {
        if (!block_ || block_.use_count() != 1 || !block_->maker) return false;
        std::lock_guard<std::mutex> lock(block_->lock);
        if (!block_->made.load(std::memory_order_acquire)) return false;
        block_->count = block_->values.size();
        std::vector<T>().swap(block_->values);
        for (std::shared_ptr<const void>& d : block_->derived) d.reset();
        block_->made.store(false, std::memory_order_release);
        return true;
    }

    friend bool operator==(const VecValues& a, const VecValues& b) {
        return a.shares_with(b) || a.values() == b.values();
    }

  private:
    struct Block {
        std::vector<T> values;
        ValueMaker<T> maker;  // null for values that were given, not made
        PartReader<T> part;   // null where parts cannot be read
        std::size_t count = 0;
        std::atomic<bool> made{true};
        std::mutex lock;
        std::shared_ptr<const void> derived[kDerivedSlots];
    };

    // Called by edit() only when this holder is the block's one holder, so no other thread can
    // look at the slots meanwhile: no lock, which a loop editing value by value would pay for
    // on every value.
    void forget_derived() {
        for (std::shared_ptr<const void>& d : block_->derived)
            if (d) d.reset();
    }

    static const std::vector<T>& empty_values() {
        static const std::vector<T> none;
        return none;
    }
    void replace(std::vector<T> values) {
        auto block = std::make_shared<Block>();
        block->values = std::move(values);
        block_ = std::move(block);
    }
    // False when the block stays unmade for want of memory.
    bool make() const {
        std::lock_guard<std::mutex> lock(block_->lock);
        if (block_->made.load(std::memory_order_relaxed)) return true;
        std::vector<T> out;
        MakeResult r = MakeResult::NoMemory;
        try {
            r = block_->maker(out, block_->count);
        } catch (const std::bad_alloc&) {
            r = MakeResult::NoMemory;
        }
        if (r == MakeResult::NoMemory) return false;
        if (r != MakeResult::Made || out.size() != block_->count) {
            std::vector<T>().swap(out);
            // A block that failed is never made again: its count is what it holds now.
            block_->maker = nullptr;
        }
        block_->values = std::move(out);
        block_->made.store(true, std::memory_order_release);
        return true;
    }

    std::shared_ptr<Block> block_;
};
