#pragma once
// Message parameters made from the pointers and indexes the control wrappers pass.
#include "platform/base/Types.h"

namespace fwparams {
template <class T>
LPARAM Ptr(T* p) {
  return reinterpret_cast<LPARAM>(p);
}
inline WPARAM Index(int i) {
  return static_cast<WPARAM>(static_cast<INT_PTR>(i));
}
}  // namespace fwparams
