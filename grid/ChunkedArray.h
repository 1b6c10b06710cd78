// A sequence of small values (sizes or pointers) kept in fixed chunks, where a
// chunk whose entries are all the same holds no storage. Growing by many equal
// entries, reading one and summing a prefix cost what the chunks cost, not
// what the entries cost, so a grid of a hundred thousand rows of the default
// height is as cheap to make and to scroll as one of a hundred.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

template <typename T>
class CChunkedArray {
 public:
  static constexpr int kChunk = 256;

  int GetSize() const { return m_count; }
  T Get(int i) const {
    const Chunk& c = m_chunks[static_cast<size_t>(i / kChunk)];
    return c.items ? c.items[i % kChunk] : c.uniform;
  }
  void Set(int i, T value) {
    Chunk& c = m_chunks[static_cast<size_t>(i / kChunk)];
    if (!c.items) {
      if (c.uniform == value) return;
      Materialise(c);
    }
    c.sum += Weight(value) - Weight(c.items[i % kChunk]);
    c.items[i % kChunk] = value;
    m_prefixValid = false;
  }
  // Resizes; new entries take the fill value.
  void SetSize(int n, T fill) {
    if (n < 0) n = 0;
    if (n < m_count) {
      m_chunks.resize(static_cast<size_t>((n + kChunk - 1) / kChunk));
      m_count = n;
      if (!m_chunks.empty()) Resum(m_chunks.size() - 1);
    } else if (n > m_count) {
      if (m_count % kChunk != 0) {
        // Fill the tail of the last chunk.
        Chunk& last = m_chunks.back();
        int used = m_count % kChunk;
        int upto = std::min(kChunk, used + (n - m_count));
        if (last.items || last.uniform != fill) {
          if (!last.items) Materialise(last);
          for (int k = used; k < upto; ++k) last.items[k] = fill;
        }
        m_count += upto - used;
        Resum(m_chunks.size() - 1);
      }
      m_chunks.reserve(static_cast<size_t>((n + kChunk - 1) / kChunk));
      while (m_count < n) {
        int take = std::min(kChunk, n - m_count);
        Chunk c;
        c.uniform = fill;
        c.sum = Weight(fill) * take;
        m_chunks.push_back(std::move(c));
        m_count += take;
      }
    }
    m_prefixValid = false;
  }
  void RemoveAll() {
    m_chunks.clear();
    m_count = 0;
    m_prefixValid = false;
  }
  // Inserts before index i (i == size appends).
  void InsertAt(int i, T value) {
    if (i >= m_count) {
      SetSize(m_count + 1, value);
      return;
    }
    if (m_count % kChunk == 0)
      SetSize(m_count + 1, T{});  // room at the end, overwritten below
    else
      ++m_count;
    T carry = value;
    size_t first = static_cast<size_t>(i / kChunk);
    for (size_t ci = first; ci < m_chunks.size(); ++ci) {
      Chunk& c = m_chunks[ci];
      int start = ci == first ? i % kChunk : 0;
      int len = Length(ci);  // after the insertion
      T out = Get(static_cast<int>(ci) * kChunk + len - 1);
      if (!c.items && c.uniform == carry) {
        Resum(ci);
        carry = out;
        continue;
      }
      if (!c.items) Materialise(c);
      std::move_backward(c.items.get() + start, c.items.get() + len - 1, c.items.get() + len);
      c.items[start] = carry;
      carry = out;
      Resum(ci);
    }
    m_prefixValid = false;
  }
  void RemoveAt(int i) {
    size_t first = static_cast<size_t>(i / kChunk);
    for (size_t ci = first; ci < m_chunks.size(); ++ci) {
      Chunk& c = m_chunks[ci];
      int start = ci == first ? i % kChunk : 0;
      int len = Length(ci);
      bool hasNext = ci + 1 < m_chunks.size();
      T next = hasNext ? Get(static_cast<int>(ci + 1) * kChunk) : T{};
      if (!c.items && (!hasNext || c.uniform == next)) continue;
      if (!c.items) Materialise(c);
      std::move(c.items.get() + start + 1, c.items.get() + len, c.items.get() + start);
      if (hasNext) c.items[len - 1] = next;
      Resum(ci);
    }
    SetSize(m_count - 1, T{});
  }
  // Sum of the entries [0, i).
  int64_t Prefix(int i) const {
    if (i <= 0) return 0;
    if (i > m_count) i = m_count;
    BuildPrefix();
    size_t ci = static_cast<size_t>(i / kChunk);
    int64_t s = m_prefix[ci];
    int within = i % kChunk;
    if (within) {
      const Chunk& c = m_chunks[ci];
      if (!c.items)
        s += Weight(c.uniform) * within;
      else
        for (int k = 0; k < within; ++k) s += Weight(c.items[k]);
    }
    return s;
  }
  int64_t Total() const { return Prefix(m_count); }
  // The smallest k in [0, size] with Prefix(k) >= target.
  int LowerBound(int64_t target) const {
    if (target <= 0) return 0;
    BuildPrefix();
    // The last chunk whose start sum is below the target holds the answer (or it is the end).
    auto it =
        std::lower_bound(m_prefix.begin(), m_prefix.begin() + static_cast<long>(m_chunks.size()), target);
    size_t ci = static_cast<size_t>(it - m_prefix.begin());
    if (ci == 0) return 0;
    --ci;
    int64_t s = m_prefix[ci];
    int len = Length(ci);
    const Chunk& c = m_chunks[ci];
    if (!c.items && Weight(c.uniform) > 0) {
      // Equal entries: the answer is a division away.
      int64_t k = (target - s + Weight(c.uniform) - 1) / Weight(c.uniform);
      return k <= len ? static_cast<int>(ci) * kChunk + static_cast<int>(k) : m_count;
    }
    for (int k = 0; k < len; ++k) {
      s += Weight(Get(static_cast<int>(ci) * kChunk + k));
      if (s >= target) return static_cast<int>(ci) * kChunk + k + 1;
    }
    return m_count;
  }
  // Visits the entries that are not the given value, in chunks that hold storage or differ from it.
  template <typename F>
  void ForEachNot(T skip, F visit) const {
    for (size_t ci = 0; ci < m_chunks.size(); ++ci) {
      const Chunk& c = m_chunks[ci];
      if (!c.items && c.uniform == skip) continue;
      int len = Length(ci);
      for (int k = 0; k < len; ++k) {
        T v = c.items ? c.items[k] : c.uniform;
        if (v != skip) visit(static_cast<int>(ci) * kChunk + k, v);
      }
    }
  }

 private:
  struct Chunk {
    T uniform{};
    std::unique_ptr<T[]> items;
    int64_t sum = 0;
  };
  static int64_t Weight(T v) {
    if constexpr (std::is_integral_v<T>)
      return static_cast<int64_t>(v);
    else
      return 0;
  }
  int Length(size_t ci) const { return std::min(kChunk, m_count - static_cast<int>(ci) * kChunk); }
  static void Materialise(Chunk& c) {
    c.items = std::make_unique<T[]>(kChunk);
    std::fill(c.items.get(), c.items.get() + kChunk, c.uniform);
  }
  void Resum(size_t ci) {
    Chunk& c = m_chunks[ci];
    int len = Length(ci);
    if (!c.items) {
      c.sum = Weight(c.uniform) * len;
      return;
    }
    int64_t s = 0;
    for (int k = 0; k < len; ++k) s += Weight(c.items[k]);
    c.sum = s;
  }
  void BuildPrefix() const {
    if (m_prefixValid) return;
    m_prefix.resize(m_chunks.size() + 1);
    int64_t s = 0;
    for (size_t ci = 0; ci < m_chunks.size(); ++ci) {
      m_prefix[ci] = s;
      s += m_chunks[ci].sum;
    }
    m_prefix[m_chunks.size()] = s;
    m_prefixValid = true;
  }

  std::vector<Chunk> m_chunks;
  int m_count = 0;
  mutable std::vector<int64_t> m_prefix;
  mutable bool m_prefixValid = false;
};
