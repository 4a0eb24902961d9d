#pragma once
// The white strip across the top of the wizard: the page's title (bold, underlined, over an
// etched line), its subtitle and the wizard's big icon at the right.
#include <string>

#include <wx/arrstr.h>
#include <wx/window.h>

class wxDC;

class CStaticHeader : public wxWindow {
 public:
  CStaticHeader(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

  bool AcceptsFocus() const override { return false; }  // a picture, not a control

  // Each repaints the strip at once.
  void SetTitle(const std::string& title);
  void SetSubtitle(const std::string& subtitle);
  const std::string& GetTitle() const { return m_strTitle; }
  const std::string& GetSubtitle() const { return m_strSubtitle; }

  // Paints the strip (what its paint handler does).
  void Draw(wxDC& dc);
  // The subtitle's lines: broken at its line breaks and between words to fit the width.
  static wxArrayString BreakLines(wxDC& dc, const wxString& text, int width);

  // The layout of the current client size, in client coordinates.
  wxRect GetTitleRect() const { return m_titleRect; }
  wxRect GetSubtitleRect() const { return m_subtitleRect; }
  wxRect GetIconRect() const { return m_iconRect; }

 private:
  // The icon's, title's and subtitle's rectangles for the current client size.
  void PlaceParts();
  void OnSize(wxSizeEvent& event);
  void OnPaint(wxPaintEvent& event);
  void Repaint();

  std::string m_strTitle;
  std::string m_strSubtitle;
  wxRect m_titleRect;
  wxRect m_subtitleRect;
  wxRect m_iconRect;
};
