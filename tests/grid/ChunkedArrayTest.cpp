// The chunked size array against a plain vector, over random edits that cross chunk edges.
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

#include "grid/ChunkedArray.h"

namespace {

// Prefix(i) leaves out element i itself, so it is compared before v[i] joins the sum: for {10, 0,
// 20} the prefixes are 0, 10, 10 and the total is 30. A failed ASSERT returns from this helper,
// not from the calling test.
void ExpectSame(const CChunkedArray<int>& a, const std::vector<int>& v) {
  ASSERT_EQ(a.GetSize(), static_cast<int>(v.size()));
  int64_t sum = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    ASSERT_EQ(a.Get(static_cast<int>(i)), v[i]) << "at " << i;
    ASSERT_EQ(a.Prefix(static_cast<int>(i)), sum) << "prefix " << i;
    sum += v[i];
  }
  ASSERT_EQ(a.Total(), sum);
}

// The seed is fixed, so a failing step can be repeated. An op of 5, or an op that needs an element
// while the vector is empty, changes nothing and the comparison still runs.
TEST(ChunkedArray, MatchesAVectorOverRandomEdits) {
  std::mt19937 rng(7);
  CChunkedArray<int> a;
  std::vector<int> v;
  for (int step = 0; step < 3000; ++step) {
    int op = static_cast<int>(rng() % 6);
    int value = static_cast<int>(rng() % 3) * 10;  // few distinct values, so chunks stay uniform often
    if (op == 0) {
      int n = static_cast<int>(rng() % 700);
      a.SetSize(n, value);
      v.resize(static_cast<size_t>(n), value);
    } else if (op == 1 && !v.empty()) {
      int i = static_cast<int>(rng() % v.size());
      a.Set(i, value);
      v[static_cast<size_t>(i)] = value;
    } else if (op == 2) {
      // An index equal to the size is allowed, which covers appending and inserting into an empty
      // array.
      int i = static_cast<int>(rng() % (v.size() + 1));
      a.InsertAt(i, value);
      v.insert(v.begin() + i, value);
    } else if (op == 3 && !v.empty()) {
      int i = static_cast<int>(rng() % v.size());
      a.RemoveAt(i);
      v.erase(v.begin() + i);
    } else if (op == 4 && !v.empty()) {
      // The smallest k whose prefix reaches a target.
      int64_t total = std::accumulate(v.begin(), v.end(), int64_t{0});
      // Targets run from 0, answered by index 0, to total + 1, which no prefix reaches, so the
      // size is the answer. Adding 2 also keeps the divisor above zero when the total is 0.
      int64_t target = static_cast<int64_t>(rng() % static_cast<uint64_t>(total + 2));
      int expect = 0;
      int64_t s = 0;
      while (expect < static_cast<int>(v.size()) && s < target) s += v[static_cast<size_t>(expect++)];
      if (s < target) expect = static_cast<int>(v.size());
      ASSERT_EQ(a.LowerBound(target), expect) << "target " << target;
    }
    ExpectSame(a, v);
  }
}

TEST(ChunkedArray, LargeUniformArraysHoldNoStorage) {
  CChunkedArray<int> a;
  a.SetSize(100000, 20);
  EXPECT_EQ(a.Total(), 2000000);
  // 500 elements sum to 10000, one short of the target 10001, so the 501st is needed.
  EXPECT_EQ(a.LowerBound(20 * 500 + 1), 501);
  int visited = 0;
  a.ForEachNot(20, [&](int, int) { ++visited; });
  EXPECT_EQ(visited, 0);
  a.Set(70000, 0);
  a.ForEachNot(20, [&](int i, int value) {
    EXPECT_EQ(i, 70000);
    EXPECT_EQ(value, 0);
    ++visited;
  });
  EXPECT_EQ(visited, 1);
  // The first 70001 elements include the zero at 70000, so 70000 twenties remain.
  EXPECT_EQ(a.Prefix(70001), 20 * 70000);
}

}  // namespace
