/*
 * Keeps queued requests in order in a list that deletes what it still holds; GetAt and FindById
 * lend a request, while RemoveAt gives it up.
 */
#include "comm/D2FTRequest.h"

IMPLEMENT_DYNAMIC(CD2FTRequest, CFFile)

bool CD2FTRequests::Add(CD2FTRequest* request) {
  if (!request) return false;
  m_items.Add(request);
  return true;
}

CD2FTRequest* CD2FTRequests::GetAt(INT_PTR index) const {
  if (index < 0 || index >= m_items.GetSize()) return nullptr;
  return m_items[index];
}

CD2FTRequest* CD2FTRequests::RemoveAt(INT_PTR index) {
  if (index < 0 || index >= m_items.GetSize()) return nullptr;
  // Read before the slot goes: the request is not deleted here, so the caller must do it.
  CD2FTRequest* request = m_items[index];
  m_items.RemoveAt(index);
  return request;
}

CD2FTRequest* CD2FTRequests::FindById(int id) const {
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) {
    if (m_items[i]->m_id == id) return m_items[i];
  }
  return nullptr;
}

void CD2FTRequests::RemoveAll() {
  for (INT_PTR i = 0; i < m_items.GetSize(); ++i) delete m_items[i];
  m_items.RemoveAll();
}
