// CTPPageEd: a copy of one touch-panel page file ("PAGE%04dPAG_") with the
// operations the page preview, the tracker and the property sheet need,
// addressed by object number (the record index; 0 is the page itself).
// Every operation reads its record afresh, so the data bytes are the truth.
#pragma once

#include <vector>

#include "pageeditor/TPPageOb.h"
#include "pageeditor/WidgetRect.h"
#include "project/FFile.h"

class CTPPageEd : public CFFile {
 public:
  CTPPageEd() = default;
  ~CTPPageEd() override { m_attached = false; }

  // Takes a copy of the page file, data included.
  bool SetFile(const CFFile* source);
  bool IsAttached() const { return m_attached; }
  bool IsSameFile(const CFFile* other) const;
  int GetPageNumber() const { return m_pageNumber; }
  bool GetPageDevice(int* deviceCode, int* box) const;
  // "PAGE%04dPAG_": the page number, -1 when the name does not give one.
  static int ReadPageNumber(const CFFile* file);
  // Gives a file the data of a new, empty page.
  static bool InitNewPage(CFFile* file);

  static int GetObjectCount(const CFFile* file);
  int HitTest(int x, int y, bool fromTop) const;
  bool GetObjectRect(CRect* out, int n) const;
  bool SetObjectRect(CRect rect, int n);
  int GetObjectKind(int n) const;
  bool GetKindName(CString* out, int n) const;
  bool IsV2Object(int n) const;
  bool AddWidget(int x, int y, int kind);
  bool DeleteWidget(int n);
  // Gives every readable record its index as object id and stores it again.
  bool RenumberObjects();

  bool IsObject(int n) const;
  bool GetText(CString* out, int n) const;
  bool SetText(const CString& text, int n);
  bool GetHighlightedTitle(CString* out, int n) const;
  bool SetHighlightedTitle(const CString& text, int n);
  bool HasHighlightedTitle(BYTE* out, int n) const;
  bool SetHasHighlightedTitle(bool present, int n);
  bool GetBackdropName(char* buf15, int n, int which) const;
  bool SetBackdropName(const char* name, int n, int which);
  DWORD GetAttributes(int n) const;
  bool SetAttributes(DWORD attributes, int n);
  DWORD GetStyle(int n) const;
  bool SetStyle(DWORD style, int n);
  DWORD GetPageRights() const;
  bool SetPageRights(DWORD rights);
  bool GetPageRect(CRect* out) const;
  bool SetPageRect(int left, int top, int right, int bottom);
  BYTE GetOptionBits(int n) const;
  bool SetOptionBits(BYTE bits, int n);
  int GetObjectId(int n) const;
  bool SetObjectId(int id, int n);
  BYTE GetBinding(int n) const;
  bool SetBinding(BYTE binding, int n);
  WORD GetGotoCode(int n) const;
  bool SetGotoCode(WORD code, int n);
  int GetFunctionNumber(int n) const;
  bool SetFunctionNumber(int number, int n);
  bool GetFunctionName(CString* out, int functionNumber) const;
  bool GetFunctionData(BYTE* out32, int n) const;
  bool SetFunctionData(const BYTE* data32, int n);
  bool GetFontId(int* out, int n) const;
  bool SetFontId(BYTE id, int n);
  bool GetPortParams(CPortParams* out, int n) const;
  bool SetPortParams(const CPortParams* params, int n);
  bool GetAreaLink(CTPPageObALink* out, int n) const;
  bool SetAreaLink(const CTPPageObALink* link, int n);
  bool GetOneTouch(CTPPageObOT* out, int n) const;
  bool SetOneTouch(const CTPPageObOT* oneTouch, int n);
  bool GetAction(CTPPageObFunc* out, int n) const;
  bool SetAction(const CTPPageObFunc* action, int n);
  bool GetSecondAction(CTPPageObFunc* out, int n) const;
  bool SetSecondAction(const CTPPageObFunc* action, int n);
  bool GetSpecialTarget(CTPSpecialTarget* out, int n) const;
  bool SetSpecialTarget(const CTPSpecialTarget* target, int n);

 private:
  bool ReadObject(CTPPageOb& ob, int n) const;
  template <class Change>
  bool Update(int n, Change change);
  std::vector<BYTE> CopyData() const;

  int m_pageNumber = -1;
  bool m_attached = false;
};

// Renumbers the readable records of page bytes: each record's object id
// becomes its index, and each is stored again by the record rules for the
// owner device (form, tag and blocks). Returns the number of records.
int RenumberPageRecords(std::vector<BYTE>& page, const CDeviceInfo& owner);
