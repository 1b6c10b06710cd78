// A small writer of the IR files for the tests, laid out straight from the
// record tables of the dataset and the models file (both versions); it shares
// nothing with the program's writer.
#pragma once

#include <string>
#include <vector>

#include "IRTestBytes.h"

namespace irtest {

// Builds byte images of the dataset and the models file from plain descriptions of components,
// models and operations. Both writers work in two passes: the first adds up record sizes to fix
// the offsets, the second puts the bytes. The sizes and the order of the two passes must agree, or
// the stored offsets point into the wrong records. The model offsets returned with a dataset can
// be handed to the models file writer, which stores them in its model records.
struct OpSpec {
  unsigned number;
  std::string name;
  unsigned lead;
  std::vector<unsigned> words;
};
struct ModelSpec {
  std::string name;
  // Goes into the models file only; the dataset has no field for it.
  std::string description;
  std::vector<OpSpec> ops;
};
struct ComponentSpec {
  unsigned number;
  std::string name;
  int model;  // index into the models given to the dataset, -1 none
  unsigned output;
  unsigned powerByte;
  unsigned carrierByte;
};

struct Dataset {
  Bytes bytes;
  std::vector<unsigned> modelOffsets;  // by model index, 0 when not written
};

// The dataset: components, then the records of models used by a component
// (in model order), then their operations.
inline Dataset WriteDataset(const std::vector<ComponentSpec>& components,
                            const std::vector<ModelSpec>& models) {
  // A model that no component refers to gets no record, and one shared by several components gets
  // a single record.
  std::vector<bool> used(models.size(), false);
  for (const ComponentSpec& c : components)
    if (c.model >= 0) used[static_cast<size_t>(c.model)] = true;

  size_t componentBytes = 0;
  for (const ComponentSpec& c : components) componentBytes += 11 + c.name.size();
  Dataset d;
  d.modelOffsets.assign(models.size(), 0);
  // The header takes 21 bytes. With one component named "TV" (11 + 2 bytes) the first model record
  // starts at 34.
  unsigned at = static_cast<unsigned>(21 + componentBytes);
  for (size_t m = 0; m < models.size(); ++m) {
    if (!used[m]) continue;
    d.modelOffsets[m] = at;
    at += static_cast<unsigned>(5 + models[m].name.size());
  }
  std::vector<unsigned> firstOp(models.size(), 0);
  for (size_t m = 0; m < models.size(); ++m) {
    // A used model without operations keeps 0 as its first operation, which stands for none.
    if (!used[m] || models[m].ops.empty()) continue;
    firstOp[m] = at;
    for (const OpSpec& op : models[m].ops)
      at += static_cast<unsigned>(10 + 2 * op.words.size() + op.name.size());
  }

  Bytes& b = d.bytes;
  Put8(b, 2);
  Put16(b, 7);
  Put8(b, 1);
  Put8(b, 1);
  // The string before this target starts at 7 and takes eight bytes, its seven characters and one
  // more, so the next field is at 15.
  Put16(b, 15);
  PutStr(b, "default");
  Put8(b, 0);
  Put8(b, 1);
  Put16(b, components.empty() ? 0 : 21);
  Put16(b, 0);
  for (size_t i = 0; i < components.size(); ++i) {
    const ComponentSpec& c = components[i];
    unsigned start = static_cast<unsigned>(b.size());
    Put16(b, start + 10);
    Put8(b, c.number);
    Put16(b, c.model >= 0 ? d.modelOffsets[static_cast<size_t>(c.model)] : 0);
    Put8(b, c.output);
    Put8(b, c.powerByte);
    Put8(b, c.carrierByte);
    // Links to the next component, with 0 ending the chain: a component at 21 named "TV" points to
    // 34.
    Put16(b, i + 1 == components.size() ? 0 : static_cast<unsigned>(start + 11 + c.name.size()));
    PutStr(b, c.name);
  }
  for (size_t m = 0; m < models.size(); ++m) {
    if (!used[m]) continue;
    Put16(b, static_cast<unsigned>(b.size() + 4));
    Put16(b, firstOp[m]);
    PutStr(b, models[m].name);
  }
  for (size_t m = 0; m < models.size(); ++m) {
    if (!used[m]) continue;
    for (size_t j = 0; j < models[m].ops.size(); ++j) {
      const OpSpec& op = models[m].ops[j];
      unsigned start = static_cast<unsigned>(b.size());
      unsigned size = static_cast<unsigned>(10 + 2 * op.words.size() + op.name.size());
      // The name comes after nine fixed bytes and the words, so its offset moves with the number
      // of words.
      Put16(b, static_cast<unsigned>(start + 9 + 2 * op.words.size()));
      Put8(b, op.number);
      Put16(b, op.lead);
      // The chain ends with each model's last operation; the next model's operations are reached
      // through its own record.
      Put16(b, j + 1 == models[m].ops.size() ? 0 : start + size);
      // The size is in bytes, not words: three words are stored as 6.
      Put16(b, static_cast<unsigned>(2 * op.words.size()));
      for (unsigned w : op.words) Put16(b, w);
      PutStr(b, op.name);
    }
  }
  return d;
}

// The models file in version 2 (width 4) or 1 (width 2): every model, then
// the operations model by model. datasetOffsets gives each record's field.
inline Bytes WriteModelsFile(int version, const std::vector<ModelSpec>& models, unsigned checksum,
                             const std::vector<unsigned>& datasetOffsets) {
  const bool v2 = version == 2;
  const unsigned w = v2 ? 4 : 2;
  auto putOffset = [&](Bytes& b, unsigned v) { v2 ? Put32(b, v) : Put16(b, v); };
  // One byte, an offset, two bytes, an offset and a 13-byte string: 24 bytes with four-byte
  // offsets, 20 with two-byte ones.
  const unsigned header = v2 ? 24 : 20;
  // Five offsets and the two-byte checksum make 22 or 12; an operation's two offsets and five
  // other bytes make 13 or 9.
  const unsigned modelHeader = v2 ? 22 : 12;
  const unsigned opHeader = v2 ? 13 : 9;

  std::vector<unsigned> modelAt, firstOp;
  unsigned at = header;
  for (const ModelSpec& m : models) {
    modelAt.push_back(at);
    // The 2 covers the one extra byte that each of the two strings takes.
    at += static_cast<unsigned>(modelHeader + 2 + m.name.size() + m.description.size());
  }
  for (const ModelSpec& m : models) {
    firstOp.push_back(m.ops.empty() ? 0 : at);
    for (const OpSpec& op : m.ops)
      at += static_cast<unsigned>(opHeader + 1 + 2 * op.words.size() + op.name.size());
  }

  Bytes b;
  Put8(b, static_cast<unsigned>(version));
  // Offset of the string behind the fixed fields: 11 in version 2, 7 in version 1.
  putOffset(b, 1 + 2 * w + 2);
  Put8(b, 1);
  Put8(b, 1);
  putOffset(b, models.empty() ? 0 : header);
  PutStr(b, "IR_MODL_IMO_");
  for (size_t i = 0; i < models.size(); ++i) {
    const ModelSpec& m = models[i];
    unsigned start = static_cast<unsigned>(b.size());
    putOffset(b, start + modelHeader);
    putOffset(b, firstOp[i]);
    putOffset(b, i + 1 == models.size() ? 0 : modelAt[i + 1]);
    Put16(b, checksum);
    // An empty list writes 0 for each model; otherwise it needs an entry for every model, since it
    // is indexed without a check.
    putOffset(b, datasetOffsets.empty() ? 0 : datasetOffsets[i]);
    putOffset(b, static_cast<unsigned>(start + modelHeader + 1 + m.name.size()));
    PutStr(b, m.name);
    PutStr(b, m.description);
  }
  // Must go through the models in the same order as the sizing pass, because firstOp already holds
  // these positions.
  for (const ModelSpec& m : models) {
    for (size_t j = 0; j < m.ops.size(); ++j) {
      const OpSpec& op = m.ops[j];
      unsigned start = static_cast<unsigned>(b.size());
      unsigned size = static_cast<unsigned>(opHeader + 1 + 2 * op.words.size() + op.name.size());
      putOffset(b, static_cast<unsigned>(start + opHeader + 2 * op.words.size()));
      Put8(b, op.number);
      Put16(b, op.lead);
      putOffset(b, j + 1 == m.ops.size() ? 0 : start + size);
      Put16(b, static_cast<unsigned>(2 * op.words.size()));
      for (unsigned word : op.words) Put16(b, word);
      PutStr(b, op.name);
    }
  }
  return b;
}

}  // namespace irtest
