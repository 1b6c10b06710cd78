// What a file received from a device may replace: the project's copy as its
// read found it, and the bytes each write of it sent.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "app/CopiesInTransfer.h"
#include "project/FFile.h"

namespace copies_in_transfer {

using Key = CopiesInTransfer::Key;
using Data = std::vector<BYTE>;

// Builds the project's copy of PAGE0001PAG_ on device 207, box 2, which is the file most keys in
// these tests name. Empty data skips SetData, so the result is a file without bytes that can still
// be marked as modified.
std::unique_ptr<CFFile> Copy(const Data& data, bool modified) {
  auto file = std::make_unique<CFFile>();
  file->SetDevice(207, 2);
  file->SetName("PAGE0001PAG_");
  if (!data.empty()) file->SetData(data.data(), static_cast<DWORD>(data.size()));
  file->SetModified(modified);
  // An unchanged copy is as its device holds it; a changed one holds edits.
  if (!modified) file->SetDeviceBaseline();
  return file;
}

// Callers may pass a temporary, as in Bytes(Data{9}): it lives until the end of the full
// expression, so the call it is an argument of can still read it.
FileBytes Bytes(const Data& data) {
  return FileBytes(data.data(), data.size());
}

// One state of the project's copy; empty data with modified set is a copy marked as changed that
// holds nothing.
struct Copied {
  Data data;
  bool modified;
};

// Each case plays one read from request to arrival. The answer is true only if the copy at the
// arrival is modified, is not empty, differs from the received bytes and, where a read was noted,
// differs from the copy at the request. So a changed {1, 2, 3} that was already there at the
// request may go, while {4, 5, 6} made since may not.
TEST(CopiesInTransfer, AReadReplacesUnaskedOnlyChangesMadeSinceItWasAskedFor) {
  const Data a = {1, 2, 3}, b = {4, 5, 6}, device = {7, 8, 9};
  struct Case {
    const char* what;
    // False means that NoteRead is not called at all; a noted read without a copy calls it with
    // null instead.
    bool noted;
    std::optional<Copied> atRequest;  // none: the project had no copy
    std::optional<Copied> atArrival;
    Data received;
    bool replacesChanges;
  };
  const Case cases[] = {
      {"no read noted, an unchanged copy", false, {}, Copied{a, false}, device, false},
      {"no read noted, a changed copy", false, {}, Copied{a, true}, device, true},
      {"unchanged at the request, changed since", true, Copied{a, false}, Copied{b, true}, device, true},
      {"changed at the request (let go then), no more since", true, Copied{a, true}, Copied{a, true}, device,
       false},
      {"changed at the request, changed again since", true, Copied{a, true}, Copied{b, true}, device, true},
      {"no copy at the request, a changed one since", true, {}, Copied{b, true}, device, true},
      {"changed since, to what the device sends", true, Copied{a, false}, Copied{device, true}, device,
       false},
      {"marked as changed but empty", true, Copied{a, false}, Copied{{}, true}, device, false},
      {"no copy at the arrival", true, Copied{a, false}, {}, device, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CopiesInTransfer copies;
    const Key key = CopiesInTransfer::FileKey(207, 2, "PAGE0001PAG_");
    if (c.noted) {
      // This copy is destroyed at the end of the block, before the answer is asked for, so the
      // note cannot rest on the pointer it was given.
      std::unique_ptr<CFFile> before = c.atRequest ? Copy(c.atRequest->data, c.atRequest->modified) : nullptr;
      copies.NoteRead(key, before.get());
    }
    std::unique_ptr<CFFile> now = c.atArrival ? Copy(c.atArrival->data, c.atArrival->modified) : nullptr;
    EXPECT_EQ(copies.ReadReplacesChanges(key, now.get(), Bytes(c.received)), c.replacesChanges);
    EXPECT_EQ(copies.Count(), 0u) << "the note is used once";
  }
}

TEST(CopiesInTransfer, ANoteConcernsOneFileOrImageOfOneDevice) {
  const Data a = {1, 2, 3}, b = {4, 5, 6};
  auto unchanged = Copy(a, false);
  auto changed = Copy(b, true);
  const Key noted[] = {CopiesInTransfer::FileKey(207, 2, "PAGE0001PAG_"),
                       CopiesInTransfer::ImageKey(207, 2, 0)};
  // Each of these keys differs from a noted one in a single part: the box, the device code, the
  // name or, for the image, the board.
  const Key others[] = {
      CopiesInTransfer::FileKey(207, 3, "PAGE0001PAG_"), CopiesInTransfer::FileKey(243, 2, "PAGE0001PAG_"),
      CopiesInTransfer::FileKey(207, 2, "PAGE0002PAG_"), CopiesInTransfer::ImageKey(207, 2, 1)};
  for (const Key& other : others) {
    SCOPED_TRACE(other.name.GetString());
    CopiesInTransfer copies;
    for (const Key& key : noted) copies.NoteRead(key, unchanged.get());
    // The other file was never asked for: its changed copy is not the user's to lose unasked.
    EXPECT_TRUE(copies.ReadReplacesChanges(other, changed.get(), Bytes(a)));
    // The count is what shows a mistaken match. The copy went from a to b, so the answer would be
    // true even if a noted key were taken for this one, but that note would be used up.
    EXPECT_EQ(copies.Count(), 2u);
  }
}

TEST(CopiesInTransfer, AReceivedFileIsKeyedAsWhatItReplaces) {
  struct Case {
    const char* name;
    int board;
    bool image;
    int keyBoard;
  };
  const Case cases[] = {
      {"readee", 0, true, 0}, {"readee", 2, true, 2}, {"RdDFlsh", 1, true, 1}, {"PAGE0001PAG_", 0, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFFile received;
    received.SetDevice(207, 2);
    received.SetName(c.name);
    received.SetBoard(c.board);
    const Key key = CopiesInTransfer::KeyOf(received);
    EXPECT_EQ(key.code, 207);
    EXPECT_EQ(key.box, 2);
    EXPECT_EQ(key.IsImage(), c.image);
    // Only the part that tells keys of one kind apart is compared: the board for an image, the
    // name for a file. The keyBoard of the file's row is therefore not looked at.
    if (c.image) EXPECT_EQ(key.board, c.keyBoard);
    if (!c.image) EXPECT_EQ(key.name, c.name);
  }
}

TEST(CopiesInTransfer, AWritesResultIsKnownByTheBytesItSent) {
  const Data first = {1, 1}, second = {2, 2}, third = {3, 3};
  const Key key = CopiesInTransfer::FileKey(207, 2, "PAGE0001PAG_");
  const Key other = CopiesInTransfer::FileKey(207, 2, "PAGE0002PAG_");
  CopiesInTransfer copies;
  copies.NoteWrite(key, Bytes(first));
  copies.NoteWrite(key, Bytes(second));
  copies.NoteWrite(key, Bytes(third));
  EXPECT_FALSE(copies.TakeWrite(other, Bytes(second))) << "another file's";
  // A miss must leave the notes as they are, as the next line still finds the second write.
  EXPECT_FALSE(copies.TakeWrite(key, Bytes(Data{9}))) << "bytes no write sent: a read's";
  // Results need not come in the order of the writes: the second is taken while the first and
  // third are still noted.
  EXPECT_TRUE(copies.TakeWrite(key, Bytes(second)));
  EXPECT_FALSE(copies.TakeWrite(key, Bytes(second))) << "each write has one result";
  // The oldest write ended without a result: only the last is still on its way.
  copies.WriteFailed(key);
  EXPECT_FALSE(copies.TakeWrite(key, Bytes(first)));
  EXPECT_TRUE(copies.TakeWrite(key, Bytes(third)));
  // Three writes were noted; two were taken and one failed, so none is left.
  EXPECT_EQ(copies.Count(), 0u);
  copies.WriteFailed(key);  // nothing left: nothing happens
  copies.NoteWrite(key, Bytes(first));
  // Drops what is still noted without waiting for a result, so the same bytes are no longer known
  // as a write's.
  copies.ForgetWrites();
  EXPECT_FALSE(copies.TakeWrite(key, Bytes(first)));
}

}  // namespace copies_in_transfer
