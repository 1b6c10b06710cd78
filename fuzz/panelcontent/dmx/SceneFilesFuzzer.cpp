// Feeds a scene index, a scene data file and a scene-name file made from the
// input to the loader and every getter, then rewrites the scenes and checks
// that a second load gives the same scenes back.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "panelcontent/dmx/DMXIndexData.h"
#include "panelcontent/dmx/DMXSceneData.h"
#include "panelcontent/names/ProjectFiles.h"
#include "platform/base/MessageBox.h"

namespace {

class SilentBoxes : public IMessageBoxService {
 public:
  int Show(const MessageBoxRequest&) override { return IDOK; }
};

void Put(CMemoryProjectFiles& project, const char* name, const uint8_t* data, size_t size) {
  if (size == 0) return;
  auto* file = new CFFile;
  file->SetDevice(207, 1);
  file->SetName(name);
  file->SetData(data, static_cast<DWORD>(size));
  if (!project.AddFile(file, false)) delete file;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SilentBoxes boxes;
  SetMessageBoxService(&boxes);
  if (size < 4) return 0;
  // Two 16-bit lengths split the rest into the index, the data and the name file.
  size_t indexLength = (data[0] << 8) | data[1];
  size_t dataLength = (data[2] << 8) | data[3];
  data += 4;
  size -= 4;
  indexLength = indexLength > size ? size : indexLength;
  dataLength = dataLength > size - indexLength ? size - indexLength : dataLength;
  const uint8_t* index = data;
  const uint8_t* scenes = data + indexLength;
  const uint8_t* names = scenes + dataLength;
  size_t namesLength = size - indexLength - dataLength;

  CMemoryProjectFiles project;
  CProjectFilesScope scope(&project);
  project.AddDevice(207, 1);
  static const uint8_t kBareIndex[20] = {0x00, 0x42, 0x00, 0x01, 'S', 'C', 'N', 'I', 'D', 'X'};
  if (indexLength) {
    Put(project, "SCENE001SCI_", index, indexLength);
  } else {
    Put(project, "SCENE001SCI_", kBareIndex, sizeof kBareIndex);
  }
  Put(project, "SCENE001SCN_", scenes, dataLength);
  Put(project, "SCENE001SNM_", names, namesLength);

  CTPDMXSceneData held;
  CFFile* file = nullptr;
  if (CTPDMXIndexData::GetSceneFileAt(207, 1, &file, 0)) held.SetSceneFile(file);
  if (CTPDMXIndexData::GetNameFileAt(207, 1, &file, 0)) held.SetNameFile(file);
  CString text;
  CTPDMXScene scratch;
  held.GetSceneFileVersion();
  held.GetSceneFileHeaderId(&text);
  held.GetNameFileVersion();
  held.GetNameFileHeaderId(&text);
  // Finding a scene or a name by number walks the file from its start: a few
  // at the start and the last one reach every branch without a walk per record.
  int count = held.GetSceneCount();
  for (int i = 0; i < count; i = i < 8 ? i + 1 : (i < count - 1 ? count - 1 : count)) {
    if (held.GetScene(&scratch, i)) held.FindSceneOffset(scratch.GetNumber());
  }
  int nameCount = held.GetNameCount();
  for (int i = 0; i < nameCount; i = i < 8 ? i + 1 : (i < nameCount - 1 ? nameCount - 1 : nameCount))
    held.GetNameEntry(&scratch, i);

  CTPDMXIndexData first;
  Check(first.Load(207, 1));
  first.GetVersion();
  first.GetHeaderId(&text);
  int a, b, c, d, e;
  for (int i = 0; first.GetRecord(i, &a, &b, &c, &d, &e); ++i) {
  }
  if (!first.WriteSceneIndex()) return 0;

  CTPDMXIndexData second;
  Check(second.Load(207, 1));
  Check(second.GetSceneCount() == first.GetSceneCount());
  // Every scene's number; the levels of the first scenes and the last, as
  // every scene takes the same way through the writer.
  for (int i = 0; i < first.GetSceneCount(); ++i) {
    CTPDMXScene* x = first.GetSceneAt(i);
    CTPDMXScene* found = nullptr;
    Check(second.FindScene(&found, x->GetNumber()));
  }
  const int loaded = first.GetSceneCount();
  for (int i = 0; i < loaded; i = i < 16 ? i + 1 : (i < loaded - 1 ? loaded - 1 : loaded)) {
    CTPDMXScene* x = first.GetSceneAt(i);
    CTPDMXScene* y = nullptr;
    Check(second.FindScene(&y, x->GetNumber()));
    Check(x->GetArea() == y->GetArea() && x->GetPreset() == y->GetPreset());
    Check(x->GetName().Left(100) == y->GetName());
    for (int ch = 1; ch <= 512; ++ch) Check(x->GetLevel(ch) == y->GetLevel(ch));
  }
  return 0;
}
