/*
 * Turns LOGFONTs into installed fonts, and measures and draws text with them. A font request goes
 * through SubstituteFace and LoadFonts to Resolve, which keeps each finished font with its metrics
 * in g_fonts; a DC's font object then remembers its entry. The drawing calls convert bytes to a
 * QString, work out the layout in logical units, map the starting point to device coordinates and
 * leave the painting to DrawRun. ExtTextOut places one run by the DC's alignment, while DrawText
 * splits, wraps, shortens and aligns lines within a rectangle. ReadPrefixes serves both DrawText
 * and the mnemonic lookups, so they agree on what '&' means.
 */
#include <dlfcn.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/base/String.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Text.h"
#include "platform/gdi/Surface.h"
#include "platform/window/WindowHost.h"

namespace gdi {

namespace {

// SubstituteFace compares name with a lowered, trimmed key, so a name here must be in lower case
// without trailing spaces.
struct Face {
  const char* name;
  const char* substitute;
};
// Face names the program asks for, and the installed face drawn instead.
constexpr Face kSubstitutes[] = {
    {"arial", "Liberation Sans"},           {"tahoma", "Liberation Sans"},
    {"ms sans serif", "Liberation Sans"},   {"ms shell dlg", "Liberation Sans"},
    {"ms shell dlg 2", "Liberation Sans"},  {"system", "Liberation Sans"},
    {"courier new", "Liberation Mono"},     {"courier", "Liberation Mono"},
    {"times new roman", "Liberation Serif"}, {"times", "Liberation Serif"},
    {"ms serif", "Liberation Serif"},       {"liberation sans", "Liberation Sans"},
    {"liberation mono", "Liberation Mono"}, {"liberation serif", "Liberation Serif"},
};

// The file name is appended directly, so the final slash is needed: bold italic Liberation Sans
// becomes "LiberationSans-BoldItalic.ttf" in this directory.
const char* const kFontDir = "/usr/share/fonts/truetype/liberation/";

// A family's upright or italic files are loaded the first time a font of that
// family and slant is made: reading and parsing a font file is a good part of
// a window's first paint, and most runs need two of the twelve.
void LoadFonts(const CString& family, bool italic) {
  // Comes before Qt is asked for any font here, so that the configuration is already built when Qt
  // needs it.
  LoadFontConfiguration();
  static std::mutex mutex;
  static std::set<std::string> loaded;
  std::string name = family.GetString();
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());  // "LiberationSans"
  std::lock_guard lock(mutex);
  // Each family and slant is tried once. The lock is held while the files load, so a second thread
  // asking for the same family returns only when they have been added.
  if (!loaded.insert(name + (italic ? "/italic" : "/upright")).second) return;
  // Both weights are loaded together, since the weight is not part of the key above.
  static const char* const kUpright[] = {"Regular", "Bold"};
  static const char* const kItalic[] = {"Italic", "BoldItalic"};
  for (const char* style : italic ? kItalic : kUpright)
    QFontDatabase::addApplicationFont(QString::fromUtf8(kFontDir) + QString::fromStdString(name) + "-" + style + ".ttf");
}

// In the font's own pixels, before any scaling by the DC's mapping.
struct Metrics {
  int ascent, descent, height, internalLeading, externalLeading, aveCharWidth, maxCharWidth;
};

// Guards g_fonts. Entries are never erased, and a std::map does not move them, so a reference from
// Resolve stays good after the lock is released; the pointers kept in font objects depend on that.
std::mutex g_fontMutex;
std::map<std::string, std::pair<QFont, Metrics>> g_fonts;

std::string FontKey(const LOGFONT& lf) {
  // The raw bytes of every field ahead of the face name, zeros included, hence the explicit
  // length. With the substitute added instead of the requested name, Arial and Tahoma of equal
  // settings share one entry.
  std::string k(reinterpret_cast<const char*>(&lf), offsetof(LOGFONT, lfFaceName));
  return k + SubstituteFace(lf.lfFaceName).str();
}

// The size is a parameter of its own because Resolve also makes a trial font at 100 pixels.
QFont MakeFont(const LOGFONT& lf, int pixelSize) {
  QFont f(SubstituteFace(lf.lfFaceName).GetString());
  f.setPixelSize(std::max(1, pixelSize));
  // A weight of 0 means "not given" and becomes normal; the clamp keeps others within the range Qt
  // accepts.
  f.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight ? lf.lfWeight : FW_NORMAL, 1, 1000)));
  f.setItalic(lf.lfItalic);
  f.setUnderline(lf.lfUnderline);
  f.setStrikeOut(lf.lfStrikeOut);
  f.setKerning(false);
  f.setHintingPreference(QFont::PreferFullHinting);
  // Smoothing is used only when the LOGFONT asks for it. Without merging, a character the face
  // lacks is not borrowed from another font.
  f.setStyleStrategy(lf.lfQuality == ANTIALIASED_QUALITY
                         ? QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoFontMerging)
                         : QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
  // lfWidth is turned into a stretch percentage, measured against the unstretched "x": a width of
  // 6 where "x" is 8 wide gives 600 / 8 = 75. Zero or less keeps the natural width.
  if (lf.lfWidth > 0) {
    QFontMetrics m(f);
    int avg = std::max(1, m.horizontalAdvance(QStringLiteral("x")));
    f.setStretch(std::clamp(static_cast<int>(lf.lfWidth * 100 / avg), 1, 4000));
  }
  return f;
}

const std::pair<QFont, Metrics>& Resolve(const LOGFONT& lf) {
  // The files must be registered before a QFont of the family is made and measured, or Qt would
  // match some other face. LoadFonts has its own lock, so this stays outside g_fontMutex.
  LoadFonts(SubstituteFace(lf.lfFaceName), lf.lfItalic != 0);
  std::lock_guard lock(g_fontMutex);
  std::string key = FontKey(lf);
  auto it = g_fonts.find(key);
  if (it != g_fonts.end()) return it->second;
  // The em size. For a positive lfHeight of 23 and a face whose ascent plus descent is 115 at 100
  // pixels, it is 2300 / 115 = 20.
  int pixel;
  if (lf.lfHeight < 0) {
    pixel = -lf.lfHeight;  // character height: the em size
  } else if (lf.lfHeight > 0) {
    // Cell height: scale the em so that ascent plus descent matches.
    QFontMetricsF ref(MakeFont(lf, 100));
    // Positive, so adding a half rounds to nearest.
    pixel = static_cast<int>(lf.lfHeight * 100.0 / (ref.ascent() + ref.descent()) + 0.5);  // NOLINT(bugprone-incorrect-roundings)
  } else {
    // No height given: the size the system's menu font also uses.
    pixel = 11;
  }
  QFont f = MakeFont(lf, pixel);
  QFontMetrics m(f);
  Metrics mt;
  mt.ascent = m.ascent();
  mt.descent = m.descent();
  mt.height = mt.ascent + mt.descent;
  // What the cell has beyond the em: a 13 pixel cell at an em of 11 leaves 2.
  mt.internalLeading = std::max(0, mt.height - pixel);
  mt.externalLeading = std::max(0, m.leading());
  static const QString kAlphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // The mean over 52 letters, rounded to nearest: a total of 338 gives 13, then 14 / 2 = 7 for a
  // true mean of 6.5.
  mt.aveCharWidth = (m.horizontalAdvance(kAlphabet) / 26 + 1) / 2;
  mt.maxCharWidth = m.maxWidth();
  return g_fonts.emplace(key, std::make_pair(f, mt)).first->second;
}

}  // namespace

QFont FontFor(const LOGFONT& lf) { return Resolve(lf).first; }

}  // namespace gdi

// Does the file reading ahead of the first font; a later LoadFonts for the family then returns at
// once. Italic files still wait for the first italic font.
void PreloadFontFiles(LPCSTR faceName) { gdi::LoadFonts(SubstituteFace(faceName), false); }

void LoadFontConfiguration() {
  // Left to Qt, fontconfig builds the configuration for the first thread
  // that asks, and builds it again for a second thread that asks before the
  // first is done (the start-up's warm-up thread and the first window). Here
  // it is built once; a thread that asks meanwhile waits for it.
  static std::once_flag once;
  std::call_once(once, [] {
    using InitFn = int (*)();
    // Looked up at run time, so nothing here links against fontconfig. If the symbol is not found,
    // the configuration is left to Qt after all.
    if (auto init = reinterpret_cast<InitFn>(dlsym(RTLD_DEFAULT, "FcInit"))) init();
  });
}

namespace gdi {

const LOGFONT& SelectedLogFont(Dc& dc) { return dc.s.font->logFont; }

QFont SelectedQFont(Dc& dc) { return FontFor(dc.s.font->logFont); }

// Null text gives an empty string, and a negative count means up to the terminating zero.
QString ToQString(LPCSTR text, int count) {
  QString s;
  if (!text) return s;
  if (count < 0) count = static_cast<int>(std::strlen(text));
  s.reserve(count);
  // A path's marked characters show as themselves, as at every boundary.
  const std::string_view bytes(text, static_cast<size_t>(count));
  for (int i = 0, length = 0; i < count; i += length) {
    const char32_t cp = CharAt(bytes, i, &length);
    // QString holds UTF-16, so such a character takes two units: 0x1F600 becomes D83D DE00.
    // Positions in the result can therefore differ from byte positions in text.
    if (cp >= 0x10000) {
      s.append(QChar(QChar::highSurrogate(cp)));
      s.append(QChar(QChar::lowSurrogate(cp)));
    } else {
      s.append(QChar(static_cast<char16_t>(cp)));
    }
  }
  return s;
}

}  // namespace gdi

using namespace gdi;

// Always yields one of the three Liberation families: "Arial " is lowered and trimmed to "arial"
// and found, while null, empty or unknown names get Liberation Sans. The table lists the
// Liberation names too, so that Mono and Serif asked for directly stay themselves.
CString SubstituteFace(LPCSTR faceName) {
  std::string key = faceName ? faceName : "";
  for (char& c : key) c = Cp1252ToLower(c);
  while (!key.empty() && key.back() == ' ') key.pop_back();
  for (const auto& f : kSubstitutes)
    if (key == f.name) return CString(f.substitute);
  return CString("Liberation Sans");
}

namespace {

// The selected font made once per font object: LOGFONTs do not change after creation.
const std::pair<QFont, Metrics>& Selected(Dc& dc) {
  // Points into g_fonts and owns nothing. Later calls for the same font object skip building the
  // key and taking the lock.
  if (!dc.s.font->resolvedFont) dc.s.font->resolvedFont = &Resolve(dc.s.font->logFont);
  return *static_cast<const std::pair<QFont, Metrics>*>(dc.s.font->resolvedFont);
}

const Metrics& MetricsOf(Dc& dc) { return Selected(dc).second; }

int Advance(Dc& dc, const QString& s) {
  QFontMetrics m(Selected(dc).first);
  return m.horizontalAdvance(s);
}

// Draws a run with its top-left cell corner at the device point, honouring
// the background mode, escapement and an underlined character (-1: none).
void DrawRun(Dc& dc, QPoint at, const QString& s, int underline, const RECT* clip) {
  QPainter* p = Painter(dc);
  if (!p) return;
  const auto& [font, m] = Selected(dc);
  const LONG esc = dc.s.font->logFont.lfEscapement;
  const bool scaled = Scaled(dc);
  if (!clip && !esc && underline < 0 && dc.s.bkMode != OPAQUE && !scaled) {
    // The common case, kept short: no clip, rotation, underline or background.
    p->setFont(font);
    p->setPen(QColor::fromRgb(TargetColor(dc, dc.s.text)));
    // Qt places text by its baseline, so the ascent is added to the top of the cell.
    p->drawText(QPoint(at.x(), at.y() + m.ascent), s);
    return;
  }
  const int width = QFontMetrics(font).horizontalAdvance(s);
  p->save();
  // The clip is in device coordinates, so it is set before the translation, scale and rotation
  // change what coordinates mean.
  if (clip) p->setClipRect(QRect(clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top), Qt::IntersectClip);
  p->translate(at);
  // A scaling mapping draws the font's logical outline larger: metrics stay logical.
  if (scaled)
    p->scale(static_cast<double>(dc.s.viewportExt.cx) / dc.s.windowExt.cx,
             static_cast<double>(dc.s.viewportExt.cy) / dc.s.windowExt.cy);
  // lfEscapement counts tenths of a degree counterclockwise, while Qt turns clockwise: 900 becomes
  // -90. The run turns about its top-left corner, which the translation made the origin.
  if (esc) p->rotate(-esc / 10.0);
  if (dc.s.bkMode == OPAQUE) p->fillRect(QRect(0, 0, width, m.height), QColor::fromRgb(TargetColor(dc, dc.s.bk)));
  p->setFont(font);
  p->setPen(QColor::fromRgb(TargetColor(dc, dc.s.text)));
  p->drawText(QPoint(0, m.ascent), s);
  // The index counts units of s. The mark is one unit high, just under the baseline, as wide as
  // its character and starting where the text before it ends.
  if (underline >= 0 && underline < s.size()) {
    QFontMetrics fm(font);
    int x0 = fm.horizontalAdvance(s.left(underline));
    int w = fm.horizontalAdvance(s.mid(underline, 1));
    p->fillRect(QRect(x0, m.ascent + 1, w, 1), QColor::fromRgb(TargetColor(dc, dc.s.text)));
  }
  // Takes back the clip and the transform, which would otherwise affect whatever this painter
  // draws next.
  p->restore();
}

}  // namespace

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return FALSE;
  RECT devRect{};
  if (rect) {
    POINT a = ToDevice(*dc, rect->left, rect->top), b = ToDevice(*dc, rect->right, rect->bottom);
    devRect = RECT{a.x, a.y, b.x, b.y};
    // The rectangle is filled even when there is no text to draw.
    if (options & ETO_OPAQUE) {
      EndPainter(*dc);
      FillDeviceRect(*dc, devRect, TargetColor(*dc, dc->s.bk));
    }
  }
  if (text && count > 0) {
    QString s = ToQString(text, static_cast<int>(count));
    const Metrics& m = MetricsOf(*dc);
    // TA_CENTER contains the bit of TA_RIGHT, so the masked value must be compared whole, not
    // tested for a bit. TA_BASELINE and TA_BOTTOM below are related the same way.
    const UINT h = dc->s.align & TA_CENTER;
    int width = 0;
    if (dx) {
      // The caller's widths replace the measured ones for alignment and for moving the current
      // position.
      for (UINT i = 0; i < count; ++i) width += dx[i];
    } else if (h != TA_LEFT || (dc->s.align & TA_UPDATECP)) {
      width = Advance(*dc, s);
    }
    // With TA_UPDATECP the current position is the reference point, and x and y are ignored.
    POINT ref = (dc->s.align & TA_UPDATECP) ? dc->s.pos : POINT{x, y};
    POINT d = ToDevice(*dc, ref.x, ref.y);
    int left = d.x, top = d.y;
    // With no scaling, a width of 40 and a reference at 100, right alignment starts the run at 60
    // and centring at 80.
    if (h == TA_RIGHT) left -= ScaleX(*dc, width);
    if (h == TA_CENTER) left -= ScaleX(*dc, width / 2);
    const UINT v = dc->s.align & TA_BASELINE;
    if (v == TA_BOTTOM) top -= ScaleY(*dc, m.height);
    if (v == TA_BASELINE) top -= ScaleY(*dc, m.ascent);
    const RECT* clip = (rect && (options & ETO_CLIPPED)) ? &devRect : nullptr;
    // With ETO_OPAQUE the rectangle is the background: the run itself is drawn transparently.
    const int oldMode = dc->s.bkMode;
    if (rect && (options & ETO_OPAQUE)) dc->s.bkMode = TRANSPARENT;
    if (dx) {
      // dx has one width per byte; a marked character takes its bytes' widths.
      const std::string_view bytes(text, static_cast<size_t>(count));
      int pos = 0;  // logical
      for (int i = 0, length = 0; i < static_cast<int>(count); i += length) {
        CharAt(bytes, i, &length);
        // The offset is scaled from the logical sum each time, so rounding errors do not build up
        // along the run.
        DrawRun(*dc, QPoint(left + ScaleX(*dc, pos), top), ToQString(text + i, length), -1, clip);
        // A character of three bytes with widths 8, 0 and 0 moves the next one by 8.
        for (int k = i; k < i + length; ++k) pos += dx[k];
      }
    } else {
      DrawRun(*dc, QPoint(left, top), s, -1, clip);
    }
    dc->s.bkMode = oldMode;
    // The position moves in logical units; right-aligned text moves it left, to where the run
    // began.
    if (dc->s.align & TA_UPDATECP) dc->s.pos.x += (h == TA_RIGHT ? -width : width);
  }
  Touch(*dc);
  return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
  // Refused here because the cast below would turn -1 into a huge count.
  if (count < 0) return FALSE;
  return ExtTextOut(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int count, SIZE* size) {
  Dc* dc = LookupDc(hdc);
  if (!dc || !size || count < 0) return FALSE;
  // Logical units, as no scaling is applied. Empty text has no width but still the full cell
  // height.
  size->cx = Advance(*dc, ToQString(text, count));
  size->cy = MetricsOf(*dc).height;
  return TRUE;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
  Dc* dc = LookupDc(hdc);
  if (!dc || !tm) return FALSE;
  const Metrics& m = MetricsOf(*dc);
  const LOGFONT& lf = dc->s.font->logFont;
  *tm = TEXTMETRIC{};
  tm->tmHeight = m.height;
  tm->tmAscent = m.ascent;
  tm->tmDescent = m.descent;
  tm->tmInternalLeading = m.internalLeading;
  tm->tmExternalLeading = m.externalLeading;
  tm->tmAveCharWidth = m.aveCharWidth;
  tm->tmMaxCharWidth = m.maxCharWidth;
  tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
  tm->tmItalic = lf.lfItalic;
  tm->tmUnderlined = lf.lfUnderline;
  tm->tmStruckOut = lf.lfStrikeOut;
  // Decided by the substitute, so a font asked for as "Courier New" counts as fixed pitch.
  const bool mono = SubstituteFace(lf.lfFaceName) == CString("Liberation Mono");
  // The low bit set means a variable pitch, as the documented field has it.
  tm->tmPitchAndFamily = static_cast<BYTE>((mono ? FF_MODERN : FF_SWISS) | (mono ? 0 : 1) | 0x06);
  tm->tmCharSet = lf.lfCharSet;
  return TRUE;
}

int GetTextFace(HDC hdc, int count, LPSTR face) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return 0;
  // The name asked for, not the face drawn instead. For "Tahoma", a null buffer returns 7, the
  // size needed with its terminator; a count of 4 stores "Tah" and returns 3.
  const char* name = dc->s.font->logFont.lfFaceName;
  int n = static_cast<int>(std::strlen(name));
  if (!face) return n + 1;
  if (count <= 0) return 0;
  n = std::min(n, count - 1);
  std::memcpy(face, name, static_cast<size_t>(n));
  face[n] = 0;
  return n;
}

namespace {

struct Line {
  QString text;
  // An index into text, or -1 when nothing is underlined.
  int underline = -1;
};

// The one reading of '&' prefixes, over any string of characters: calls
// keep(i) for each character i that stays and returns the index (counted in
// kept characters) of the mnemonic, or -1.
template <class Text, class Char, class Keep>
int ReadPrefixes(const Text& s, int length, Char amp, Keep keep) {
  // "S&ave && &Go" keeps "Save & Go" and returns 1, the place of the 'a'. Only the first mnemonic
  // counts; the '&' before the 'G' is dropped all the same.
  int mnemonic = -1, kept = 0;
  for (int i = 0; i < length; ++i) {
    // Steps to the character after the '&', which is kept whatever it is; a second '&' is thus
    // kept as plain text. An '&' at the very end has nothing to mark and is dropped below.
    if (s[i] == amp && i + 1 < length) {
      ++i;
      if (s[i] != amp && mnemonic < 0) mnemonic = kept;
    } else if (s[i] == amp) {
      continue;
    }
    keep(i);
    ++kept;
  }
  return mnemonic;
}

// Takes '&' prefixes out of a line: "&&" is one '&', "&x" underlines x.
Line StripPrefix(const QString& s, bool noPrefix, bool hidePrefix) {
  Line l;
  if (noPrefix) {
    l.text = s;
    return l;
  }
  l.text.reserve(s.size());
  const int mnemonic = ReadPrefixes(s, static_cast<int>(s.size()), QChar(u'&'), [&](int i) { l.text.append(s[i]); });
  // Hiding affects only the underline: the '&' characters are already gone from the text.
  if (!hidePrefix) l.underline = mnemonic;
  return l;
}

QString ExpandTabs(const QString& s, int tabWidth, const QFontMetrics& fm) {
  QString out;
  for (QChar c : s) {
    if (c != u'\t') {
      out.append(c);
      continue;
    }
    int w = fm.horizontalAdvance(out);
    // The next stop strictly to the right: with stops every 48, text 50 wide goes to 96, and so
    // does text exactly 48 wide. Whole spaces are added, so the text may end a little past the
    // stop. tabWidth divides here and must not be zero.
    int next = (w / tabWidth + 1) * tabWidth;
    while (fm.horizontalAdvance(out) < next) out.append(u' ');
  }
  return out;
}

}  // namespace

PrefixedText ParsePrefixedText(const CString& text) {
  PrefixedText out;
  const char* s = text.GetString();
  std::string shown;
  shown.reserve(static_cast<size_t>(text.GetLength()));
  // Reads bytes, so the mnemonic is a byte index into out.text, unlike the index in a Line, which
  // counts QString units.
  out.mnemonic = ReadPrefixes(s, text.GetLength(), '&', [&](int i) { shown += s[i]; });
  out.text = CString(shown.c_str(), static_cast<int>(shown.size()));
  return out;
}

int MnemonicOf(const CString& text) {
  const PrefixedText p = ParsePrefixedText(text);
  // "E&xit" gives 'x'. The cast keeps bytes from 0x80 up from reaching tolower as negative values.
  return p.mnemonic < 0 ? -1 : std::tolower(static_cast<unsigned char>(p.text[p.mnemonic]));
}

int DrawText(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format) {
  Dc* dc = LookupDc(hdc);
  if (!dc || !rect || !text) return 0;
  const QString all = ToQString(text, count);
  const auto& [font, m] = Selected(*dc);
  QFontMetrics fm(font);
  const int lineHeight = m.height + ((format & DT_EXTERNALLEADING) ? m.externalLeading : 0);
  const int width = rect->right - rect->left;
  const bool single = format & DT_SINGLELINE;
  // Split into lines, then break words that do not fit.
  QStringList raw;
  if (single) {
    QString s = all;
    // A CR LF pair ends up as one space on a single line.
    s.remove(u'\r');
    s.replace(u'\n', u' ');
    raw << s;
  } else {
    QString s = all;
    // Pairs are joined first; otherwise the next step would make two line breaks of each.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    raw = s.split(u'\n');
  }
  std::vector<Line> lines;
  for (const QString& r0 : raw) {
    QString r = (format & DT_EXPANDTABS) ? ExpandTabs(r0, 8 * m.aveCharWidth, fm) : r0;
    // Done for each line by itself, so every line can have its own underlined character.
    Line l = StripPrefix(r, format & DT_NOPREFIX, format & DT_HIDEPREFIX);
    if (!(format & DT_WORDBREAK) || single || fm.horizontalAdvance(l.text) <= width) {
      lines.push_back(l);
      continue;
    }
    // Break at spaces; a word wider than the rectangle stays whole on its line.
    QString current;
    // start is where the current output line begins in l.text, and consumed counts the words
    // passed, each with its space. When "three" no longer fits after "one two", consumed is 8, so
    // the new line starts at 8 and an underline at 8 becomes 0.
    int start = 0, consumed = 0;
    const QStringList words = l.text.split(u' ');
    for (int w = 0; w < words.size(); ++w) {
      QString candidate = current.isEmpty() ? words[w] : current + u' ' + words[w];
      if (!current.isEmpty() && fm.horizontalAdvance(candidate) > width) {
        Line part{current, (l.underline >= start && l.underline < start + current.size()) ? l.underline - start : -1};
        lines.push_back(part);
        start = consumed;
        current = words[w];
      } else {
        current = candidate;
      }
      consumed += static_cast<int>(words[w].size()) + 1;
    }
    // The words still held when the loop ends form the last line.
    lines.push_back(Line{current, (l.underline >= start && l.underline < start + current.size()) ? l.underline - start : -1});
  }
  int widest = 0;
  for (auto& l : lines) {
    if ((format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) && fm.horizontalAdvance(l.text) > width) {
      // Drop characters from the end until the text and "..." fit.
      const QString dots = QStringLiteral("...");
      // A surrogate pair is dropped as a whole, so no half character remains. If not even the dots
      // fit, they are all that is left.
      QString t = l.text;
      while (!t.isEmpty() && fm.horizontalAdvance(t + dots) > width) t.chop(t.size() > 1 && t.back().isLowSurrogate() ? 2 : 1);
      l.text = t + dots;
      // The underlined character was cut off, and its index would now fall on the dots.
      if (l.underline >= t.size()) l.underline = -1;
    }
    widest = std::max(widest, fm.horizontalAdvance(l.text));
  }
  const int total = static_cast<int>(lines.size()) * lineHeight;
  // Only measures: the rectangle's right and bottom are moved to fit the text, and nothing is
  // drawn.
  if (format & DT_CALCRECT) {
    if (single || !(format & DT_WORDBREAK) || widest > width || !lines.empty()) rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }
  int y = rect->top;
  // A 13 high line in a 21 high rectangle starts 4 below its top. DT_BOTTOM is tested afterwards
  // and wins if both are set.
  if (single && (format & DT_VCENTER)) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
  if (single && (format & DT_BOTTOM)) y = rect->bottom - lineHeight;
  POINT tl = ToDevice(*dc, rect->left, rect->top), br = ToDevice(*dc, rect->right, rect->bottom);
  RECT clip{tl.x, tl.y, br.x, br.y};
  const int oldMode = dc->s.bkMode;
  for (const auto& l : lines) {
    int w = fm.horizontalAdvance(l.text);
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (width - w) / 2;
    if (format & DT_RIGHT) x = rect->right - w;
    POINT d = ToDevice(*dc, x, y);
    // Lines are clipped to the rectangle unless DT_NOCLIP is given, which also lets DrawRun take
    // its short path.
    DrawRun(*dc, QPoint(d.x, d.y), l.text, l.underline, (format & DT_NOCLIP) ? nullptr : &clip);
    y += lineHeight;
  }
  dc->s.bkMode = oldMode;
  Touch(*dc);
  // y has already moved past the line, so this is the distance from the rectangle's top to the
  // bottom of the text: 4 + 13 = 17 in the centred case above.
  const int offset = single && (format & (DT_VCENTER | DT_BOTTOM)) ? (y - rect->top) : total;
  return offset;
}
