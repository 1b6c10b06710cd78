// CTPPageOb: one record of a touch-panel page file in readable form: the page
// itself (record 0) or one widget. Reads both record forms (the fixed
// 160-byte version 1 and the block-structured version 2) and writes the form
// the owner device takes.
#pragma once

#include <vector>

#include "pageeditor/PortParams.h"
#include "pageeditor/TPPageObALink.h"
#include "pageeditor/TPPageObFunc.h"
#include "pageeditor/TPPageObOT.h"
#include "platform/base/String.h"
#include "project/DeviceInfo.h"

class CFFile;

// Page data limits.
constexpr unsigned kPageHeadSize32 = 32;
constexpr unsigned kPageV1RecordSize = 160;
constexpr unsigned kPageV2BodyStart = 34;
constexpr unsigned kPageMaxSize = 65535;
constexpr int kPageMaxIndex = 512;

// Widget kinds.
enum : int {
  kKindHeading = -3,
  kKindPage = -2,
  kKindOther = -1,
  kKindSlider = 0,
  kKindButton = 1,
  kKindText = 2,
  kKindKeypad = 5,
};

// Version-2 block types.
enum : int {
  kBlockTitle = 1,
  kBlockHighlightedTitle = 2,
  kBlockBackdrop = 3,
  kBlockFirstAction = 5,
  kBlockSecondAction = 6,
  kBlockParameters = 7,
  kBlockSpecialTarget = 8,
  kBlockThreeValues = 9,
};

enum class PageWalkResult { Found, NoRecord, PastEnd, TooLong };

// Finds record n: n above 512 is no record; 0 and below are record 0. Steps
// over records by their length; a record that cannot be stepped over (its
// head runs past the data or its length is below the head size) ends the
// walk, as does a start at or past the end or beyond 65535.
PageWalkResult FindPageRecord(const BYTE* data, unsigned length, int n, unsigned* offset);

// Special goto target with its parameters (block type 8).
struct CTPSpecialTarget {
  WORD code = 0xFFFF;
  WORD mode = 0;
  WORD area = 1;
  WORD maxArea = 255;
  WORD minArea = 1;
  BYTE preset = 1;
  BYTE maxPreset = 255;
  BYTE minPreset = 1;
  bool HasValues() const { return code == 0xFFF9 || code == 0xFFFA; }
  bool operator==(const CTPSpecialTarget&) const = default;
};

class CTPPageOb : public CPortParams {
 public:
  static constexpr int kTitleChars = 80;
  static constexpr int kTitleKeep = 79;
  static constexpr int kHighlightedKeep = 60;
  static constexpr int kTextRefuse = 159;

  CTPPageOb();
  ~CTPPageOb() override = default;
  CTPPageOb(const CTPPageOb&) = default;
  CTPPageOb& operator=(const CTPPageOb&) = default;

  // Reads record n of a page file; false for a null file, n above 512, a
  // walk failure or a record that is not whole inside the data.
  bool Attach(const CFFile* pageFile, int n);
  // Writes this object back as record n; false leaves the file unchanged.
  bool Store(CFFile* pageFile, int n);

  // The same on plain page bytes. The owner identity (SetOwner) decides the
  // record form on writing.
  bool AttachData(const BYTE* data, unsigned length, int n);
  bool StoreData(std::vector<BYTE>& page, int n);
  // Reads the record that starts at rec, with available bytes up to the end
  // of the data.
  bool ReadRecord(const BYTE* rec, unsigned available);
  // Whether ReadRecord would accept the record: it starts with "<", lies
  // whole inside the data, and the bytes its form reads are there (the 160
  // of a version-1 record, whatever its length word says).
  static bool IsReadableRecord(const BYTE* rec, unsigned available);
  // Encodes this object and appends the record's bytes to out. oldRecord is
  // the record it replaces (may be null).
  void BuildRecord(std::vector<BYTE>& out, const BYTE* oldRecord, unsigned oldLength);

  // A new 160-byte record; false for a null buffer or a kind other than
  // slider, button, text and page.
  bool InitRecord(BYTE* rec, int kind, int objectId) const;

  void SetOwner(const CDeviceInfo& identity) { m_identity = identity; }
  const CDeviceInfo& GetOwner() const { return m_identity; }
  bool GetOwnerDevice(int* deviceCode, int* box) const;
  bool OwnerSupportsV2() const;

  void CopyFrom(const CTPPageOb& source) { *this = source; }

  // Tag, kind and names.
  const char* GetTag() const { return m_tag; }
  void SetTag(const char* tag8);
  bool IsV2Tag() const { return m_tag[4] == '2'; }
  int GetKind() const;
  bool GetKindName(CString* out) const;
  static bool GetFunctionName(CString* out, int number);

  // Head fields.
  int GetObjectId() const { return m_objectId; }
  void SetObjectId(int id) { m_objectId = static_cast<WORD>(id); }
  int GetRecordLength() const { return m_recordLength; }
  int GetX() const { return m_x; }
  int GetY() const { return m_y; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  void SetX(int v) { m_x = static_cast<WORD>(v); }
  void SetY(int v) { m_y = static_cast<WORD>(v); }
  void SetWidth(int v) { m_width = static_cast<WORD>(v); }
  void SetHeight(int v) { m_height = static_cast<WORD>(v); }
  void SetRect(int left, int top, int right, int bottom);
  bool HitRect(int x, int y) const;
  DWORD GetAttributes() const { return m_attributes; }
  // Bit 3 is the widget's toggle: the decoded toggles follow it, so that the
  // bit written is the bit stored.
  void SetAttributes(DWORD attributes);
  DWORD GetStyle() const { return m_style; }
  void SetStyle(DWORD style) { m_style = style; }
  WORD GetGotoCode() const { return m_gotoCode; }
  void SetGotoCode(WORD code) { m_gotoCode = code; }
  BYTE GetBinding() const { return m_binding; }
  void SetBinding(BYTE binding) { m_binding = binding; }
  BYTE GetOptionBits() const { return m_optionBits; }
  void SetOptionBits(BYTE bits) { m_optionBits = bits; }

  // Texts.
  CString GetText() const;
  bool SetText(const CString& text);
  bool HasHighlightedTitle() const { return m_hasHighlighted; }
  void SetHasHighlightedTitle(bool present);
  CString GetHighlightedTitle() const;
  bool SetHighlightedTitle(const CString& text);

  // Backdrop names: 0 normal, 1 secondary.
  bool GetLabel(char* buf15, int which) const;
  bool GetLabelOffsets(int* x, int* y, int which) const;
  bool SetLabel(const char* name, bool widget, int which);

  // Function.
  int GetFunctionNumber() const { return m_function; }
  // An explicit choice of function: it is stored as given (no function
  // restores an earlier one), and no function also drops the first action.
  void SetFunctionNumber(int number);
  const BYTE* GetFunctionData() const { return m_image; }
  void SetFunctionData(const BYTE* data32);
  int GetFontId() const { return m_image[19]; }
  void SetFontId(BYTE id) { m_image[19] = id; }

  CTPPageObALink& AreaLink() { return m_areaLink; }
  const CTPPageObALink& AreaLink() const { return m_areaLink; }
  CTPPageObOT& OneTouch() { return m_oneTouch; }
  const CTPPageObOT& OneTouch() const { return m_oneTouch; }
  CTPPageObFunc& Action(int which) { return m_actions[which ? 1 : 0]; }
  const CTPPageObFunc& Action(int which) const { return m_actions[which ? 1 : 0]; }
  CTPSpecialTarget& SpecialTarget() { return m_special; }
  const CTPSpecialTarget& SpecialTarget() const { return m_special; }
  const DWORD* GetThreeValues() const { return m_threeValues; }

 private:
  struct Backdrop {
    char name[15] = {};  // up to 14 characters from a version-1 record, 12 from a block
    int x = 1;
    int y = 1;
  };

  void Clear();
  void ReadV1Body(const BYTE* rec);
  void ReadV2Body(const BYTE* rec, unsigned recordLength);
  void ReadTextBlock(const BYTE* payload, unsigned size, bool highlighted);
  void ReadActionBlock(const BYTE* block, unsigned size, int type);
  void ReadParameterHead(const BYTE* head20);
  void Decode();
  void Encode();
  bool ChooseV2() const;
  void WriteV1(std::vector<BYTE>& out, size_t start);
  void WriteV2(std::vector<BYTE>& out, size_t start);
  void WriteParameterHead(BYTE* head20) const;
  static int RestorableFunction(const BYTE* oldRecord, unsigned oldLength);

  char m_tag[8] = {};
  WORD m_objectId = 0;
  WORD m_recordLength = 0;
  WORD m_x = 0, m_y = 0, m_width = 0, m_height = 0;
  DWORD m_attributes = 0;
  DWORD m_style = 0;
  WORD m_gotoCode = 0xFFFF;
  BYTE m_binding = 255;
  BYTE m_optionBits = 0;
  char m_title[kTitleChars + 1] = {};
  char m_highlighted[kTitleChars + 1] = {};
  bool m_hasHighlighted = false;
  WORD m_function = 0;
  bool m_functionChosen = false;
  BYTE m_image[32] = {};
  CTPPageObALink m_areaLink;
  CTPPageObOT m_oneTouch;
  CTPPageObFunc m_actions[2] = {CTPPageObFunc(false), CTPPageObFunc(true)};
  CTPSpecialTarget m_special;
  Backdrop m_backdrop[2];
  CDeviceInfo m_identity;
  DWORD m_threeValues[3] = {0, 255, 1};
};
