// Draws one page object as the panel shows it, into a device context at a
// view origin and an integer zoom: a slider as a slot with a knob; a button
// or text widget with its fill, picture, border and title (in the panel font
// the widget names, else the panel's system font, else a plain DC font);
// anything else as an outline. The page preview draws the backdrop first,
// then every object in record order through one CWidget.
//
// The style word: bits 0-1 text horizontal alignment (0 centre, 1 left,
// 2 right, 3 no title), 2-3 text vertical alignment (0 and 3 centre, 1 top,
// 2 bottom), 4-5 border (0 flat, 1 double, 2 3D, 3 none), 6-7 fill (0 grey,
// 1 none, 2 black, 3 white), 12-13 picture horizontal alignment (as the text,
// 3 placed like centre), 14-15 picture vertical alignment (as the text).
#pragma once

#include "pageeditor/TPLCDFont.h"
#include "pageeditor/TPPageOb.h"
#include "platform/framework/DC.h"

class CWidget {
 public:
  enum Fill { kFillGrey = 0, kFillNone = 1, kFillBlack = 2, kFillWhite = 3 };
  enum Border { kBorderFlat = 0, kBorderDouble = 1, kBorder3D = 2, kBorderNone = 3 };
  enum Align { kAlignCentre = 0, kAlignLeft = 1, kAlignRight = 2, kAlignHidden = 3 };
  enum VAlign { kVAlignCentre = 0, kVAlignTop = 1, kVAlignBottom = 2 };
  // The most title lines drawn, and the most characters taken of a line.
  static constexpr int kMaxLines = 21;
  static constexpr int kMaxLineChars = 80;
  // Bit 1 of the developer flags frames every panel-font glyph.
  static constexpr unsigned kTbaGlyphFrames = 0x2;

  CWidget() = default;
  virtual ~CWidget() = default;
  CWidget(const CWidget&) = delete;
  CWidget& operator=(const CWidget&) = delete;

  // Holds a copy of the object; false for null.
  bool SetObject(const CTPPageOb* object);
  const CTPPageOb& GetObject() const { return m_object; }
  // Draws the held object with its top-left panel pixel (0, 0) at (x0, y0);
  // the zoom's integer part scales positions and pens.
  void Draw(CDC* dc, int x0, int y0, float zoom);

  // Whether the last drawing had a panel font (the widget's or the system
  // font); without one the title is drawn in the DC font.
  bool HadPanelFont() const { return m_fontLoaded; }

  // The lines of a title: split at line feeds, each up to the next carriage
  // return or line feed, at most kMaxLineChars characters.
  static int CountTitleLines(const CString& title);
  static CString GetTitleLine(const CString& title, int index);

 private:
  void LoadFont();
  void DrawSlider();
  void DrawButton();
  void DrawPicture();
  void DrawPanelTitle(int fill);
  void DrawDcTitle();
  int Right() const { return m_left + m_width; }
  int Bottom() const { return m_top + m_height; }

  CTPLCDFont m_font;
  bool m_fontLoaded = false;
  CTPPageOb m_object;
  // While drawing.
  CDC* m_dc = nullptr;
  int m_x0 = 1;
  int m_y0 = 1;
  float m_zoom = 1.0f;
  int m_z = 1;
  int m_left = 0;
  int m_top = 0;
  int m_width = 0;
  int m_height = 0;
};
