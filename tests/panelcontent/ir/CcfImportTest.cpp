/*
 * Builds small CCF files in memory with CcfBuilder, runs them through CCcfImport and checks which
 * models and operations come out, or which failure is reported. The usual path is Import, which
 * hands the bytes to a short-lived importer, followed by Result, which copies the imported models
 * into plain values. The importer's models, result code and step count are read through static
 * calls, so they describe the last import and have to be read before the next one. The first tests
 * cover naming, labels and walking order; later ones feed broken references, cycles and oversized
 * work, and the last one reads from disk.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CcfBuilder.h"
#include "IRTestBytes.h"
#include "panelcontent/ir/CcfImport.h"
#include "tests/support/TempDir.h"

using namespace irtest;

namespace {

struct OpView {
  std::string name;
  std::vector<WORD> words;
  bool operator==(const OpView&) const = default;
};
struct ModelView {
  std::string name;
  std::string description;
  std::vector<OpView> ops;
};

// Besides copying, checks that every imported model and operation has id -1 and each operation
// number 0, so the tests that call it check this too.
std::vector<ModelView> Result() {
  std::vector<ModelView> out;
  CTPDIRModels& models = CCcfImport::GetModels();
  for (INT_PTR i = 0; i < models.GetSize(); ++i) {
    CTPDIRModel* m = models.GetModel(i);
    ModelView v{m->m_strName.str(), m->m_strDescription.str(), {}};
    EXPECT_EQ(m->m_nId, -1);
    for (INT_PTR j = 0; j < m->GetOperationCount(); ++j) {
      CTPDIROperation* op = m->GetOperation(j);
      EXPECT_EQ(op->m_nId, -1);
      EXPECT_EQ(op->m_nNumber, 0);
      v.ops.push_back({op->m_strName.str(), op->m_Code.Items()});
    }
    out.push_back(v);
  }
  return out;
}

// Checks the step count against the limit for the file's size after failed imports as well, so
// each test that goes through here also checks that the work stays bounded.
bool Import(const Bytes& file, const char* name = "remote") {
  CCcfImport importer;
  bool ok = importer.ImportCcfData(name, file.data(), file.size());
  EXPECT_LE(CCcfImport::GetLastStepCount(), CCcfImport::GetStepLimit(file.size()));
  return ok;
}

TEST(CcfImportTest, EachDeviceWithCodesGivesOneModelNamedAfterFileAndDevice) {
  CcfBuilder c;
  size_t tvList = c.ActionList({{1, static_cast<unsigned>(c.Code("Power", {0x0000, 0x006D, 0x0001}))}});
  size_t vcrList = c.ActionList({{1, static_cast<unsigned>(c.Code("Play", {0x5000, 0x0001}))}});
  size_t tv = c.Device("TV", {static_cast<unsigned>(tvList)});
  // The position in the list selects the label: the VCR's list sits at index 4, which is Vol+, so
  // its code becomes "Vol+ Play". Lamp has no codes; it yields no model, but its link to the VCR
  // is still followed.
  size_t vcr = c.Device("VCR", {0, 0, 0, 0, static_cast<unsigned>(vcrList)});
  size_t empty = c.Device("Lamp", {});
  c.Next(tv, empty);
  c.Next(empty, vcr);
  Bytes file = c.Finish(2, 0, static_cast<unsigned>(tv), 0);

  ASSERT_TRUE(Import(file));
  EXPECT_EQ(CCcfImport::GetLastResult(), CcfImportResult::Ok);
  std::vector<ModelView> r = Result();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].name, "remote TV");
  EXPECT_EQ(r[0].description, "Imported from remote");
  EXPECT_EQ(r[0].ops, (std::vector<OpView>{{"Action Power", {0x0000, 0x006D, 0x0001}}}));
  EXPECT_EQ(r[1].name, "remote VCR");
  EXPECT_EQ(r[1].description, "Imported from remote");
  EXPECT_EQ(r[1].ops, (std::vector<OpView>{{"Vol+ Play", {0x5000, 0x0001}}}));
}

TEST(CcfImportTest, KeyListsAreWalkedInFixedOrderUnderTheirLabels) {
  CcfBuilder c;
  std::vector<unsigned> lists;
  const char* codeNames[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
  for (int i = 0; i < 8; ++i)
    lists.push_back(static_cast<unsigned>(
        c.ActionList({{1, static_cast<unsigned>(c.Code(codeNames[i], {static_cast<unsigned>(i)}))}})));
  // Both devices share the same lists. The device's own labels replace Left and Right in slots 1
  // and 2, while the labels of the other slots stay fixed.
  size_t own = c.Device("Own", lists, 0, "Power", "Input");
  size_t plain = c.Device("Plain", lists);
  c.Next(own, plain);
  Bytes file = c.Finish(2, 0, static_cast<unsigned>(own), 0);
  ASSERT_TRUE(Import(file));
  std::vector<ModelView> r = Result();
  ASSERT_EQ(r.size(), 2u);
  std::vector<std::string> ownNames, plainNames;
  for (const OpView& op : r[0].ops) ownNames.push_back(op.name);
  for (const OpView& op : r[1].ops) plainNames.push_back(op.name);
  EXPECT_EQ(ownNames, (std::vector<std::string>{"Action a", "Power b", "Input c", "Vol- d", "Vol+ e",
                                                "Chan- f", "Chan+ g", "Mute h"}));
  EXPECT_EQ(plainNames, (std::vector<std::string>{"Action a", "Left b", "Right c", "Vol- d", "Vol+ e",
                                                  "Chan- f", "Chan+ g", "Mute h"}));
}

TEST(CcfImportTest, ButtonsOnPanelsAreImportedButNotThoseInsideFrames) {
  CcfBuilder c;
  size_t inFrameList = c.ActionList({{1, static_cast<unsigned>(c.Code("Hidden", {0x1111}))}});
  size_t inFrame = c.Button(static_cast<unsigned>(inFrameList));
  size_t frame = c.Frame({{1, static_cast<unsigned>(inFrame)}});
  // The leading action of type 4 gives no operation and does not stop the list, so Up still comes
  // through.
  size_t list1 = c.ActionList({{4, 0}, {1, static_cast<unsigned>(c.Code("Up", {0x2222}))}});
  size_t list2 = c.ActionList({{1, static_cast<unsigned>(c.Code("Down", {0x3333}))}});
  size_t panel2 = c.Panel({{1, static_cast<unsigned>(c.Button(static_cast<unsigned>(list2)))}});
  // Kind 0 is a frame, whose button must stay out. Kind 9 points at 12345, far past the end of
  // this small file, so the import can succeed only if an unknown kind is passed over without
  // following its target.
  size_t panel1 = c.Panel({{0, static_cast<unsigned>(frame)},
                           {1, static_cast<unsigned>(c.Button(static_cast<unsigned>(list1)))},
                           {9, 12345}});
  c.Next(panel1, panel2);
  size_t dev = c.Device("Amp", {}, static_cast<unsigned>(panel1));
  Bytes file = c.Finish(2, 0, static_cast<unsigned>(dev), 0);
  ASSERT_TRUE(Import(file));
  std::vector<ModelView> r = Result();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].name, "remote Amp");
  EXPECT_EQ(r[0].ops, (std::vector<OpView>{{"Action Up", {0x2222}}, {"Action Down", {0x3333}}}));
}

TEST(CcfImportTest, FramesOnlyCodesGiveNoModelAndOverlongFrameIsSkipped) {
  CcfBuilder c;
  size_t inFrame =
      c.Button(static_cast<unsigned>(c.ActionList({{1, static_cast<unsigned>(c.Code("X", {1}))}})));
  // 250 children would need 2250 bytes after the frame, while only one child of 9 bytes is laid
  // down. The import still succeeds because the frame's contents are not read, and since no code
  // is reached, no model is opened.
  size_t frame = c.Frame({{1, static_cast<unsigned>(inFrame)}}, 250);  // claims children past the end
  size_t panel = c.Panel({{0, static_cast<unsigned>(frame)}});
  size_t dev = c.Device("D", {}, static_cast<unsigned>(panel));
  Bytes file = c.Finish(2, 0, static_cast<unsigned>(dev), 0);
  EXPECT_TRUE(Import(file));
  EXPECT_TRUE(Result().empty());
}

struct CodeLengthCase {
  int totalLength;
  size_t tailBytes;
  bool makesOperation;
  std::vector<WORD> words;
};

// One word needs 6 + 2 bytes, so 8 is the shortest record that gives an operation. With 9, the
// tail AB 01 02 becomes 0xAB01 and 0x0200. The shorter records still count as codes found, which
// is why the device gets a model with no operations.
TEST(CcfImportTest, CodeRecordsShorterThanEightBytesOpenTheModelButAddNoOperation) {
  const CodeLengthCase cases[] = {
      {6, 0, false, {}},
      {7, 1, false, {}},
      {8, 2, true, {0xAB01}},
      {9, 3, true, {0xAB01, 0x0200}},  // odd tail: the last byte is a high byte
  };
  for (const CodeLengthCase& k : cases) {
    CcfBuilder c;
    Bytes tail = {0xAB, 0x01, 0x02};
    tail.resize(k.tailBytes);
    size_t code = c.RawCode(static_cast<unsigned>(k.totalLength), tail);
    size_t dev =
        c.Device("TV", {0, 0, 0, 0, static_cast<unsigned>(c.ActionList({{1, static_cast<unsigned>(code)}}))});
    Bytes file = c.Finish(2, 0, static_cast<unsigned>(dev), 0);
    ASSERT_TRUE(Import(file)) << k.totalLength;
    std::vector<ModelView> r = Result();
    ASSERT_EQ(r.size(), 1u) << k.totalLength;
    if (k.makesOperation) {
      // A code without a name leaves the label alone, with no space after it.
      EXPECT_EQ(r[0].ops, (std::vector<OpView>{{"Vol+", k.words}})) << k.totalLength;
    } else {
      EXPECT_TRUE(r[0].ops.empty()) << k.totalLength;
    }
  }
}

TEST(CcfImportTest, TimerActionsImportStartThenStopUnderTheListsLabel) {
  CcfBuilder c;
  size_t start = c.Code("On", {0x0101});
  size_t stop = c.Code("Off", {0x0202});
  size_t timer = c.Timer({1, static_cast<unsigned>(start)}, {1, static_cast<unsigned>(stop)});
  size_t list = c.ActionList({{7, static_cast<unsigned>(timer)}});
  size_t dev = c.Device("Clock", {0, 0, 0, 0, 0, 0, 0, static_cast<unsigned>(list)});
  Bytes file = c.Finish(2, 0, static_cast<unsigned>(dev), 0);
  ASSERT_TRUE(Import(file));
  std::vector<ModelView> r = Result();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].ops, (std::vector<OpView>{{"Mute On", {0x0101}}, {"Mute Off", {0x0202}}}));
}

TEST(CcfImportTest, HomeDeviceThenDevicesThenMacrosThenExtraPanelsJoiningTheLastModel) {
  CcfBuilder c;
  auto listOf = [&](const char* name, unsigned word) {
    return static_cast<unsigned>(c.ActionList({{1, static_cast<unsigned>(c.Code(name, {word}))}}));
  };
  size_t home = c.Device("Home", {listOf("h", 1)});
  size_t dev = c.Device("Dev", {listOf("d", 2)});
  size_t macro = c.Device("Macros", {listOf("m", 3)});
  size_t extra = c.Panel({{1, static_cast<unsigned>(c.Button(listOf("x", 4)))}});
  // The extra panel goes in the second extra slot, which is the one layout version 2 reads. It
  // belongs to no device, so its code is added to the model opened last, "f Macros". The words 1
  // to 4 follow the expected walking order.
  Bytes file = c.Finish(2, static_cast<unsigned>(home), static_cast<unsigned>(dev),
                        static_cast<unsigned>(macro), 0, static_cast<unsigned>(extra));
  ASSERT_TRUE(Import(file, "f"));
  std::vector<ModelView> r = Result();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].name, "f Home");
  EXPECT_EQ(r[1].name, "f Dev");
  EXPECT_EQ(r[2].name, "f Macros");
  EXPECT_EQ(r[2].ops, (std::vector<OpView>{{"Action m", {3}}, {"Action x", {4}}}));
}

TEST(CcfImportTest, ExtraPanelsAfterADeviceWithoutCodesOpenAModelNamedAfterIt) {
  CcfBuilder c;
  size_t extra = c.Panel({{1, static_cast<unsigned>(c.Button(static_cast<unsigned>(
                                  c.ActionList({{1, static_cast<unsigned>(c.Code("", {7}))}}))))}});
  // Quiet has no codes and so opens no model while it is walked, but its name is kept for the
  // first code that comes later from the extra panel.
  size_t quiet = c.Device("Quiet", {});
  Bytes file = c.Finish(2, 0, static_cast<unsigned>(quiet), 0, 0, static_cast<unsigned>(extra));
  ASSERT_TRUE(Import(file));
  std::vector<ModelView> r = Result();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].name, "remote Quiet");
  EXPECT_EQ(r[0].ops, (std::vector<OpView>{{"Action", {7}}}));
}

TEST(CcfImportTest, LayoutVersionChoosesTheExtraPanelSlot) {
  const struct {
    unsigned version;
    const char* expected;
  } cases[] = {{0, "Action one"}, {1, "Action one"}, {2, "Action two"}, {3, "Action two"}};
  for (const auto& k : cases) {
    CcfBuilder c;
    auto panelWith = [&](const char* name) {
      size_t list = c.ActionList({{1, static_cast<unsigned>(c.Code(name, {1}))}});
      return static_cast<unsigned>(
          c.Panel({{1, static_cast<unsigned>(c.Button(static_cast<unsigned>(list)))}}));
    };
    unsigned one = panelWith("one");
    unsigned two = panelWith("two");
    // Both slots are filled, so reading the wrong one gives a wrong name rather than nothing:
    // versions 0 and 1 take the first, 2 and 3 the second.
    Bytes file = c.Finish(k.version, 0, 0, 0, one, two);
    ASSERT_TRUE(Import(file)) << k.version;
    std::vector<ModelView> r = Result();
    ASSERT_EQ(r.size(), 1u);
    // No device was walked, so the model name is the file name, the space and an empty device
    // name.
    EXPECT_EQ(r[0].name, "remote ");
    ASSERT_EQ(r[0].ops.size(), 1u);
    EXPECT_EQ(r[0].ops[0].name, k.expected) << k.version;
  }
}

TEST(CcfImportTest, PanelWithDisagreeingCountsEndsItsListQuietly) {
  CcfBuilder c;
  auto buttonWith = [&](const char* name) {
    size_t list = c.ActionList({{1, static_cast<unsigned>(c.Code(name, {1}))}});
    return static_cast<unsigned>(c.Button(static_cast<unsigned>(list)));
  };
  size_t good = c.Panel({{1, buttonWith("first")}});
  // The panel says 1 item in one count and 2 in the other. The walk stops at it without failing,
  // so neither its button nor the panel linked after it is imported.
  size_t bad = c.Panel({{1, buttonWith("bad")}}, 2);
  size_t after = c.Panel({{1, buttonWith("after")}});
  c.Next(good, bad);
  c.Next(bad, after);
  size_t dev = c.Device("D", {}, static_cast<unsigned>(good));
  Bytes file = c.Finish(2, 0, static_cast<unsigned>(dev), 0);
  ASSERT_TRUE(Import(file));
  std::vector<ModelView> r = Result();
  ASSERT_EQ(r.size(), 1u);
  ASSERT_EQ(r[0].ops.size(), 1u);
  EXPECT_EQ(r[0].ops[0].name, "Action first");
}

TEST(CcfImportTest, WrongChecksumImportsNothingAndIsReportedAsFailure) {
  CcfBuilder c;
  size_t dev =
      c.Device("TV", {static_cast<unsigned>(c.ActionList({{1, static_cast<unsigned>(c.Code("P", {1}))}}))});
  // Finish appends to the builder, so the good file is made from a copy. The two files then differ
  // only in the checksum.
  Bytes good = CcfBuilder(c).Finish(2, 0, static_cast<unsigned>(dev), 0);
  Bytes bad = c.Finish(2, 0, static_cast<unsigned>(dev), 0, 0, 0, false);
  // The good import comes first so that models exist; only then does an empty result after the
  // failure show that old models are cleared.
  ASSERT_TRUE(Import(good));
  ASSERT_EQ(Result().size(), 1u);
  EXPECT_FALSE(Import(bad));
  EXPECT_EQ(CCcfImport::GetLastResult(), CcfImportResult::ChecksumMismatch);
  EXPECT_TRUE(Result().empty());  // the previous result is gone as well
}

// Each case breaks one reference of a good file so that it reaches past the end.
TEST(CcfImportTest, AnyReferencePastTheEndFails) {
  // Offsets of the records, which let each case patch one field. nameRef is code + 2, since a code
  // record starts with a 2-byte length and then the name reference.
  struct Layout {
    size_t dev, list, code, panel, button, timer, nameRef;
  };
  auto build = [](Layout& l) {
    CcfBuilder c;
    size_t code = c.Code("Name", {1, 2});
    size_t timer = c.Timer({1, static_cast<unsigned>(code)}, {0, 0});
    size_t list = c.ActionList({{1, static_cast<unsigned>(code)}, {7, static_cast<unsigned>(timer)}});
    size_t button = c.Button(static_cast<unsigned>(list));
    size_t panel = c.Panel({{1, static_cast<unsigned>(button)}});
    size_t dev = c.Device("TV", {static_cast<unsigned>(list)}, static_cast<unsigned>(panel));
    l = {dev, list, code, panel, button, timer, code + 2};
    return c;
  };
  Layout l{};
  const struct {
    const char* what;
    std::function<void(Bytes&, const Layout&, unsigned)> breakIt;
  } cases[] = {
      {"device next", [](Bytes& b, const Layout& l, unsigned far) { Set32(b, l.dev, far); }},
      {"device name", [](Bytes& b, const Layout& l, unsigned far) { Set32(b, l.dev + 4, far); }},
      {"action list", [](Bytes& b, const Layout& l, unsigned far) { Set32(b, l.dev + 16, far); }},
      {"action count", [](Bytes& b, const Layout& l, unsigned) { b[l.list] = 200; }},
      {"code record", [](Bytes& b, const Layout& l, unsigned far) { Set32(b, l.list + 2 + 5, far); }},
      {"code length", [](Bytes& b, const Layout& l, unsigned) { Set16(b, l.code, 60000); }},
      {"code name", [](Bytes& b, const Layout& l, unsigned far) { Set32(b, l.nameRef, far); }},
      {"timer record", [](Bytes& b, const Layout& l, unsigned far) { Set32(b, l.list + 2 + 9 + 5, far); }},
      {"panel list", [](Bytes& b, const Layout& l, unsigned far) { Set32(b, l.dev + 60, far); }},
      {"panel items", [](Bytes& b, const Layout& l, unsigned) { b[l.panel + 8] = b[l.panel + 9] = 250; }},
      {"button record", [](Bytes& b, const Layout& l, unsigned far) { Set32(b, l.panel + 10 + 4, far); }},
      {"button list", [](Bytes& b, const Layout& l, unsigned far) { Set32(b, l.button + 4, far); }},
      {"near end",
       [](Bytes& b, const Layout& l, unsigned) { Set32(b, l.dev + 4, static_cast<unsigned>(b.size())); }},
      {"max offset", [](Bytes& b, const Layout& l, unsigned) { Set32(b, l.dev + 16, 0xFFFFFFFFu); }},
  };
  for (const auto& k : cases) {
    CcfBuilder c = build(l);
    unsigned far = static_cast<unsigned>(c.b.size() + 1000);
    // The field is broken before Finish, so the checksum matches the damaged bytes and the import
    // gets as far as the reference: the result must be OutOfBounds, not ChecksumMismatch.
    k.breakIt(c.b, l, far);
    Bytes file = c.Finish(2, 0, static_cast<unsigned>(l.dev), 0);
    EXPECT_FALSE(Import(file)) << k.what;
    EXPECT_EQ(CCcfImport::GetLastResult(), CcfImportResult::OutOfBounds) << k.what;
  }
}

TEST(CcfImportTest, TruncatedHeaderAndChecksumReachFail) {
  Bytes tiny(73, 0);
  EXPECT_FALSE(Import(tiny));
  EXPECT_EQ(CCcfImport::GetLastResult(), CcfImportResult::OutOfBounds);
  Bytes header(74, 0);
  Set32(header, 40, 75);  // checksum covers more than the file
  EXPECT_FALSE(Import(header));
  Bytes stored(74, 0);
  // The checksum takes two bytes, so at offset 73 it would need a byte at 74, while the last byte
  // of this file is at 73.
  Set32(stored, 16, 73);  // stored value straddles the end
  EXPECT_FALSE(Import(stored));
  CCcfImport importer;
  EXPECT_FALSE(importer.ImportCcfData("x", nullptr, 0));
}

// No case holds a code, so the failure has to come from following links alone.
TEST(CcfImportTest, CyclesEndTheWalkAsFailures) {
  const struct {
    const char* what;
    std::function<Bytes()> make;
  } cases[] = {
      {"device to itself",
       [] {
         CcfBuilder c;
         size_t d = c.Device("A", {});
         c.Next(d, d);
         return c.Finish(2, 0, static_cast<unsigned>(d), 0);
       }},
      {"two devices",
       [] {
         CcfBuilder c;
         size_t a = c.Device("A", {});
         size_t b = c.Device("B", {});
         c.Next(a, b);
         c.Next(b, a);
         return c.Finish(2, 0, 0, static_cast<unsigned>(a));
       }},
      {"panel to itself",
       [] {
         CcfBuilder c;
         size_t p = c.Panel({});
         c.Next(p, p);
         return c.Finish(2, 0, 0, 0, 0, static_cast<unsigned>(p));
       }},
      {"timer holding itself",
       [] {
         CcfBuilder c;
         size_t t = c.Timer({0, 0}, {0, 0});
         // The timer's offset is known only once it is laid down, so its start action at +12 is
         // patched afterwards: the target first, then type 7, which makes it a timer reference.
         Set32(c.b, t + 12 + 5, static_cast<unsigned>(t));
         c.b[t + 12] = 7;
         size_t d = c.Device("A", {static_cast<unsigned>(c.ActionList({{7, static_cast<unsigned>(t)}}))});
         return c.Finish(2, 0, static_cast<unsigned>(d), 0);
       }},
      {"two timers holding each other",
       [] {
         CcfBuilder c;
         size_t t1 = c.Timer({0, 0}, {0, 0});
         size_t t2 = c.Timer({7, static_cast<unsigned>(t1)}, {0, 0});
         // Makes t1's stop action, at +21, point to t2, whose start action already points to t1.
         // The cycle therefore runs through a stop action as well as a start action.
         c.b[t1 + 21] = 7;
         Set32(c.b, t1 + 21 + 5, static_cast<unsigned>(t2));
         size_t d = c.Device("A", {static_cast<unsigned>(c.ActionList({{7, static_cast<unsigned>(t1)}}))});
         return c.Finish(2, 0, static_cast<unsigned>(d), 0);
       }},
  };
  for (const auto& k : cases) {
    Bytes file = k.make();
    EXPECT_FALSE(Import(file)) << k.what;
    EXPECT_EQ(CCcfImport::GetLastResult(), CcfImportResult::Cycle) << k.what;
  }
}

TEST(CcfImportTest, TimersSharingTheirChildrenCannotMultiplyTheWork) {
  // Each timer starts and stops the next one: without a bound the walk would
  // visit 2^n paths. The nesting bound ends it long before.
  CcfBuilder c;
  // No timer contains itself here, so the expected result is TooComplex and not Cycle. The chain
  // is 61 timers deep, counting the innermost one that holds the codes.
  size_t code = c.Code("c", {1});
  size_t next = c.Timer({1, static_cast<unsigned>(code)}, {1, static_cast<unsigned>(code)});
  for (int i = 0; i < 60; ++i)
    next = c.Timer({7, static_cast<unsigned>(next)}, {7, static_cast<unsigned>(next)});
  size_t d = c.Device("A", {static_cast<unsigned>(c.ActionList({{7, static_cast<unsigned>(next)}}))});
  Bytes file = c.Finish(2, 0, static_cast<unsigned>(d), 0);
  EXPECT_FALSE(Import(file));
  EXPECT_EQ(CCcfImport::GetLastResult(), CcfImportResult::TooComplex);
}

TEST(CcfImportTest, ManyActionsOnOneLongCodeRunIntoTheStepLimit) {
  CcfBuilder c;
  // The file is only about 10 KB, but 8 slots with 255 actions each reach the 4000-word code 2040
  // times, which makes 8,160,000 words. Nothing is nested, so here it is the step limit that ends
  // the import. 255 is the highest count the list's one byte can hold.
  std::vector<unsigned> words(4000, 0x1234);
  size_t code = c.Code("big", words);
  std::vector<Action> actions(255, Action{1, static_cast<unsigned>(code)});
  size_t list = c.ActionList(actions);
  std::vector<unsigned> lists(8, static_cast<unsigned>(list));
  size_t d = c.Device("A", lists);
  Bytes file = c.Finish(2, 0, static_cast<unsigned>(d), 0);
  EXPECT_FALSE(Import(file));
  EXPECT_EQ(CCcfImport::GetLastResult(), CcfImportResult::TooComplex);
}

TEST(CcfImportTest, ReadsFromDiskAndReportsUnreadableFiles) {
  CcfBuilder c;
  size_t d =
      c.Device("TV", {static_cast<unsigned>(c.ActionList({{1, static_cast<unsigned>(c.Code("P", {9}))}}))});
  Bytes file = c.Finish(2, 0, static_cast<unsigned>(d), 0);
  TempDir dir;
  CString path = dir.File("remote.ccf");
  TempDir::WriteBytes(path, file);
  CCcfImport importer;
  // The display name is passed apart from the path and used as it is, so the model name keeps the
  // extension.
  ASSERT_TRUE(importer.ImportCcf("remote.ccf", path));
  ASSERT_EQ(CCcfImport::GetModels().GetSize(), 1);
  EXPECT_EQ(CCcfImport::GetModels().GetModel(0)->m_strName, CString("remote.ccf TV"));

  // The models of the import above are still there at this point, so the size of 0 below shows
  // that an unreadable file clears them too.
  EXPECT_FALSE(importer.ImportCcf("missing", dir.File("missing.ccf")));
  EXPECT_EQ(CCcfImport::GetLastResult(), CcfImportResult::Unreadable);
  EXPECT_EQ(CCcfImport::GetModels().GetSize(), 0);
}

}  // namespace
