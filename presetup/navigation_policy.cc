/*
 * Judges navigations by a request counter and by the parsed address. BeforeNavigate answers the
 * first request with a redirect and puts later ones through MayShow, while OnNavigateError and
 * OnPageLoaded share a flag that keeps a second fallback from starting while one is pending. The
 * maker's host is worked out once, in the constructor, from the message page address.
 */
#include "presetup/navigation_policy.h"

#include <utility>

#include "presetup/web_address.h"

CNavigationPolicy::CNavigationPolicy(std::string messagePageUrl, std::string modulePath)
    : m_strMessagePageUrl(std::move(messagePageUrl)), m_strModulePath(std::move(modulePath)) {
  WebAddress address;
  // If parsing fails the host stays empty, and IsMakersPage then refuses every address.
  if (ParseWebAddress(m_strMessagePageUrl, address)) m_strMakerHost = address.host;
}

NavigationDecision CNavigationPolicy::BeforeNavigate(const std::string& url) {
  ++m_nNavigations;
  NavigationDecision decision;
  if (m_nNavigations == 1) {
    decision.verdict = NavigationVerdict::Redirect;
    decision.redirectUrl = m_strMessagePageUrl;
    return decision;
  }
  decision.verdict = MayShow(url) ? NavigationVerdict::Allow : NavigationVerdict::Cancel;
  return decision;
}

bool CNavigationPolicy::MayShow(const std::string& url) const {
  if (url.find(kNoNavigationMarker) != std::string::npos) return false;
  return IsMakersPage(url) || IsOwnPage(url);
}

bool CNavigationPolicy::IsMakersPage(const std::string& url) const {
  WebAddress address;
  if (m_strMakerHost.empty() || !ParseWebAddress(url, address)) return false;
  // The whole host must match, so a subdomain or a longer name fails. The port is not compared.
  if (address.host != m_strMakerHost) return false;
  if (address.scheme == "https") return true;
  return address.scheme == "http" && IsLoopbackHost(address.host);
}

bool CNavigationPolicy::IsOwnPage(const std::string& url) const {
  // The name test stands beside the file test: a copy saved under another name shows nothing of
  // its own.
  return url.find(kPreSetupProgramName) != std::string::npos &&
         LocalPageNumber(url, m_strModulePath) > 0;
}

std::optional<std::string> CNavigationPolicy::OnNavigateError(const std::string& failedUrl,
                                                              bool cancelled) {
  const std::string fallback = LocalPageUrl(kOfflineNoticePage);
  if (cancelled || m_bFallbackPending || failedUrl == fallback) return std::nullopt;
  m_bFallbackPending = true;
  return fallback;
}

void CNavigationPolicy::OnPageLoaded(const std::string& url) {
  // A load reported without an address leaves the fallback pending.
  if (!url.empty()) m_bFallbackPending = false;
}

std::string CNavigationPolicy::LocalPageUrl(int number) const {
  // The leading :: is needed: inside the class the plain name finds this one-argument member,
  // which hides the free function.
  return ::LocalPageUrl(m_strModulePath, number);
}

bool OpensInUserBrowser(const std::string& url) {
  WebAddress address;
  return ParseWebAddress(url, address) && !address.host.empty() &&
         (address.scheme == "http" || address.scheme == "https");
}
