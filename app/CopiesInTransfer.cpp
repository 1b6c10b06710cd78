/*
 * Keeps byte snapshots of what was asked for or sent, so that a file arriving later can be told
 * apart from the user's own edits. Requests and arrivals meet through the same map id, built from
 * device, box and either name or board. Reads hold one snapshot per id, writes a queue of them,
 * and a matching arrival uses up its note.
 */
#include "app/CopiesInTransfer.h"

#include <algorithm>

#include "project/FFile.h"
#include "project/TransferKeywords.h"
#include "project/document/KestruneDoc.h"

namespace {

bool Same(const FileBytes& a, const std::vector<BYTE>& b) {
  return a == b;
}

}  // namespace

CopiesInTransfer::Key CopiesInTransfer::FileKey(int code, int box, const CString& name) {
  Key key;
  key.code = code;
  key.box = box;
  key.name = name;
  return key;
}

CopiesInTransfer::Key CopiesInTransfer::ImageKey(int code, int box, int board) {
  Key key;
  key.code = code;
  key.box = box;
  key.board = board;
  return key;
}

CopiesInTransfer::Key CopiesInTransfer::KeyOf(const CFFile& received) {
  int code = 0, box = 0;
  received.GetDevice(&code, &box);
  const CString name = received.GetName();
  if (name == kKeywordReadEE || name == kKeywordReadDataFlash)
    return ImageKey(code, box, received.GetBoard());
  return FileKey(code, box, name);
}

CopiesInTransfer::Id CopiesInTransfer::IdOf(const Key& key) {
  // The board counts only for images, so a named key finds its entry whatever its board field
  // holds.
  return Id(key.code, key.box, std::string(key.name.GetString()), key.IsImage() ? key.board : 0);
}

void CopiesInTransfer::NoteRead(const Key& key, const CFFile* copy) {
  std::optional<std::vector<BYTE>> held;
  // An empty optional means no copy existed, which differs from a copy with zero bytes.
  if (copy) held = std::vector<BYTE>(copy->Data());
  m_reads[IdOf(key)] = std::move(held);
}

bool CopiesInTransfer::ReadReplacesChanges(const Key& key, const CFFile* copy, const FileBytes& received) {
  std::optional<std::vector<BYTE>> held;
  bool noted = false;
  if (auto it = m_reads.find(IdOf(key)); it != m_reads.end()) {
    noted = true;
    // Taken out before the erase, which destroys the entry.
    held = std::move(it->second);
    m_reads.erase(it);
  }
  if (!CKestruneDoc::HoldsEdits(copy) || copy->Data() == received) return false;
  // Edits that were there when the read was asked for were the user's to
  // give up then: the read asks about them before it starts.
  return !noted || !held || !Same(copy->Data(), *held);
}

void CopiesInTransfer::NoteWrite(const Key& key, const FileBytes& sent) {
  m_writes[IdOf(key)].emplace_back(sent.begin(), sent.end());
}

bool CopiesInTransfer::TakeWrite(const Key& key, const FileBytes& received) {
  auto it = m_writes.find(IdOf(key));
  if (it == m_writes.end()) return false;
  std::deque<std::vector<BYTE>>& sent = it->second;
  // Searches the whole queue: with A, B, A noted, receiving A leaves B, A.
  auto match =
      std::find_if(sent.begin(), sent.end(), [&](const std::vector<BYTE>& s) { return Same(received, s); });
  if (match == sent.end()) return false;
  sent.erase(match);
  // A queue in the map is never empty; WriteFailed relies on this when it pops the front.
  if (sent.empty()) m_writes.erase(it);
  return true;
}

void CopiesInTransfer::WriteFailed(const Key& key) {
  auto it = m_writes.find(IdOf(key));
  if (it == m_writes.end()) return;
  it->second.pop_front();
  if (it->second.empty()) m_writes.erase(it);
}
