// Arbitrary bytes as an IR dataset followed by a models file. The readers must
// stay inside the data and end; whatever they accept must survive a rewrite.
#include <cstdlib>
#include <vector>

#include "panelcontent/ir/TPDIRFileInfo.h"
#include "project/FFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t split = (static_cast<size_t>(data[0]) << 8 | data[1]) % (size - 1);
  std::vector<BYTE> dataset(data + 2, data + 2 + split);
  std::vector<BYTE> models(data + 2 + split, data + size);

  CTPDIRFileInfo db;
  db.ParseDataset(dataset.data(), static_cast<DWORD>(dataset.size()));
  if (!models.empty() && models[0] == 1) db.ReadModelsV1(models.data(), static_cast<DWORD>(models.size()));
  if (!models.empty() && models[0] == 2) db.ReadModelsV2(models.data(), static_cast<DWORD>(models.size()));

  // A dataset holds each record once, so it never yields more records than bytes.
  if (static_cast<size_t>(db.GetComponents().GetSize()) * 11 > dataset.size()) std::abort();

  db.UpdateModelsInUse();
  CFFile rebuilt;
  if (!db.BuildDataset(&rebuilt)) return 0;
  CTPDIRFileInfo again;
  again.ParseDataset(rebuilt.Data().data(), rebuilt.GetDataLength());
  if (again.GetComponents().GetSize() != db.GetComponents().GetSize()) std::abort();
  if (again.GetDatasetChecksum() != db.GetDatasetChecksum()) std::abort();
  for (INT_PTR i = 0; i < db.GetComponents().GetSize(); ++i) {
    if (again.GetComponents().GetComponent(i)->m_strName.Left(255) !=
        db.GetComponents().GetComponent(i)->m_strName.Left(255))
      std::abort();
  }
  CFFile modelsFile;
  modelsFile.SetMaxLength(0xFFFFFFFF);
  if (!db.WriteModelsV2(&modelsFile)) std::abort();
  again.ReadModelsV2(modelsFile.Data().data(), modelsFile.GetDataLength());
  return 0;
}
