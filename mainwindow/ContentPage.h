// The content pages of the main view: one object per display type that
// draws the selected item into the view (a message, a preview, a listing) or
// hosts a record grid over the view's client area. The view makes one, keeps
// it while the display type and the selection stay the same, and deletes it.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "grid/GridCtrlSX.h"
#include "platform/base/String.h"
#include "platform/framework/DC.h"
#include "project/SelObj.h"

class CFFile;
class CViewDefault;

// Kinds of content page.
constexpr int kViewPageGrid = 1;
constexpr int kViewPageDimmerGrid = 2;
constexpr int kViewPageDrawn = 3;

class CViewPage {
 public:
  CViewPage() = default;
  virtual ~CViewPage() = default;
  CViewPage(const CViewPage&) = delete;
  CViewPage& operator=(const CViewPage&) = delete;

  void SetView(CViewDefault* view) { m_pView = view; }
  CViewDefault* GetView() const { return m_pView; }
  // Draws the content; nothing until the view is set.
  void Draw(CDC* dc) {
    if (m_pView && dc) DrawContent(dc);
  }
  virtual int GetKind() const { return kViewPageDrawn; }

 protected:
  virtual void DrawContent(CDC* dc) = 0;
  CViewDefault* m_pView = nullptr;
};

// ---- Messages ---------------------------------------------------------------------------

class CViewPageNoObj : public CViewPage {
 protected:
  void DrawContent(CDC* dc) override;
};

// A text centred in the view's client area in the dialog font.
class CViewPageMessage : public CViewPage {
 public:
  // The text shown now; empty: nothing is drawn.
  virtual CString GetText() const = 0;

 protected:
  void DrawContent(CDC* dc) override;
};

class CViewPageEEPROMNotUploaded : public CViewPageMessage {
 public:
  static constexpr const char* kText =
      "This file has not been uploaded\r\nRight-Click the file and select 'Read from Device'";
  CString GetText() const override { return kText; }
};

// A file that is damaged: what is wrong, in place of its contents.
class CViewPageDamaged : public CViewPageMessage {
 public:
  explicit CViewPageDamaged(CString text) : m_text(std::move(text)) {}
  CString GetText() const override { return m_text; }

 private:
  CString m_text;
};

class CViewPageDeviceSelected : public CViewPageMessage {
 public:
  CString GetText() const override;
};

// ---- Listings ---------------------------------------------------------------------------

// The text listings: the flash name on the first line, then the lines of the
// file's contents in a fixed-pitch font, one every line height.
class CViewPageListing : public CViewPage {
 public:
  // The lines after the first and the number of item lines the scroll size
  // counts; false when the contents cannot be read.
  virtual bool ReadLines(const CFFile& file, std::vector<CString>* lines, int* itemLines) const = 0;
  // Every line the listing shows for the file, the name line first.
  std::vector<CString> AllLines(const CFFile& file) const;

 protected:
  void DrawContent(CDC* dc) override;
};

class CViewPageVeskFontEnum : public CViewPageListing {
 public:
  bool ReadLines(const CFFile& file, std::vector<CString>* lines, int* itemLines) const override;
};

class CViewPageDMXSci : public CViewPageListing {
 public:
  bool ReadLines(const CFFile& file, std::vector<CString>* lines, int* itemLines) const override;
};

class CViewPageDMXScn : public CViewPageListing {
 public:
  bool ReadLines(const CFFile& file, std::vector<CString>* lines, int* itemLines) const override;
};

class CViewPageDMXSnm : public CViewPageListing {
 public:
  bool ReadLines(const CFFile& file, std::vector<CString>* lines, int* itemLines) const override;
};

// ---- Previews ---------------------------------------------------------------------------

class CViewPageVeskPage : public CViewPage {
 protected:
  void DrawContent(CDC* dc) override;
};

class CViewPageVeskBMP : public CViewPage {
 protected:
  void DrawContent(CDC* dc) override;
};

class CViewPageVeskFont : public CViewPage {
 public:
  // The header lines of the text mode.
  static std::vector<CString> HeaderLines(const class CTPLCDFont& font);
  // The line of one glyph in text mode; false for a code without its data.
  static bool GlyphLine(const class CTPLCDFont& font, int code, CString* line);

 protected:
  void DrawContent(CDC* dc) override;
  void DrawGlyphTable(CDC* dc, const class CTPLCDFont& font);
  void DrawGlyphListing(CDC* dc, const class CTPLCDFont& font);
};

// ---- Record grids -----------------------------------------------------------------------

// A record grid of the selected device over the whole client area. The grid
// keeps the user's cell state across paints and is made again only when
// another device is selected.
class CViewPageGrid : public CViewPage {
 public:
  ~CViewPageGrid() override;
  int GetKind() const override { return kViewPageGrid; }
  virtual void AddRow() {}
  virtual void DeleteRow() {}
  // Whether AddRow and DeleteRow act: the grid's records can be added and deleted.
  virtual bool TakesRows() const { return false; }
  CGridCtrlSX* GetGrid() const { return m_pGrid.get(); }

 protected:
  void DrawContent(CDC* dc) override;
  // A grid object (not yet a window) for the view.
  virtual std::unique_ptr<CGridCtrlSX> MakeGrid() = 0;
  // Fills the new grid with the device's records.
  virtual void Load(CGridCtrlSX* grid, int deviceCode, int box) = 0;
  void DestroyGrid();

  std::unique_ptr<CGridCtrlSX> m_pGrid;
  int m_nDeviceCode = 0;
  int m_nBox = 0;
};

class CViewPageDMXDimmerSys : public CViewPageGrid {
 public:
  int GetKind() const override { return kViewPageDimmerGrid; }

 protected:
  std::unique_ptr<CGridCtrlSX> MakeGrid() override;
  void Load(CGridCtrlSX* grid, int deviceCode, int box) override;
};

class CViewPageDIRComponents : public CViewPageGrid {
 public:
  void AddRow() override;
  void DeleteRow() override;
  bool TakesRows() const override { return true; }

 protected:
  std::unique_ptr<CGridCtrlSX> MakeGrid() override;
  void Load(CGridCtrlSX* grid, int deviceCode, int box) override;
};

class CViewPageDIRModels : public CViewPageGrid {
 public:
  void AddRow() override;
  void DeleteRow() override;
  bool TakesRows() const override { return true; }

 protected:
  std::unique_ptr<CGridCtrlSX> MakeGrid() override;
  void Load(CGridCtrlSX* grid, int deviceCode, int box) override;
};

class CViewPageDIRModelCodes : public CViewPageGrid {
 public:
  explicit CViewPageDIRModelCodes(int modelIndex) : m_nModelIndex(modelIndex) {}
  int GetModelIndex() const { return m_nModelIndex; }
  void AddRow() override;
  void DeleteRow() override;
  bool TakesRows() const override { return true; }

 protected:
  std::unique_ptr<CGridCtrlSX> MakeGrid() override;
  void Load(CGridCtrlSX* grid, int deviceCode, int box) override;
  int m_nModelIndex;
};

// The four name files differ only in their grid class.
template <class Grid>
class CViewPageNames : public CViewPageGrid {
 public:
  void AddRow() override;
  void DeleteRow() override;
  bool TakesRows() const override { return true; }

 protected:
  std::unique_ptr<CGridCtrlSX> MakeGrid() override;
  void Load(CGridCtrlSX* grid, int deviceCode, int box) override;
};

class CTPAreaNamesGridCtrl;
class CTPChannelNamesGridCtrl;
class CTPPresetNamesGridCtrl;
class CTPEventNamesGridCtrl;
using CViewPageTPAreaNames = CViewPageNames<CTPAreaNamesGridCtrl>;
using CViewPageTPChannelNames = CViewPageNames<CTPChannelNamesGridCtrl>;
using CViewPageTPPresetNames = CViewPageNames<CTPPresetNamesGridCtrl>;
using CViewPageTPEventNames = CViewPageNames<CTPEventNamesGridCtrl>;

// ---- Shared drawing ---------------------------------------------------------------------

// The fixed-pitch font of the listings and the hex dump (cell height 15).
void MakeListingFont(CFont* font);
// The font of the messages (character height 10).
void MakeMessageFont(CFont* font);
