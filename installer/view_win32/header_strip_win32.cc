/*
 * Redraws the whole strip at each paint: LayoutFor divides the control's client area, and Paint
 * fills it white, then places the edge, both texts and the icon by those rectangles. The parent
 * window is asked for its font and icon every time. The two fonts derived from that font outlive
 * the paint and are remade only when its handle changes or one of them is missing.
 */
#include "installer/view_win32/header_strip_win32.h"

#include "platform/win32/wide.h"

CStaticHeader::Layout CStaticHeader::LayoutFor(const RECT& client) {
  RECT r = client;
  InflateRect(&r, -10, -10);
  // The height inside the margins is also the icon square's side: a 566 x 84 client gives 64, so
  // the icon spans 492 to 556 and both texts stop at 492.
  const LONG h = r.bottom - r.top;
  Layout layout;
  layout.icon = {r.right - h, r.top, r.right, r.bottom};
  // 30, 20 and 40 are absolute client coordinates: the title ends at 30 whatever the height.
  layout.title = {r.left, r.top, r.right - h, 30};
  layout.subtitle = {20, 40, r.right - h, r.bottom};
  return layout;
}

CStaticHeader::~CStaticHeader() { DeleteFonts(); }

void CStaticHeader::DeleteFonts() {
  if (m_hNormal) DeleteObject(m_hNormal);
  if (m_hBold) DeleteObject(m_hBold);
  m_hNormal = m_hBold = nullptr;
  m_hFontMadeFrom = nullptr;
}

void CStaticHeader::MakeFonts(HFONT dialogFont) {
  if (m_hNormal && m_hBold && dialogFont == m_hFontMadeFrom) return;
  DeleteFonts();
  LOGFONTW description{};
  // A null or unreadable font falls back to the stock GUI font.
  if (!dialogFont || !GetObjectW(dialogFont, sizeof description, &description))
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description);
  m_hNormal = CreateFontIndirectW(&description);
  description.lfWeight = FW_BOLD;
  description.lfUnderline = TRUE;
  m_hBold = CreateFontIndirectW(&description);
  m_hFontMadeFrom = dialogFont;
}

void CStaticHeader::Paint(HWND control, HDC dc) {
  RECT client;
  GetClientRect(control, &client);
  const Layout layout = LayoutFor(client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

  HWND frame = GetParent(control);
  MakeFonts(reinterpret_cast<HFONT>(SendMessageW(frame, WM_GETFONT, 0, 0)));

  const int saved = SaveDC(dc);
  SetBkMode(dc, TRANSPARENT);
  RECT line = {layout.title.left, layout.title.bottom + 1, layout.title.right,
               layout.title.bottom + 3};
  DrawEdge(dc, &line, BDR_SUNKENINNER | EDGE_ETCHED, BF_RECT);

  RECT title = layout.title;
  if (m_hBold) SelectObject(dc, m_hBold);
  DrawTextW(dc, platform::win32::Wide(m_strTitle).c_str(), -1, &title, DT_SINGLELINE);
  RECT subtitle = layout.subtitle;
  if (m_hNormal) SelectObject(dc, m_hNormal);
  DrawTextW(dc, platform::win32::Wide(m_strSubtitle).c_str(), -1, &subtitle,
            DT_WORDBREAK | DT_EXPANDTABS);

  HICON icon = reinterpret_cast<HICON>(SendMessageW(frame, WM_GETICON, ICON_BIG, 0));
  // Zero sizes without DI_DEFAULTSIZE keep the icon's own size, unstretched.
  if (icon) DrawIconEx(dc, layout.icon.left + 10, layout.icon.top, icon, 0, 0, 0, nullptr, DI_NORMAL);

  // Takes the kept fonts out of dc, since DeleteFonts must not delete a selected font.
  RestoreDC(dc, saved);
}
