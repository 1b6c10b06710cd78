// Any bytes as the registry file: parsing never crashes and never half-loads;
// what parses is written back and reads back to the same text.
#include <cstdlib>
#include <string_view>

#include "platform/registry/RegistryTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RegKey root(CString("HKEY_CURRENT_USER"));
  RegParseError error;
  if (!RegParseText(std::string_view(reinterpret_cast<const char*>(data), size), root, error)) {
    if (!root.Subkeys().empty() || !root.Values().empty()) std::abort();
    return 0;
  }
  std::string text = RegWriteText(root);
  RegKey again(CString("HKEY_CURRENT_USER"));
  if (!RegParseText(text, again, error) || RegWriteText(again) != text) std::abort();
  return 0;
}
