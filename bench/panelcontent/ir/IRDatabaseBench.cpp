// The cost of writing and reading a full IR database: 16 components over 200
// models of 40 codes each.
#include <benchmark/benchmark.h>

#include "panelcontent/ir/TPDIRFileInfo.h"
#include "project/FFile.h"

namespace {

// Builds one filled database outside the timed loops, then measures turning it into a dataset and,
// separately, parsing it back. Reading needs two buffers, the dataset and the V2 models, both
// prepared before the loop and parsed into a new database on each iteration.
void Fill(CTPDIRFileInfo& db) {
  for (int m = 0; m < 200; ++m) {
    CTPDIRModel* model = db.AddModel(CString::Formatted("Model %d", m), "A remote");
    for (int o = 0; o < 40; ++o)
      db.AddOperation(model, CString::Formatted("Key %d", o))
          ->SetCodeFromHex("0000 006D 0022 0002 0155 00AA 0015 0040 0015 0015");
  }
  // Components point at model ids 1, 4, 7 up to 46, so 16 different ids are set before
  // UpdateModelsInUse runs.
  for (int c = 0; c < 16; ++c) db.AddComponent(CString::Formatted("Set %d", c))->m_nModelId = 1 + c * 3;
  db.UpdateModelsInUse();
}

void BM_BuildDataset(benchmark::State& state) {
  CTPDIRFileInfo db;
  Fill(db);
  for (auto _ : state) {
    CFFile file;
    benchmark::DoNotOptimize(db.BuildDataset(&file));
  }
}
BENCHMARK(BM_BuildDataset);

void BM_ReadBack(benchmark::State& state) {
  CTPDIRFileInfo db;
  Fill(db);
  CFFile dataset;
  db.BuildDataset(&dataset);
  CFFile models;
  models.SetMaxLength(0xFFFFFFFF);
  db.WriteModelsV2(&models);
  for (auto _ : state) {
    CTPDIRFileInfo again;
    again.ParseDataset(dataset.Data().data(), dataset.GetDataLength());
    again.ReadModelsV2(models.Data().data(), models.GetDataLength());
    benchmark::DoNotOptimize(again.GetModels().GetSize());
  }
}
BENCHMARK(BM_ReadBack);

}  // namespace
