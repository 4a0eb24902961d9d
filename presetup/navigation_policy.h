#pragma once
// What the notice lets its browser show. Every navigation request the browser reports is counted;
// the very first one is replaced by the message page. After that a page is shown only when it is
// the maker's (https on the maker's host; plain http only when that host is this computer, for
// tests) or one of the pages of this very program file, and never when the address holds the
// "app:000" marker. The address is taken apart rather than searched for the host's name, so that
// https://attacker.example/?x=<host> or https://<host>.attacker.example/ are not the maker's.
//
// A failed load falls back to the notice page carried in the program, once: the browser's own
// error pages, cancelled loads and a failure of the fallback itself start no second fallback.
#include <optional>
#include <string>

#include "core/product_files.h"  // kPreSetupProgramName, "GlavenPreSetup.exe": a name, nothing linked
#include "core/resource_ids.h"
constexpr char kNoNavigationMarker[] = "app:000";
constexpr int kAntiVirusPage = IDR_PRESETUP_START_PAGE;
constexpr int kOfflineNoticePage = IDR_PRESETUP_NOTICE_PAGE;

enum class NavigationVerdict { Allow, Cancel, Redirect };

struct NavigationDecision {
  NavigationVerdict verdict = NavigationVerdict::Cancel;
  std::string redirectUrl;  // for Redirect: load this instead
};

class CNavigationPolicy {
 public:
  // messagePageUrl: the maker's message page; its host is the maker's host. modulePath: this
  // program's file (Windows path), whose pages are served from it.
  CNavigationPolicy(std::string messagePageUrl, std::string modulePath);

  // One navigation request of the browser.
  NavigationDecision BeforeNavigate(const std::string& url);
  // Whether an address may be shown (the tests after the first request, without counting).
  bool MayShow(const std::string& url) const;

  // A load that failed (cancelled: the browser or we stopped it). The address to load instead,
  // or none.
  std::optional<std::string> OnNavigateError(const std::string& failedUrl, bool cancelled);
  // A page finished loading.
  void OnPageLoaded(const std::string& url);

  const std::string& MessagePageUrl() const { return m_strMessagePageUrl; }
  const std::string& MakerHost() const { return m_strMakerHost; }
  std::string LocalPageUrl(int number) const;
  int NavigationCount() const { return m_nNavigations; }

 private:
  bool IsMakersPage(const std::string& url) const;
  bool IsOwnPage(const std::string& url) const;

  std::string m_strMessagePageUrl;
  std::string m_strModulePath;
  std::string m_strMakerHost;
  int m_nNavigations = 0;
  bool m_bFallbackPending = false;
};

// Links that open a window of their own go to the user's web browser, and only these.
bool OpensInUserBrowser(const std::string& url);
