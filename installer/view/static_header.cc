#include "installer/view/static_header.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

namespace {

// Rectangles are given as Windows gives them: right and bottom are outside.
wxRect FromEdges(int left, int top, int right, int bottom) {
  return wxRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

}  // namespace

// A word wider than the width stands alone on its line.
wxArrayString CStaticHeader::BreakLines(wxDC& dc, const wxString& text, int width) {
  wxArrayString lines;
  for (const wxString& paragraph : wxSplit(text, '\n', '\0')) {
    wxString line;
    for (const wxString& word : wxSplit(paragraph, ' ', '\0')) {
      const wxString candidate = line.empty() ? word : line + " " + word;
      if (!line.empty() && dc.GetTextExtent(candidate).GetWidth() > width) {
        lines.Add(line);
        line = word;
      } else {
        line = candidate;
      }
    }
    lines.Add(line);
  }
  return lines;
}

namespace {

wxString ExpandTabs(const wxString& text) {
  wxString out;
  for (wxUniChar c : text) {
    if (c == '\t') out += wxString(' ', 8 - out.length() % 8);
    else out += c;
  }
  return out;
}

}  // namespace

CStaticHeader::CStaticHeader(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_SIZE, &CStaticHeader::OnSize, this);
  Bind(wxEVT_PAINT, &CStaticHeader::OnPaint, this);
  PlaceParts();
}

void CStaticHeader::SetTitle(const std::string& title) {
  m_strTitle = title;
  Repaint();
}

void CStaticHeader::SetSubtitle(const std::string& subtitle) {
  m_strSubtitle = subtitle;
  Repaint();
}

void CStaticHeader::Repaint() {
  Refresh(true);
  Update();
}

void CStaticHeader::PlaceParts() {
  const wxSize client = GetClientSize();
  const wxRect r = FromEdges(10, 10, client.GetWidth() - 10, client.GetHeight() - 10);
  const int right = r.GetLeft() + r.GetWidth();
  const int bottom = r.GetTop() + r.GetHeight();
  const int h = r.GetHeight();
  m_iconRect = FromEdges(right - h, r.GetTop(), right, bottom);
  // 30, 20 and 40 are fixed places in the strip, not offsets from the margin.
  m_titleRect = FromEdges(r.GetLeft(), r.GetTop(), right - h, 30);
  m_subtitleRect = FromEdges(20, 40, right - h, bottom);
}

void CStaticHeader::OnSize(wxSizeEvent& event) {
  event.Skip();
  PlaceParts();
  Refresh();
}

void CStaticHeader::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  Draw(dc);
}

void CStaticHeader::Draw(wxDC& dc) {
  PlaceParts();
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();

  wxFont normal = GetParent() ? GetParent()->GetFont() : GetFont();
  if (!normal.IsOk()) normal = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  wxFont titleFont = normal;
  titleFont.SetWeight(wxFONTWEIGHT_BOLD);
  titleFont.SetUnderlined(true);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetTextForeground(*wxBLACK);

  // The etched line under the title, (left, bottom + 1) to (right, bottom + 3) as Windows
  // counts: a shadow line over a highlight line.
  const wxRect line(m_titleRect.GetLeft(), m_titleRect.GetBottom() + 2, m_titleRect.GetWidth(), 1);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
  dc.DrawRectangle(line);
  dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
  dc.DrawRectangle(line.GetLeft(), line.GetTop() + 1, line.GetWidth(), 1);

  // The title on one line, cut at the rectangle.
  dc.SetFont(titleFont);
  {
    wxDCClipper clip(dc, m_titleRect);
    const wxString title = wxString::FromUTF8(m_strTitle);
    dc.DrawLabel(title, m_titleRect, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
  }

  // The subtitle broken at its line breaks and between words.
  dc.SetFont(normal);
  if (!m_strSubtitle.empty() && m_subtitleRect.GetWidth() > 0) {
    wxDCClipper clip(dc, m_subtitleRect);
    const wxArrayString lines = BreakLines(
        dc, ExpandTabs(wxString::FromUTF8(m_strSubtitle)), m_subtitleRect.GetWidth());
    const int lineHeight = dc.GetCharHeight();
    int y = m_subtitleRect.GetTop();
    for (const wxString& line : lines) {
      dc.DrawText(line, m_subtitleRect.GetLeft(), y);
      y += lineHeight;
    }
  }

  // The wizard's big icon, when it has one.
  wxTopLevelWindow* main =
      wxTheApp ? wxDynamicCast(wxTheApp->GetTopWindow(), wxTopLevelWindow) : nullptr;
  if (main) {
    const wxIcon icon = main->GetIcons().GetIcon(32, wxIconBundle::FALLBACK_NEAREST_LARGER);
    if (icon.IsOk()) dc.DrawIcon(icon, m_iconRect.GetLeft() + 10, m_iconRect.GetTop());
  }
}
