// Arrays in the framework's style over std::vector. Indexes are checked: an
// index out of range is a programming error and aborts rather than corrupting memory.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/base/Object.h"
#include "platform/base/String.h"

// Wraps a std::vector behind signed indexes. GetAt, ElementAt, SetAt and both bracket operators go
// through Check, which ends the program on a bad index, while GetData, Items and the iterators
// reach the elements unchecked. Calls that grow or shrink the array can move the elements, so
// pointers, references and iterators taken earlier must not be used after them.
template <class T>
class CArray {
 public:
  INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  bool IsEmpty() const { return m_items.empty(); }
  // -1 for an empty array, so a loop up to and including it does not run.
  INT_PTR GetUpperBound() const { return GetSize() - 1; }
  // A negative size empties the array; added elements are value-initialized, so numbers are 0 and
  // pointers null.
  void SetSize(INT_PTR size) { m_items.resize(static_cast<size_t>(size < 0 ? 0 : size)); }

  const T& GetAt(INT_PTR i) const { return m_items[Check(i)]; }
  T& ElementAt(INT_PTR i) { return m_items[Check(i)]; }
  void SetAt(INT_PTR i, const T& v) { m_items[Check(i)] = v; }
  const T& operator[](INT_PTR i) const { return GetAt(i); }
  T& operator[](INT_PTR i) { return ElementAt(i); }
  T* GetData() { return m_items.data(); }
  const T* GetData() const { return m_items.data(); }

  INT_PTR Add(const T& v) {
    m_items.push_back(v);
    return GetSize() - 1;
  }
  // Grows the array when i is past its end.
  void SetAtGrow(INT_PTR i, const T& v) {
    // With 2 elements, an index of 5 resizes to 6, and elements 2 to 4 are value-initialized.
    if (i >= GetSize()) SetSize(i + 1);
    SetAt(i, v);
  }
  void InsertAt(INT_PTR i, const T& v, INT_PTR count = 1) {
    // An index past the end first grows the array to i, so the copies start exactly there: 2
    // elements, i = 5 and count = 2 give 7.
    if (i > GetSize()) SetSize(i);
    m_items.insert(m_items.begin() + i, static_cast<size_t>(count), v);
  }
  void RemoveAt(INT_PTR i, INT_PTR count = 1) {
    // The index is checked even when count is 0, so any call on an empty array aborts.
    Check(i);
    if (count <= 0) return;
    // A count reaching past the end is cut: with 5 elements, i = 3 and count = 10 remove 2.
    if (i + count > GetSize()) count = GetSize() - i;
    m_items.erase(m_items.begin() + i, m_items.begin() + i + count);
  }
  void RemoveAll() { m_items.clear(); }
  INT_PTR Append(const CArray& other) {
    // The old size is the index of the first appended element.
    INT_PTR at = GetSize();
    m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    return at;
  }
  void Copy(const CArray& other) { m_items = other.m_items; }

  auto begin() { return m_items.begin(); }
  auto end() { return m_items.end(); }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }
  std::vector<T>& Items() { return m_items; }
  const std::vector<T>& Items() const { return m_items; }

 private:
  size_t Check(INT_PTR i) const {
    if (i < 0 || i >= GetSize()) {
      std::fprintf(stderr, "array index %ld out of range (size %ld)\n", static_cast<long>(i),
                   static_cast<long>(GetSize()));
      std::abort();
    }
    return static_cast<size_t>(i);
  }

  std::vector<T> m_items;
};

using CObArray = CArray<CObject*>;  // does not own its elements
using CPtrArray = CArray<void*>;
using CStringArray = CArray<CString>;
using CByteArray = CArray<BYTE>;
using CWordArray = CArray<WORD>;
using CDWordArray = CArray<DWORD>;
using CUIntArray = CArray<UINT>;
