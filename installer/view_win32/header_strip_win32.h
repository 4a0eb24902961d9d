#pragma once
// The white strip across the top of the wizard: the page's title in bold underlined type over an
// etched line, its subtitle below, and the wizard's big icon at the right end. Drawn into the
// frame's owner-drawn static control 1008.
#include <windows.h>

#include <string>

class CStaticHeader {
 public:
  // Rectangles of a client area of the given size, in client coordinates.
  struct Layout {
    RECT title;
    RECT subtitle;
    RECT icon;
  };
  static Layout LayoutFor(const RECT& client);

  CStaticHeader() = default;
  ~CStaticHeader();
  CStaticHeader(const CStaticHeader&) = delete;
  CStaticHeader& operator=(const CStaticHeader&) = delete;

  void SetTitle(const std::string& title) { m_strTitle = title; }
  void SetSubtitle(const std::string& subtitle) { m_strSubtitle = subtitle; }
  const std::string& GetTitle() const { return m_strTitle; }
  const std::string& GetSubtitle() const { return m_strSubtitle; }

  // Paints the strip `control` into dc; the font is the frame's, the icon the frame's big one.
  void Paint(HWND control, HDC dc);

 private:
  // The normal and the title font, made from the frame's font once and kept while it stays.
  void MakeFonts(HFONT dialogFont);
  void DeleteFonts();

  std::string m_strTitle;
  std::string m_strSubtitle;
  HFONT m_hFontMadeFrom = nullptr;
  HFONT m_hNormal = nullptr;
  HFONT m_hBold = nullptr;
};
