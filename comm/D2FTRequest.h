// A queued transfer request: a flash file (name, owner, board, data and
// auxiliary text) with what the queue needs to start it later.
#pragma once

#include "platform/base/Collections.h"
#include "project/FFile.h"

// What starting a request does.
enum D2FTRequestKind : int {
  kRequestRead = 1,
  kRequestWrite = 2,
  kRequestDelete = 5,
  kRequestRename = 6,
  kRequestFormat = 7,
  kRequestFirmwareRange = 9,
  kRequestWriteEERange = 12,
  kRequestReadEERange = 13,
  kRequestCustomPacket = 16,
};

class CD2FTRequest : public CFFile {
  DECLARE_DYNAMIC(CD2FTRequest)
 public:
  CD2FTRequest() = default;
  ~CD2FTRequest() override = default;

  unsigned m_startAddress = 0;
  unsigned m_length = 0;
  // The full report path: a cut path would send a queued update's lines to
  // another file than an immediate one's.
  CString m_reportPath;
  int m_option = 0;
  int m_lastBox = 0;
  int m_mode = 0;
  int m_kind = 0;
  CString m_description;
  int m_id = 0;
  bool m_failed = false;
  BYTE m_customPacket[8] = {};
};

// An ordered list of requests that owns its elements.
class CD2FTRequests : public CObject {
 public:
  CD2FTRequests() = default;
  ~CD2FTRequests() override { RemoveAll(); }
  CD2FTRequests(const CD2FTRequests&) = delete;
  CD2FTRequests& operator=(const CD2FTRequests&) = delete;

  INT_PTR GetSize() const { return m_items.GetSize(); }
  // Refuses null; on success the list owns the request.
  bool Add(CD2FTRequest* request);
  // Null outside the list.
  CD2FTRequest* GetAt(INT_PTR index) const;
  // Hands the request at index to the caller.
  CD2FTRequest* RemoveAt(INT_PTR index);
  CD2FTRequest* FindById(int id) const;
  void RemoveAll();

 private:
  CArray<CD2FTRequest*> m_items;
};
