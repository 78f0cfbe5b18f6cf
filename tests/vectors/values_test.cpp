#include "vectors/values.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// A maker that gives 0, 1, 2, ... and counts its calls.
ValueMaker<double> counting_maker(int* calls, MakeResult result = MakeResult::Made) {
    return [calls, result](std::vector<double>& out, std::size_t count) {
        ++*calls;
        if (result != MakeResult::Made) return result;
        out.resize(count);
        for (std::size_t i = 0; i < count; i++) out[i] = static_cast<double>(i);
        return result;
    };
}

TEST(SharedValues, CopiesShareUntilOneIsChanged) {
    VecValues<double> a = std::vector<double>{1, 2, 3};
    VecValues<double> b = a;
    EXPECT_TRUE(b.shares_with(a));
    EXPECT_EQ(b.data(), a.data());
    b.edit()[1] = 20;
    EXPECT_FALSE(b.shares_with(a));
    EXPECT_EQ(a.values(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(b.values(), (std::vector<double>{1, 20, 3}));
    // A block held by one copy alone is changed in place.
    const double* before = b.data();
    b.edit()[0] = 10;
    EXPECT_EQ(b.data(), before);
    b.resize(5);
    a.push_back(4);
    EXPECT_EQ(a.size(), 4u);
    EXPECT_EQ(b.size(), 5u);
}

TEST(SharedValues, ASharedViewNeverChanges) {
    VecValues<double> a = std::vector<double>{1, 2, 3};
    std::shared_ptr<const std::vector<double>> view = a.share();
    a.edit()[0] = 9;
    a.push_back(4);
    EXPECT_EQ(*view, (std::vector<double>{1, 2, 3}));
    a.clear();
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(view->size(), 3u);
}

TEST(SharedValues, UnmadeValuesAreMadeOnceOnFirstRead) {
    int calls = 0;
    VecValues<double> a = VecValues<double>::unmade(4, counting_maker(&calls));
    VecValues<double> b = a;
    EXPECT_TRUE(a.is_unmade());
    EXPECT_EQ(a.known_size(), 4u);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(b[3], 3.0);
    EXPECT_EQ(calls, 1);
    // The copy made before the read sees the same made values.
    EXPECT_FALSE(a.is_unmade());
    EXPECT_EQ(a.data(), b.data());
    EXPECT_EQ(a.size(), 4u);
    EXPECT_EQ(calls, 1);
}

TEST(SharedValues, ReadsFromSeveralThreadsMakeOnce) {
    int calls = 0;
    VecValues<double> a = VecValues<double>::unmade(1000, counting_maker(&calls));
    std::vector<std::thread> threads;
    std::vector<double> seen(8);
    for (int t = 0; t < 8; t++) threads.emplace_back([&, t] { seen[t] = a[999]; });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(calls, 1);
    for (double v : seen) EXPECT_EQ(v, 999.0);
}

TEST(SharedValues, AFailedMakerLeavesThemEmptyForGood) {
    int calls = 0;
    VecValues<double> a = VecValues<double>::unmade(4, counting_maker(&calls, MakeResult::Failed));
    EXPECT_EQ(a.size(), 0u);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.known_size(), 0u);
    EXPECT_FALSE(a.release_if_alone());
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(calls, 1);
}

TEST(SharedValues, WithoutMemoryTheyReadEmptyAndStayUnmade) {
    int calls = 0;
    bool memory = false;
    VecValues<double> a =
        VecValues<double>::unmade(3, [&](std::vector<double>& out, std::size_t count) {
            ++calls;
            if (!memory) return MakeResult::NoMemory;
            out.assign(count, 1.5);
            return MakeResult::Made;
        });
    EXPECT_EQ(a.size(), 0u);
    EXPECT_TRUE(a.is_unmade());
    EXPECT_EQ(a.known_size(), 3u);
    memory = true;
    EXPECT_EQ(a.size(), 3u);
    EXPECT_EQ(a[2], 1.5);
    EXPECT_EQ(calls, 2);
}

TEST(SharedValues, ReleasedOnlyWhenAloneAndMadeAgainLater) {
    int calls = 0;
    VecValues<double> a = VecValues<double>::unmade(3, counting_maker(&calls));
    EXPECT_FALSE(a.release_if_alone());  // nothing made yet
    EXPECT_EQ(a[2], 2.0);
    {
        VecValues<double> held = a;
        EXPECT_FALSE(a.release_if_alone());
    }
    {
        auto view = a.share();
        EXPECT_FALSE(a.release_if_alone());
    }
    EXPECT_TRUE(a.release_if_alone());
    EXPECT_TRUE(a.is_unmade());
    EXPECT_EQ(a.known_size(), 3u);
    EXPECT_EQ(a[1], 1.0);
    EXPECT_EQ(calls, 2);
    // Changed values are the vector's own: they are never released.
    a.edit()[0] = 7;
    EXPECT_FALSE(a.release_if_alone());
    EXPECT_EQ(a[0], 7.0);
}

// What is computed from the values is made once for every copy and made anew after a change
// or a release, never from values that are gone.
TEST(SharedValues, DerivedResultsAreKeptWithTheValues) {
    int made = 0;
    auto sum = [&made](const std::vector<double>& v) {
        made++;
        double total = 0;
        for (double x : v) total += x;
        return std::make_shared<const double>(total);
    };
    int calls = 0;
    VecValues<double> a = VecValues<double>::unmade(4, counting_maker(&calls));
    VecValues<double> copy = a;
    EXPECT_EQ(*a.derived<double>(DerivedSlot::MinMax, sum), 6.0);
    EXPECT_EQ(*copy.derived<double>(DerivedSlot::MinMax, sum), 6.0);
    EXPECT_EQ(made, 1);
    // Each slot holds its own result.
    EXPECT_EQ(*a.derived<double>(DerivedSlot::ScaleOrder, sum), 6.0);
    EXPECT_EQ(made, 2);
    // A changed copy gets a block of its own; the other keeps values and result.
    copy.edit()[0] = 10;
    EXPECT_EQ(*copy.derived<double>(DerivedSlot::MinMax, sum), 16.0);
    EXPECT_EQ(*a.derived<double>(DerivedSlot::MinMax, sum), 6.0);
    EXPECT_EQ(made, 3);
    // Changed in place, alone: the result goes with the old values.
    copy.edit()[1] = 11;
    EXPECT_EQ(*copy.derived<double>(DerivedSlot::MinMax, sum), 26.0);
    // Released and made again.
    ASSERT_TRUE(a.release_if_alone());
    EXPECT_EQ(*a.derived<double>(DerivedSlot::MinMax, sum), 6.0);
    EXPECT_EQ(made, 5);
    EXPECT_EQ(calls, 2);
    // No values, or no memory for the result: none, and nothing kept.
    VecValues<double> none;
    EXPECT_EQ(none.derived<double>(DerivedSlot::MinMax, sum), nullptr);
    auto no_memory = [](const std::vector<double>&) -> std::shared_ptr<const double> {
        throw std::bad_alloc();
    };
    VecValues<double> b = std::vector<double>{1, 2};
    EXPECT_EQ(b.derived<double>(DerivedSlot::MinMax, no_memory), nullptr);
    EXPECT_EQ(*b.derived<double>(DerivedSlot::MinMax, sum), 3.0);
}

}  // namespace
