// A status-bar pane that shows a text in a font of its own (the bold toolkit
// font at first), grey and centred, cut with an ellipsis when it does not fit.
#pragma once

#include "platform/framework/GdiObject.h"
#include "uitoolkit/bars/BasePane.h"

class CKTLabelPane : public CKTBasePane {
 public:
  CKTLabelPane();
  ~CKTLabelPane() override;

  // Stores the text; neither measures nor redraws.
  virtual void SetLabelText(LPCTSTR text);
  virtual CString GetLabelText();
  virtual void SetLabelFont(LOGFONT* font);
  virtual void SetLabelFont(LPCTSTR face, int height, int weight, BOOL italic, BOOL underline);

  // Measures the text with the label font and keeps the extent.
  void CalcTextExtent();
  SIZE GetTextExtent() const { return m_sizeText; }
  void DrawPane(CDC* dc, CRect* client) override;

 protected:
  CFont m_font;
  SIZE m_sizeText{0, 0};
};
