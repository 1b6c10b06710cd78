/*
 * Tests that CTPDIRFileInfo turns an IR database into its dataset, components and models files and
 * back again. A test registers a MemoryProject, creates or seeds files there, lets the database
 * read, edit and save them, and then compares raw bytes or reads them into a second database.
 * Expected bytes come from WriteDataset and WriteModelsFile, which two tests check against
 * hand-laid literals so that the comparisons rest on something fixed. The usual order is
 * CreateFiles, Read, edit, Save, because a database that is not loaded refuses to save. Damaged
 * input is mostly handed straight to the parse functions, which need no project.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "IRFileWriter.h"
#include "MemoryProject.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "tests/support/ScriptedMessageBox.h"

using namespace irtest;

namespace {

// Together with kBox this is the device part of the key in MemoryProject, so seeding and reading
// must use the same pair to meet.
constexpr int kIR = 172;
constexpr int kBox = 3;

CDeviceInfo IRDevice(int box = kBox) {
  CDeviceInfo info;
  info.m_nDeviceCode = kIR;
  info.m_nBox = box;
  return info;
}

// Taking ints lets numbers and characters such as 'C' stand in one list without casts; each value
// is cut to its low byte.
Bytes Literal(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) b.push_back(static_cast<BYTE>(v));
  return b;
}

// Adds no length byte, unlike PutStr. Where the text is a counted string, its length must already
// be the last byte of b, as the 7 before "default" is.
Bytes WithText(Bytes b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
  return b;
}

// Byte 0 is the revision. Bytes 1-2 point at the name's length byte, 7, and bytes 5-6 at the
// structure header, 8 + 7 = 15. That header holds type 0, version 1, the first component's offset
// at 17 and the next header's offset at 19; both are 0 because there is neither.
const Bytes kEmptyDataset =
    WithText(Literal({2, 0, 7, 1, 1, 0, 15, 7}), "default") + Literal({0, 1, 0, 0, 0, 0});
// The same idea with four-byte offsets: the version, the name at 11, and at bytes 7-10 the first
// model, 0 for none. The 12-byte header and 12-character name make 24 bytes, where the first model
// record would start.
const Bytes kEmptyModels = WithText(Literal({2, 0, 0, 0, 11, 1, 1, 0, 0, 0, 0, 12}), "IR_MODL_IMO_");

}  // namespace

namespace {

// The database that most tests save and read: three components over two of
// three models (one model with no operations), one model unused.
struct Sample {
  // An operation lists number, name, lead delay and code words. The order of the models matters,
  // since components refer to them by index.
  std::vector<ModelSpec> models = {
      {"Sony TV", "Living room set", {{1, "Power", 10, {0x0000, 0x006D, 0x0022}}, {2, "Vol+", 0, {0x5000}}}},
      {"Unused", "Spare remote", {{1, "Play", 0, {0x6000, 0x0001}}}},
      {"Lamp", "No codes yet", {}},
  };
  // The columns are number, name, model index, output, power byte and carrier byte. Index 0
  // appears twice so that two components share one model, and index 1 does not appear, which
  // leaves "Unused" out of the dataset.
  std::vector<ComponentSpec> components = {
      {1, "TV", 0, 2, 3, 0},
      {2, "Light", 2, 7, 1, 1},
      {5, "Den TV", 0, 0, 2, 0},
  };
};

// Builds Sample in a fresh database through the editing operations.
void Fill(CTPDIRFileInfo& db, const Sample& s) {
  // Model ids are given out by the database, so this list translates the index in a ComponentSpec
  // into the model that was made for it.
  std::vector<CTPDIRModel*> made;
  for (const ModelSpec& m : s.models) {
    CTPDIRModel* model = db.AddModel(m.name.c_str(), m.description.c_str());
    for (const OpSpec& o : m.ops) {
      CTPDIROperation* op = db.AddOperation(model, o.name.c_str());
      // AddOperation has already picked a number of its own; the one from the spec replaces it so
      // that the saved bytes can be predicted.
      op->m_nNumber = static_cast<int>(o.number);
      op->m_wLeadDelay = static_cast<WORD>(o.lead);
      for (unsigned w : o.words) op->m_Code.Add(static_cast<WORD>(w));
      // The words were added to m_Code directly, so the hex text has to be brought into line with
      // them.
      op->UpdateHexText();
    }
    made.push_back(model);
  }
  for (const ComponentSpec& c : s.components) {
    CTPDIRComponent* component = db.AddComponent(c.name.c_str());
    component->m_nNumber = static_cast<int>(c.number);
    // A negative index means no model, which the database expresses as id -1.
    component->m_nModelId = c.model >= 0 ? made[static_cast<size_t>(c.model)]->m_nId : -1;
    component->m_nOutput = static_cast<int>(c.output);
    component->m_nPowerType = static_cast<int>(c.powerByte);
    // The stored byte is the inverse of the field: byte 0 stands for m_nCarrier 1, and byte 1 for
    // 0.
    component->m_nCarrier = c.carrierByte == 0 ? 1 : 0;
  }
  // The in-use flags follow from the components' model ids, so this has to come after all of them
  // are set.
  db.UpdateModelsInUse();
}

TEST(TPDIRFileInfoTest, EmptyDatabaseFilesAreExact) {
  // 8 header bytes, 7 for "default" and 6 for the structure header make 21. Many offsets below
  // start from this 21, so a slip in the constant should fail here first.
  ASSERT_EQ(kEmptyDataset.size(), 21u);
  ASSERT_EQ(kEmptyModels.size(), 24u);
  MemoryProject project;
  CTPDIRFileInfo db;
  db.CreateFiles(IRDevice());
  EXPECT_EQ(project.Bytes(kIR, kBox, "default.qds"), kEmptyDataset);
  EXPECT_EQ(project.Bytes(kIR, kBox, "IR_COMP_ICP_"), Literal({0}));
  Bytes models = project.Bytes(kIR, kBox, "IR_MODL_IMO_");
  EXPECT_EQ(models, kEmptyModels);
  EXPECT_EQ(project.GetProjectFile(kIR, kBox, "IR_MODL_IMO_")->GetMaxLength(), 0xFFFFFFFFu);
  EXPECT_EQ(project.GetProjectFile(kIR, kBox, "default.qds")->GetMaxLength(), 131072u);
  // One entry for each of the three files, all passing on TRUE, in contrast to the FALSE that a
  // plain Save hands over further down.
  EXPECT_EQ(project.updateFlags, (std::vector<BOOL>{TRUE, TRUE, TRUE}));
  EXPECT_EQ(db.GetDatasetChecksum(), BitwiseCrcXmodem(kEmptyDataset.data(), kEmptyDataset.size()));
}

TEST(TPDIRFileInfoTest, CreateFilesLeavesADeviceThatHasIRFilesAlone) {
  // Either file alone is enough to hold CreateFiles back. The content 9, 9 is no valid file, so
  // the decision rests on the file being there and not on what it holds.
  for (const char* existing : {"IR_MODL_IMO_", "IR_COMP_ICP_"}) {
    MemoryProject project;
    project.Put(kIR, kBox, existing, {9, 9});
    CTPDIRFileInfo db;
    db.CreateFiles(IRDevice());
    EXPECT_EQ(project.addCalls, 0) << existing;
    EXPECT_EQ(project.Bytes(kIR, kBox, existing), Literal({9, 9}));
  }
}

TEST(TPDIRFileInfoTest, SavedFilesMatchTheRecordTablesByteForByte) {
  Sample s;
  MemoryProject project;
  CTPDIRFileInfo db;
  db.CreateFiles(IRDevice());
  db.Read(IRDevice());
  ASSERT_TRUE(db.IsLoaded());
  Fill(db, s);
  ASSERT_TRUE(db.Save(FALSE));

  Dataset expected = WriteDataset(s.components, s.models);
  Bytes dataset = project.Bytes(kIR, kBox, "default.qds");
  EXPECT_EQ(dataset, expected.bytes);
  // Two components share "Sony TV": one record, both pointing at it.
  EXPECT_NE(expected.modelOffsets[0], 0u);
  // "Unused" belongs to no component, so it gets no dataset record; offset 0 stands for that.
  EXPECT_EQ(expected.modelOffsets[1], 0u);

  unsigned crc = BitwiseCrcXmodem(expected.bytes.data(), expected.bytes.size());
  EXPECT_EQ(db.GetDatasetChecksum(), crc);
  // The models file carries the dataset's checksum and each model's dataset offset, so its
  // expected bytes can only be built once the dataset's are known.
  EXPECT_EQ(project.Bytes(kIR, kBox, "IR_MODL_IMO_"),
            WriteModelsFile(2, s.models, crc, expected.modelOffsets));
  EXPECT_EQ(project.Bytes(kIR, kBox, "IR_COMP_ICP_"), Literal({0}));
  // Without force the views are not told.
  EXPECT_EQ(project.updateFlags.back(), FALSE);
}

TEST(TPDIRFileInfoTest, ALiteralOneRecordDatasetAnchorsTheTestWriter) {
  std::vector<ModelSpec> models = {{"M", "d", {{4, "P", 0x0102, {0xABCD}}}}};
  std::vector<ComponentSpec> components = {{9, "C", 0, 1, 2, 1}};
  Bytes literal = kEmptyDataset;
  // Bytes 17-18 hold the first component's offset. It becomes 21, the position just past the empty
  // dataset, where the records are appended.
  literal[17] = 0;
  literal[18] = 21;
  // The component at 21 has ten fixed bytes: name offset 31, number 9, model offset 33, output 1,
  // power 2, carrier 1, next 0. Its name fills 31-32. The model at 33 holds name offset 37 and
  // first operation 39. The operation at 39 holds name offset 50, number, lead, next 0, the code
  // length in bytes and the code, so its name starts at 39 + 9 + 2 = 50.
  literal = literal + Literal({0, 31, 9, 0, 33, 1, 2, 1, 0, 0, 1, 'C'}) + Literal({0, 37, 0, 39, 1, 'M'}) +
            Literal({0, 50, 4, 0x01, 0x02, 0, 0, 0, 2, 0xAB, 0xCD, 1, 'P'});
  EXPECT_EQ(WriteDataset(components, models).bytes, literal);
}

// The models file writer checked against bytes laid out by hand from the
// record tables: one model "M" (description "d", checksum 0x1234, dataset
// offset 33) with one operation 4 "P", lead 0x0102, code ABCD.
TEST(TPDIRFileInfoTest, LiteralOneModelFilesAnchorTheTestWriterInBothVersions) {
  std::vector<ModelSpec> models = {{"M", "d", {{4, "P", 0x0102, {0xABCD}}}}};
  // The model at 24 has 22 fixed bytes: name 46, first operation 50, next 0, checksum, dataset
  // offset 33 and description 48. The operation at 50 has 13 fixed bytes and 2 of code, which puts
  // its name at 65 and the end at 67.
  Bytes v2 = WithText(Literal({2, 0, 0, 0, 11, 1, 1, 0, 0, 0, 24, 12}), "IR_MODL_IMO_") +
             Literal({0, 0, 0, 46, 0, 0, 0, 50, 0, 0, 0, 0, 0x12, 0x34, 0, 0, 0, 33, 0, 0, 0, 48, 1, 'M', 1, 'd'}) +
             Literal({0, 0, 0, 65, 4, 0x01, 0x02, 0, 0, 0, 0, 0, 2, 0xAB, 0xCD, 1, 'P'});
  ASSERT_EQ(v2.size(), 67u);
  EXPECT_EQ(WriteModelsFile(2, models, 0x1234, {33}), v2);
  // Version 1 has the same fields with two-byte offsets, so everything moves closer: the header
  // ends at 8 + 12 = 20, the model's fixed part takes 12 bytes, the name is at 32, the operation
  // at 36 and its name at 36 + 9 + 2 = 47.
  Bytes v1 = WithText(Literal({1, 0, 7, 1, 1, 0, 20, 12}), "IR_MODL_IMO_") +
             Literal({0, 32, 0, 36, 0, 0, 0x12, 0x34, 0, 33, 0, 34, 1, 'M', 1, 'd'}) +
             Literal({0, 47, 4, 0x01, 0x02, 0, 0, 0, 2, 0xAB, 0xCD, 1, 'P'});
  ASSERT_EQ(v1.size(), 49u);
  EXPECT_EQ(WriteModelsFile(1, models, 0x1234, {33}), v1);
}

TEST(TPDIRFileInfoTest, AComponentWithoutModelStoresOffsetZeroAndReadsBackWithoutModel) {
  MemoryProject project;
  CTPDIRFileInfo db;
  db.CreateFiles(IRDevice());
  db.Read(IRDevice());
  CTPDIRModel* m = db.AddModel("M", "");
  db.AddComponent("a")->m_nModelId = m->m_nId;
  db.AddComponent("b");  // no model
  ASSERT_TRUE(db.Save(FALSE));
  Bytes dataset = project.Bytes(kIR, kBox, "default.qds");
  // Component "a" takes 10 fixed bytes, a length byte and one character, 12 in all, so "b" starts
  // at 33.
  const size_t second = 21 + 12;
  ASSERT_GT(dataset.size(), second + 4);
  // The model offset sits 3 bytes into a component record, after the name offset and the number.
  // "b" is 12 bytes long too, so the model starts at 45.
  EXPECT_EQ(ReadU16(dataset, 21 + 3), second + 12u);  // "a" uses the record after both components
  EXPECT_EQ(ReadU16(dataset, second + 3), 0u);

  CTPDIRFileInfo again;
  again.Read(IRDevice());
  ASSERT_EQ(again.GetComponents().GetSize(), 2);
  EXPECT_EQ(again.GetComponents().GetComponent(0)->m_nModelId, again.GetModels().GetModel(0)->m_nId);
  EXPECT_EQ(again.GetComponents().GetComponent(1)->m_nModelId, -1);
}

// Plain copies of a model's visible fields, so that whole operation lists can be compared in one
// check and print readably when they differ.
struct ModelInfoView {
  std::string name, description;
  int inUse;
  std::vector<std::string> ops;
};

std::vector<ModelInfoView> Models(CTPDIRFileInfo& db) {
  std::vector<ModelInfoView> out;
  for (INT_PTR i = 0; i < db.GetModels().GetSize(); ++i) {
    CTPDIRModel* m = db.GetModels().GetModel(i);
    ModelInfoView v{m->m_strName.str(), m->m_strDescription.str(), m->m_bInUse, {}};
    for (INT_PTR j = 0; j < m->GetOperationCount(); ++j) {
      CTPDIROperation* op = m->GetOperation(j);
      // An operation becomes number, name, lead delay and code in brackets, for example "2 Vol+ 0
      // [5000]".
      v.ops.push_back(std::to_string(op->m_nNumber) + " " + op->m_strName.str() + " " +
                      std::to_string(op->m_wLeadDelay) + " [" + op->m_strHex.str() + "]");
    }
    out.push_back(v);
  }
  return out;
}

TEST(TPDIRFileInfoTest, ReadAfterSavePairsDatasetModelsWithTheirDescriptions) {
  Sample s;
  MemoryProject project;
  {
    // This database ends with the block, so what is checked afterwards can only have come from the
    // files.
    CTPDIRFileInfo db;
    db.CreateFiles(IRDevice());
    db.Read(IRDevice());
    Fill(db, s);
    ASSERT_TRUE(db.Save(FALSE));
  }
  CTPDIRFileInfo db;
  db.Read(IRDevice());
  ASSERT_TRUE(db.IsLoaded());
  std::vector<ModelInfoView> m = Models(db);
  // "Sony TV" and "Lamp" occur in both files. Pairing merges each with its copy, which leaves 3
  // models instead of 2 + 3 = 5.
  ASSERT_EQ(m.size(), 3u);
  // Dataset models first, in the order components first use them, then the rest.
  EXPECT_EQ(m[0].name, "Sony TV");
  EXPECT_EQ(m[0].description, "Living room set");
  EXPECT_EQ(m[0].inUse, 1);
  EXPECT_EQ(m[0].ops, (std::vector<std::string>{"1 Power 10 [0000 006D 0022]", "2 Vol+ 0 [5000]"}));
  EXPECT_EQ(m[1].name, "Lamp");
  EXPECT_EQ(m[1].description, "No codes yet");
  EXPECT_TRUE(m[1].ops.empty());
  EXPECT_EQ(m[2].name, "Unused");
  EXPECT_EQ(m[2].description, "Spare remote");
  EXPECT_EQ(m[2].inUse, 0);
  EXPECT_EQ(db.GetModels().GetModel(2)->m_nDatasetOffset, 0);

  // Ids are dense: the paired copies gave theirs back.
  EXPECT_EQ(db.GetModels().GetModel(0)->m_nId, 1);
  EXPECT_EQ(db.GetModels().GetModel(1)->m_nId, 2);
  EXPECT_EQ(db.GetModels().GetModel(2)->m_nId, 3);

  CTPDIRComponents& c = db.GetComponents();
  ASSERT_EQ(c.GetSize(), 3);
  EXPECT_EQ(c.GetComponent(0)->m_strName, CString("TV"));
  EXPECT_EQ(c.GetComponent(0)->m_nModelId, 1);
  EXPECT_EQ(c.GetComponent(0)->m_nOutput, 2);
  EXPECT_EQ(c.GetComponent(0)->m_nPowerType, 3);
  EXPECT_EQ(c.GetComponent(0)->m_nCarrier, 1);
  EXPECT_EQ(c.GetComponent(1)->m_nModelId, 2);
  EXPECT_EQ(c.GetComponent(1)->m_nCarrier, 0);
  EXPECT_EQ(c.GetComponent(2)->m_nNumber, 5);
  EXPECT_EQ(c.GetComponent(2)->m_nModelId, 1);
}

TEST(TPDIRFileInfoTest, ADatasetChangedOutsideKeepsNoDescriptionAndAddsEveryModelsFileModel) {
  Sample s;
  MemoryProject project;
  Dataset d = WriteDataset(s.components, s.models);
  unsigned crc = BitwiseCrcXmodem(d.bytes.data(), d.bytes.size());
  Bytes changed = d.bytes;
  // Record start 21, ten fixed bytes and the length byte put the first character at 32. The name
  // keeps its length, so every offset still holds and only the checksum gives the change away.
  changed[21 + 11] = 'X';  // the first component's name, "TV" -> "XV"
  project.Put(kIR, kBox, "default.qds", changed);
  project.Put(kIR, kBox, "IR_COMP_ICP_", {0});
  // This file still carries the checksum of the unchanged dataset, so its offsets may no longer be
  // matched with the dataset's models.
  project.Put(kIR, kBox, "IR_MODL_IMO_", WriteModelsFile(2, s.models, crc, d.modelOffsets));

  CTPDIRFileInfo db;
  db.Read(IRDevice());
  std::vector<ModelInfoView> m = Models(db);
  // Without pairing, the two dataset models stay as they are and all three from the models file
  // are added behind them.
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[0].name, "Sony TV");
  EXPECT_EQ(m[0].description, "<No description>");
  EXPECT_EQ(m[1].description, "<No description>");
  EXPECT_EQ(m[2].name, "Sony TV");
  EXPECT_EQ(m[2].inUse, 0);
  EXPECT_EQ(m[3].name, "Unused");
  EXPECT_EQ(m[4].name, "Lamp");
  EXPECT_EQ(db.GetComponents().GetComponent(0)->m_strName, CString("XV"));
}

TEST(TPDIRFileInfoTest, VersionOneModelsFileIsReadAndPaired) {
  Sample s;
  MemoryProject project;
  Dataset d = WriteDataset(s.components, s.models);
  unsigned crc = BitwiseCrcXmodem(d.bytes.data(), d.bytes.size());
  Bytes v1 = WriteModelsFile(1, s.models, crc, d.modelOffsets);
  ASSERT_EQ(v1[0], 1);
  // Bytes 5-6 hold the first model's offset in version 1; the low byte is enough to check, as 20
  // fits in it.
  ASSERT_EQ(v1[6], 20);  // the first model record follows the 20-byte header
  project.Put(kIR, kBox, "default.qds", d.bytes);
  project.Put(kIR, kBox, "IR_COMP_ICP_", {0});
  project.Put(kIR, kBox, "IR_MODL_IMO_", v1);

  CTPDIRFileInfo db;
  db.Read(IRDevice());
  ASSERT_TRUE(db.IsLoaded());
  std::vector<ModelInfoView> m = Models(db);
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].description, "Living room set");
  EXPECT_EQ(m[1].description, "No codes yet");
  EXPECT_EQ(m[2].name, "Unused");
  EXPECT_EQ(m[2].ops, (std::vector<std::string>{"1 Play 0 [6000 0001]"}));

  // Saving rewrites it as version 2.
  ASSERT_TRUE(db.Save(FALSE));
  EXPECT_EQ(project.Bytes(kIR, kBox, "IR_MODL_IMO_")[0], 2);
}

TEST(TPDIRFileInfoTest, ModelsFileOfAnotherVersionIsReportedButTheDatabaseLoads) {
  // An empty file has no version byte at all and is reported in the same way as the unknown
  // version 3.
  for (const Bytes& models : {Bytes{3, 0, 0}, Bytes{}}) {
    MemoryProject project;
    ScriptedMessageBox boxes;
    project.Put(kIR, kBox, "default.qds", kEmptyDataset);
    project.Put(kIR, kBox, "IR_COMP_ICP_", {0});
    project.Put(kIR, kBox, "IR_MODL_IMO_", models);
    CTPDIRFileInfo db;
    db.Read(IRDevice());
    EXPECT_TRUE(db.IsLoaded());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last().text, CString("Unable to read 'Models' file - Invalid version"));
    EXPECT_EQ(boxes.Last().type & MB_TYPEMASK, MB_OK);
  }
}

TEST(TPDIRFileInfoTest, MissingFilesLeaveTheDatabaseUnloadedAndSaveWritesNothing) {
  Sample s;
  Dataset d = WriteDataset(s.components, s.models);
  // Each row leaves out one file. The last column shows that an existing dataset is parsed even
  // when another file is missing: its 3 components are there although the database does not count
  // as loaded.
  const struct {
    bool dataset, components, models;
    INT_PTR componentCount;
  } cases[] = {
      {false, true, true, 0},
      {true, false, true, 3},
      {true, true, false, 3},
  };
  for (const auto& k : cases) {
    MemoryProject project;
    if (k.dataset) project.Put(kIR, kBox, "default.qds", d.bytes);
    if (k.components) project.Put(kIR, kBox, "IR_COMP_ICP_", {0});
    if (k.models) project.Put(kIR, kBox, "IR_MODL_IMO_", kEmptyModels);
    CTPDIRFileInfo db;
    db.Read(IRDevice());
    EXPECT_FALSE(db.IsLoaded());
    EXPECT_EQ(db.GetComponents().GetSize(), k.componentCount);
    EXPECT_FALSE(db.Save(FALSE));
    // Seeding with Put is not counted, so 0 means that Save stored nothing.
    EXPECT_EQ(project.addCalls, 0);
  }
}

TEST(TPDIRFileInfoTest, FilesOfAnotherBoxAreNotRead) {
  MemoryProject project;
  CTPDIRFileInfo other;
  other.CreateFiles(IRDevice(4));
  CTPDIRFileInfo db;
  db.Read(IRDevice(kBox));
  EXPECT_FALSE(db.IsLoaded());
}

TEST(TPDIRFileInfoTest, PowerTypesAndCarrierAreStoredAndReadAsTheTablesSay) {
  // Types 0 to 3 are stored as they are and any other becomes 2. Simply cutting to a byte would
  // have stored 300 as 44 and -1 as 255.
  const struct {
    int powerType;
    BYTE stored;
    int readBack;
  } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 2, 2}, {-1, 2, 2}, {300, 2, 2}};
  for (const auto& k : cases) {
    MemoryProject project;
    CTPDIRFileInfo db;
    db.CreateFiles(IRDevice());
    db.Read(IRDevice());
    CTPDIRComponent* c = db.AddComponent("c");
    c->m_nPowerType = k.powerType;
    c->m_nCarrier = 0;
    ASSERT_TRUE(db.Save(FALSE));
    Bytes dataset = project.Bytes(kIR, kBox, "default.qds");
    // Within the component record at 21, the power byte is at +6, after name offset, number, model
    // offset and output, and the carrier byte follows at +7.
    EXPECT_EQ(dataset[21 + 6], k.stored) << k.powerType;
    EXPECT_EQ(dataset[21 + 7], 1) << k.powerType;
    CTPDIRFileInfo again;
    again.Read(IRDevice());
    EXPECT_EQ(again.GetComponents().GetComponent(0)->m_nPowerType, k.readBack) << k.powerType;
    EXPECT_EQ(again.GetComponents().GetComponent(0)->m_nCarrier, 0);
  }
  // Bytes that the program never writes read back as 0.
  for (unsigned stored : {4u, 7u, 255u}) {
    CTPDIRFileInfo db;
    // The temporary dataset lives until the end of this whole statement, so data() stays valid
    // during the call. Keeping the pointer in a variable for a later statement would leave it
    // dangling.
    db.ParseDataset(WriteDataset({{1, "c", -1, 0, stored, 0}}, {}).bytes.data(),
                    static_cast<DWORD>(WriteDataset({{1, "c", -1, 0, stored, 0}}, {}).bytes.size()));
    ASSERT_EQ(db.GetComponents().GetSize(), 1);
    EXPECT_EQ(db.GetComponents().GetComponent(0)->m_nPowerType, 0) << stored;
  }
}

TEST(TPDIRFileInfoTest, StaleInUseFlagsCannotPointAComponentAtTheWrongModel) {
  MemoryProject project;
  CTPDIRFileInfo db;
  db.CreateFiles(IRDevice());
  db.Read(IRDevice());
  CTPDIRModel* a = db.AddModel("A", "");
  CTPDIRModel* b = db.AddModel("B", "");
  // The two codes differ so that the check at the end can tell which model's operations the
  // component was really given.
  db.AddOperation(a, "a1")->SetCodeFromHex("0001");
  db.AddOperation(b, "b1")->SetCodeFromHex("0002");
  CTPDIRComponent* c = db.AddComponent("c");
  c->m_nModelId = a->m_nId;
  db.UpdateModelsInUse();
  // The grid changes the component's model and saves before refreshing the flags.
  c->m_nModelId = b->m_nId;
  // At this point A is still flagged as in use and B is not. Save has to go by the component's
  // model id, or B would have no record for the component to point at.
  ASSERT_TRUE(db.Save(FALSE));

  CTPDIRFileInfo again;
  again.Read(IRDevice());
  ASSERT_EQ(again.GetComponents().GetSize(), 1);
  CTPDIRModel* used = again.FindModel(again.GetComponents().GetComponent(0)->m_nModelId);
  ASSERT_NE(used, nullptr);
  EXPECT_EQ(used->m_strName, CString("B"));
  ASSERT_EQ(used->GetOperationCount(), 1);
  EXPECT_EQ(used->GetOperation(0)->m_strHex, CString("0002"));
  // "A" is in the models file only, unused.
  EXPECT_EQ(Models(again).size(), 2u);
}

// A dataset of exactly n bytes: one nameless component using one nameless
// model with one operation whose code and name fill the rest.
void FillToLength(CTPDIRFileInfo& db, size_t n) {
  CTPDIRModel* m = db.AddModel("", "");
  CTPDIROperation* op = db.AddOperation(m, "");
  // The fixed cost is 47 bytes: the empty dataset, then a component, a model and an operation,
  // each with an empty name. For n = 65535 that leaves 65488.
  size_t rest = n - 21 - 11 - 5 - 10;
  op->m_Code.SetSize(static_cast<INT_PTR>(rest / 2));
  // Code grows in steps of two bytes, so an odd rest is made up by a one-character name: 65488 is
  // 32744 words and no name, 65489 the same words and "x".
  op->SetName(std::string(rest % 2, 'x').c_str());
  db.AddComponent("")->m_nModelId = m->m_nId;
  db.UpdateModelsInUse();
}

TEST(TPDIRFileInfoTest, ADatasetBeyondSixteenBitOffsetsIsRefusedBeforeAnythingIsWritten) {
  // 65535 is the largest length accepted and 65536 the first refused; 70000 lies well beyond the
  // limit.
  for (size_t n : {65535u, 65536u, 70000u}) {
    MemoryProject project;
    ScriptedMessageBox boxes;
    CTPDIRFileInfo db;
    db.CreateFiles(IRDevice());
    db.Read(IRDevice());
    int callsBefore = project.addCalls;
    Bytes modelsBefore = project.Bytes(kIR, kBox, "IR_MODL_IMO_");
    FillToLength(db, n);
    // Confirms that FillToLength hit the size exactly; otherwise the test would not stand on the
    // boundary.
    ASSERT_EQ(db.GetDatasetLength(), n);
    bool saved = db.Save(FALSE);
    if (n <= 65535) {
      EXPECT_TRUE(saved);
      EXPECT_EQ(project.Bytes(kIR, kBox, "default.qds").size(), n);
      EXPECT_EQ(boxes.Count(), 0u);
    } else {
      EXPECT_FALSE(saved) << n;
      // An unchanged call count shows that the length is checked before the first file is handed
      // over, so no file is replaced while the others stay old.
      EXPECT_EQ(project.addCalls, callsBefore) << n;
      EXPECT_EQ(project.Bytes(kIR, kBox, "default.qds"), kEmptyDataset);
      EXPECT_EQ(project.Bytes(kIR, kBox, "IR_MODL_IMO_"), modelsBefore);
      ASSERT_EQ(boxes.Count(), 1u);
      EXPECT_EQ(boxes.Last().text, CString("Save aborted"));
    }
  }
}

TEST(TPDIRFileInfoTest, ARefusedFileStopsTheSaveWithItsMessage) {
  MemoryProject project;
  ScriptedMessageBox boxes;
  CTPDIRFileInfo db;
  db.CreateFiles(IRDevice());
  db.Read(IRDevice());
  db.AddModel("m", "");
  // AddFile refuses once its count exceeds this value, so setting it to the calls made so far lets
  // the next one fail.
  project.refuseFrom = project.addCalls;  // refuse everything from now on
  EXPECT_FALSE(db.Save(FALSE));
  // A single box shows that the save ends at the first refusal and does not go on to report the
  // other files.
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().text, CString("Save aborted"));
  EXPECT_EQ(project.Bytes(kIR, kBox, "IR_MODL_IMO_"), kEmptyModels);
}

TEST(TPDIRFileInfoTest, LongNamesAreCutTo255BytesSoLengthBytesNeverLie) {
  MemoryProject project;
  CTPDIRFileInfo db;
  db.CreateFiles(IRDevice());
  db.Read(IRDevice());
  // Both texts exceed 255, the largest value a one-byte length can hold. Uncut, 300 would wrap to
  // 44 and the reader would take the wrong bytes for what follows.
  std::string longName(300, 'n');
  std::string longText(400, 'd');
  CTPDIRModel* m = db.AddModel(longName.c_str(), longText.c_str());
  db.AddOperation(m, longName.c_str())->SetCodeFromHex("0001");
  db.AddComponent(longName.c_str())->m_nModelId = m->m_nId;
  ASSERT_TRUE(db.Save(FALSE));

  CTPDIRFileInfo again;
  again.Read(IRDevice());
  ASSERT_EQ(again.GetModels().GetSize(), 1);
  CTPDIRModel* back = again.GetModels().GetModel(0);
  EXPECT_EQ(back->m_strName.str(), std::string(255, 'n'));
  EXPECT_EQ(back->m_strDescription.str(), std::string(255, 'd'));  // paired despite the cut
  EXPECT_EQ(back->GetOperation(0)->m_strName.str(), std::string(255, 'n'));
  EXPECT_EQ(again.GetComponents().GetComponent(0)->m_strName.str(), std::string(255, 'n'));
}

// A character kept as a marked sequence is never split by the cut: it is
// kept whole or left out whole.
TEST(TPDIRFileInfoTest, TheCutNeverEndsInsideACharacter) {
  // The literal is split because a hex escape takes in every hex digit after it; written as one
  // piece, "0065E5" would become part of the escape.
  const std::string marked =
      "\x81"
      "0065E5";  // one character, seven bytes
  struct Case {
    std::string name;
    std::string kept;
  };
  // 250 + 7 = 257 passes the limit of 255, so the whole sequence goes and 250 characters remain.
  // 248 + 7 = 255 just fits, so nothing is cut.
  const Case cases[] = {
      {std::string(250, 'n') + marked, std::string(250, 'n')},           // across the limit
      {std::string(248, 'n') + marked, std::string(248, 'n') + marked},  // ends at the limit
  };
  for (const Case& c : cases) {
    MemoryProject project;
    CTPDIRFileInfo db;
    db.CreateFiles(IRDevice());
    db.Read(IRDevice());
    db.AddComponent(c.name.c_str());
    ASSERT_TRUE(db.Save(FALSE));
    CTPDIRFileInfo again;
    again.Read(IRDevice());
    ASSERT_EQ(again.GetComponents().GetSize(), 1);
    EXPECT_EQ(again.GetComponents().GetComponent(0)->m_strName.str(), c.kept);
  }
}

TEST(TPDIRFileInfoTest, EveryTruncationOfADatasetStopsCleanlyWithoutChecksum) {
  Sample s;
  Dataset d = WriteDataset(s.components, s.models);
  // Stops one short of the full size, because the complete dataset does have a checksum and is
  // checked on its own below.
  for (size_t n = 0; n < d.bytes.size(); ++n) {
    Bytes cut(d.bytes.begin(), d.bytes.begin() + static_cast<std::ptrdiff_t>(n));
    CTPDIRFileInfo db;
    db.ParseDataset(cut.data(), static_cast<DWORD>(cut.size()));
    // The checksum is set only when the parse gets to the end; 0 marks a dataset that was not read
    // whole.
    EXPECT_EQ(db.GetDatasetChecksum(), 0) << n;
    EXPECT_LE(db.GetComponents().GetSize(), 3) << n;
    // A model is never kept with part of its operations.
    for (INT_PTR i = 0; i < db.GetModels().GetSize(); ++i) {
      CTPDIRModel* m = db.GetModels().GetModel(i);
      if (m->m_strName == "Sony TV") {
        EXPECT_EQ(m->GetOperationCount(), 2) << n;
      }
    }
  }
  CTPDIRFileInfo whole;
  whole.ParseDataset(d.bytes.data(), static_cast<DWORD>(d.bytes.size()));
  EXPECT_EQ(whole.GetComponents().GetSize(), 3);
  EXPECT_EQ(whole.GetDatasetChecksum(), BitwiseCrcXmodem(d.bytes.data(), d.bytes.size()));
}

TEST(TPDIRFileInfoTest, EveryTruncationOfAModelsFileKeepsOnlyWholeModels) {
  Sample s;
  for (int version : {1, 2}) {
    Bytes full = WriteModelsFile(version, s.models, 0, {});
    // Includes the full size, the one length at which all three models must appear.
    for (size_t n = 0; n <= full.size(); ++n) {
      Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
      CTPDIRFileInfo db;
      // Calling the version's reader directly leaves out the dataset and the pairing, so the
      // models come back in file order and can be compared by index.
      version == 1 ? db.ReadModelsV1(cut.data(), static_cast<DWORD>(n))
                   : db.ReadModelsV2(cut.data(), static_cast<DWORD>(n));
      std::vector<ModelInfoView> m = Models(db);
      ASSERT_LE(m.size(), 3u);
      for (size_t i = 0; i < m.size(); ++i)
        EXPECT_EQ(m[i].ops.size(), s.models[i].ops.size()) << version << " " << n;
      if (n == full.size()) {
        EXPECT_EQ(m.size(), 3u);
      }
    }
  }
}

TEST(TPDIRFileInfoTest, CyclicOffsetsEndTheReadKeepingWhatCameBefore) {
  Sample s;
  Dataset d = WriteDataset(s.components, s.models);
  const size_t second = 21 + 11 + 2;  // the second component record ("TV" has 2 characters)
  // Each change is made to a fresh copy of the dataset. In the two component loops both components
  // are complete before the bad link is followed, so 2 remain. In the operation loop the first
  // component's model can never be finished, so not even that component is kept.
  const struct {
    const char* what;
    std::function<void(Bytes&)> change;
    INT_PTR components;
  } cases[] = {
      {"component to itself", [&](Bytes& b) { Set16(b, second + 8, static_cast<unsigned>(second)); }, 2},
      {"component back to the first", [&](Bytes& b) { Set16(b, second + 8, 21); }, 2},
      {"operation to itself",
       [&](Bytes& b) {
         // A model's first-operation offset is 2 bytes into its record, and an operation's next
         // offset is 5 bytes in, after name offset, number and lead delay.
         unsigned firstOp = ReadU16(b, d.modelOffsets[0] + 2);
         Set16(b, firstOp + 5, firstOp);
       },
       0},
      {"structure header to itself",
       [&](Bytes& b) {
         b[15] = 5;  // not an IR database: skipped through its next offset
         // The next-header offset is 4 bytes into the structure header, 15 + 4 = 19, and now leads
         // back to 15.
         Set16(b, 19, 15);
       },
       0},
  };
  for (const auto& k : cases) {
    Bytes b = d.bytes;
    k.change(b);
    CTPDIRFileInfo db;
    db.ParseDataset(b.data(), static_cast<DWORD>(b.size()));
    EXPECT_EQ(db.GetComponents().GetSize(), k.components) << k.what;
    EXPECT_EQ(db.GetDatasetChecksum(), 0) << k.what;
  }

  for (int version : {1, 2}) {
    Bytes models = WriteModelsFile(version, s.models, 0, {});
    const size_t first = version == 2 ? 24 : 20;
    // The next-model offset follows the name and first-operation offsets: two four-byte fields put
    // it at +8 in version 2, two two-byte fields at +4 in version 1.
    if (version == 2)
      Set32(models, first + 8, static_cast<unsigned>(first));
    else
      Set16(models, first + 4, static_cast<unsigned>(first));
    CTPDIRFileInfo db;
    version == 1 ? db.ReadModelsV1(models.data(), static_cast<DWORD>(models.size()))
                 : db.ReadModelsV2(models.data(), static_cast<DWORD>(models.size()));
    // The first model is complete before its link to itself is followed, so it stays and the other
    // two are never reached.
    EXPECT_EQ(db.GetModels().GetSize(), 1) << version;
  }
}

TEST(TPDIRFileInfoTest, StructureHeadersOfOtherTypesAreSkippedAndOtherVersionsEndTheParse) {
  Sample s;
  Dataset d = WriteDataset(s.components, s.models);
  // A foreign structure header at the end pointing at ours.
  Bytes b = d.bytes;
  // The appended header starts at the old end of the data, so no existing offset has to move.
  unsigned foreign = static_cast<unsigned>(b.size());
  // Type 9, version 1, no records, and 15 as the next header, which is where the IR structure
  // lies.
  Put8(b, 9);
  Put8(b, 1);
  Put16(b, 0);
  Put16(b, 15);
  // Bytes 5-6 name the first structure header, so the parse now meets the foreign one first and
  // must follow its link to find the components.
  Set16(b, 5, foreign);
  CTPDIRFileInfo db;
  db.ParseDataset(b.data(), static_cast<DWORD>(b.size()));
  EXPECT_EQ(db.GetComponents().GetSize(), 3);

  Bytes v2 = d.bytes;
  // Byte 16 is the version inside the structure header; the revision of the whole file in byte 0
  // is tried separately below.
  v2[16] = 2;
  CTPDIRFileInfo other;
  other.ParseDataset(v2.data(), static_cast<DWORD>(v2.size()));
  EXPECT_EQ(other.GetComponents().GetSize(), 0);
  EXPECT_EQ(other.GetModels().GetSize(), 0);

  Bytes rev3 = d.bytes;
  rev3[0] = 3;
  other.ParseDataset(rev3.data(), static_cast<DWORD>(rev3.size()));
  EXPECT_EQ(other.GetComponents().GetSize(), 0);
}

TEST(TPDIRFileInfoTest, EditingOperationsNumberAndFindByIdAsTheGridsExpect) {
  MemoryProject project;
  CTPDIRFileInfo db;
  EXPECT_EQ(db.AddComponent("a")->m_nNumber, 1);
  // New numbers continue from the highest in use, not from the count: after 7 the next component
  // gets 8, although it is only the second.
  db.GetComponents().GetComponent(0)->m_nNumber = 7;
  CTPDIRComponent* b = db.AddComponent("b");
  EXPECT_EQ(b->m_nNumber, 8);
  EXPECT_EQ(b->m_nModelId, -1);
  EXPECT_EQ(b->m_nOutput, 0);
  EXPECT_EQ(b->m_nPowerType, 1);
  EXPECT_EQ(b->m_nCarrier, 1);

  CTPDIRModel* m = db.AddModel("m", "d");
  EXPECT_EQ(m->m_bInUse, 0);
  EXPECT_EQ(db.AddOperation(m, "x")->m_nNumber, 1);
  db.AddOperation(m, "y")->m_nNumber = 2;
  db.AddOperation(m, "z")->m_nNumber = 7;
  CTPDIROperation* next = db.AddOperation(m, "w");
  // The numbers in use are 1, 2 and 7, so the fourth operation gets 8.
  EXPECT_EQ(next->m_nNumber, 8);
  EXPECT_EQ(next->m_wLeadDelay, 0);
  EXPECT_TRUE(next->m_Code.IsEmpty());
  EXPECT_EQ(db.AddOperation(nullptr, "none"), nullptr);

  // The result is the position the deleted entry had, 3 for the last of four; an unknown id gives
  // -1.
  EXPECT_EQ(db.DeleteOperation(m, next->m_nId), 3);
  EXPECT_EQ(db.DeleteOperation(m, 999), -1);
  // The id is copied first, because b must not be used once its component has been deleted.
  const int bId = b->m_nId;
  EXPECT_EQ(db.DeleteComponent(bId), 1);
  EXPECT_EQ(db.DeleteComponent(bId), -1);

  CTPDIRModel* m2 = db.AddModel("m2", "");
  CStringArray names;
  CDWordArray ids;
  // Names and ids are filled in step, so the same index in both belongs to one model. The result
  // is 1 while two models exist, so it must not be read as a count.
  EXPECT_EQ(db.GetModelList(names, ids), 1);
  EXPECT_EQ(names[1], CString("m2"));
  EXPECT_EQ(ids[1], static_cast<DWORD>(m2->m_nId));
  const int mId = m->m_nId;
  EXPECT_EQ(db.DeleteModel(mId), 0);
  EXPECT_EQ(db.DeleteModel(mId), -1);

  db.GetComponents().GetComponent(0)->m_nModelId = m2->m_nId;
  db.UpdateModelsInUse();
  EXPECT_EQ(m2->m_bInUse, 1);
  db.DeleteComponent(db.GetComponents().GetComponent(0)->m_nId);
  db.UpdateModelsInUse();
  EXPECT_EQ(m2->m_bInUse, 0);
}

TEST(TPDIRFileInfoTest, ImportedModelsAreNumberedFromOneAndSaved) {
  MemoryProject project;
  CTPDIRFileInfo setup;
  // Import works only on a database that has loaded, so the three empty files have to exist before
  // the Read below.
  setup.CreateFiles(IRDevice());

  // Declared here because the same list is used again for the second import at the end of the
  // test.
  CTPDIRModels imported;
  for (const char* name : {"remote TV", "remote VCR"}) {
    auto* model = new CTPDIRModel(-1, name, "Imported from remote");
    for (const char* code : {"0000 006D", "5000 0001 0002", "6000"}) {
      // Id -1 and number 0 are placeholders; the import is expected to replace them with the
      // database's own values.
      auto* op = new CTPDIROperation(-1, 0, code);
      op->SetCodeFromHex(code);
      // A lead delay that must not survive: the operations read back below show 0.
      op->m_wLeadDelay = 99;
      model->AddOperation(op);
    }
    imported.Add(model);
  }

  CTPDIRFileInfo db;
  db.Read(IRDevice());
  EXPECT_TRUE(db.ImportModels(imported));
  // One refresh with hint 0 for the whole import, not one for each model.
  EXPECT_EQ(project.hints, (std::vector<LPARAM>{0}));

  CTPDIRFileInfo again;
  again.Read(IRDevice());
  std::vector<ModelInfoView> m = Models(again);
  ASSERT_EQ(m.size(), 2u);
  for (const ModelInfoView& v : m) {
    EXPECT_EQ(v.description, "Imported from remote");
    EXPECT_EQ(v.inUse, 0);
    // The code text doubles as the name, so "1 0000 006D 0 [0000 006D]" reads as number 1, name
    // "0000 006D", lead 0 and then the code.
    EXPECT_EQ(v.ops, (std::vector<std::string>{"1 0000 006D 0 [0000 006D]",
                                               "2 5000 0001 0002 0 [5000 0001 0002]", "3 6000 0 [6000]"}));
  }

  // Into a database that did not load, nothing is stored.
  MemoryProject empty;
  CTPDIRFileInfo unloaded;
  unloaded.Read(IRDevice());
  EXPECT_FALSE(unloaded.ImportModels(imported));
  EXPECT_EQ(empty.addCalls, 0);
}

}  // namespace

namespace {

TEST(TPDIRFileInfoTest, ModelsPairOnlyWithADatasetThatWasReadToTheEnd) {
  Sample s;
  Dataset d = WriteDataset(s.components, s.models);
  // Break the last component's name offset: the parse stops after the first
  // two components, the checksum stays 0 and "Sony TV" is in the offset map.
  Bytes broken = d.bytes;
  // The first two components take 11 + 2 and 11 + 5 bytes for "TV" and "Light", so the third
  // starts at 21 + 13 + 16 = 50.
  const size_t third = 21 + (11 + 2) + (11 + 5);
  // A component record begins with its name offset; 0xFFF0 is 65520, far past the end of this
  // dataset.
  Set16(broken, third, 0xFFF0);
  MemoryProject project;
  project.Put(kIR, kBox, "default.qds", broken);
  project.Put(kIR, kBox, "IR_COMP_ICP_", {0});
  // The checksum written here is 0, the same value an unfinished parse leaves behind. Comparing
  // the two alone would call them a match, so a dataset checksum of 0 must rule pairing out.
  project.Put(kIR, kBox, "IR_MODL_IMO_", WriteModelsFile(2, s.models, 0, d.modelOffsets));
  CTPDIRFileInfo db;
  db.Read(IRDevice());
  EXPECT_EQ(db.GetDatasetChecksum(), 0);
  EXPECT_EQ(db.GetComponents().GetSize(), 2);
  std::vector<ModelInfoView> m = Models(db);
  // Two models from the broken dataset and all three from the models file, with nothing merged.
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[0].description, "<No description>");
  EXPECT_EQ(m[2].name, "Sony TV");
  EXPECT_EQ(m[2].description, "Living room set");
}

TEST(TPDIRFileInfoTest, ACodeTooLongForItsLengthFieldAbortsTheSave) {
  MemoryProject project;
  ScriptedMessageBox boxes;
  CTPDIRFileInfo db;
  db.CreateFiles(IRDevice());
  db.Read(IRDevice());
  int callsBefore = project.addCalls;
  // No component uses this model, so the dataset stays small and its length check cannot be what
  // stops the save.
  CTPDIRModel* spare = db.AddModel("spare", "");  // in the models file only
  CTPDIROperation* op = db.AddOperation(spare, "long");
  // The code length is stored in two bytes, which hold at most 65535; 65536 would wrap to 0.
  op->m_Code.SetSize(32768);  // 65536 bytes
  EXPECT_FALSE(db.Save(FALSE));
  EXPECT_EQ(project.addCalls, callsBefore);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last().text, CString("Save aborted"));

  // 32767 words are 65534 bytes, the longest whole number of words that fits the field.
  op->m_Code.SetSize(32767);
  EXPECT_TRUE(db.Save(FALSE));
  CTPDIRFileInfo again;
  again.Read(IRDevice());
  ASSERT_EQ(again.GetModels().GetSize(), 1);
  EXPECT_EQ(again.GetModels().GetModel(0)->GetOperation(0)->m_Code.GetSize(), 32767);
}

}  // namespace
