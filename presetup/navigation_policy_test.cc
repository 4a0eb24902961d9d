/*
 * Drives CNavigationPolicy as a browser would, request by request, with no browser present. Tests
 * of the address rules begin from StartedPolicy, which has already used up the redirect, so later
 * requests show the verdict of the rules themselves. Others follow the request counter, the
 * fallback flag across failures and loads, and the choice of links for the user's own browser.
 */
#include "presetup/navigation_policy.h"

#include <gtest/gtest.h>

namespace {

const char kMessage[] = "https://www.vorantis.example/glaven/notice.html?ver=1.05.1025";
const char kModule[] = "C:\\Temp\\GlavenPreSetup.exe";
// What LocalPageUrl gives for kModule and page 129, with the backslashes turned into slashes. The
// fallback checks compare against it exactly.
const char kOwn129[] = "res:///C:/Temp/GlavenPreSetup.exe/129";

CNavigationPolicy StartedPolicy(const std::string& message = kMessage,
                                const std::string& module = kModule) {
  CNavigationPolicy policy(message, module);
  // The first request is redirected whatever its address, so it is spent here.
  policy.BeforeNavigate("res:///C:/Temp/GlavenPreSetup.exe/104");
  return policy;
}

TEST(NavigationPolicy, TheFirstRequestWhateverItIsBecomesTheMessagePage) {
  // Even the bare marker is redirected, because the counter is looked at before MayShow.
  for (const char* first : {"res:///C:/Temp/GlavenPreSetup.exe/104", "app:000", "about:blank"}) {
    // A new policy for each address: the counter never goes back, so a shared one would redirect
    // only the first.
    CNavigationPolicy policy(kMessage, kModule);
    const NavigationDecision decision = policy.BeforeNavigate(first);
    EXPECT_EQ(decision.verdict, NavigationVerdict::Redirect) << first;
    EXPECT_EQ(decision.redirectUrl, kMessage);
    // The redirected request is allowed, and so is every later one for the message page:
    // no second redirect.
    EXPECT_EQ(policy.BeforeNavigate(kMessage).verdict, NavigationVerdict::Allow);
    EXPECT_EQ(policy.BeforeNavigate(kMessage).verdict, NavigationVerdict::Allow);
    // One redirect and two allowed requests: each call counts, whatever its verdict.
    EXPECT_EQ(policy.NavigationCount(), 3);
  }
  EXPECT_EQ(CNavigationPolicy(kMessage, kModule).MakerHost(), "www.vorantis.example");
}

TEST(NavigationPolicy, ShowsOnlyTheMakersPagesAndThisProgramsOwn) {
  struct Case {
    const char* url;
    bool allowed;
  };
  // Port 8443 passes because only host and scheme are compared. In the row with an @, the text
  // before it is user information and the host is what follows. The lower-case program name fails
  // because the search for kPreSetupProgramName is case-sensitive.
  const Case cases[] = {
      {"https://www.vorantis.example/other/page.html", true},
      {"https://www.vorantis.example:8443/x", true},
      {kOwn129, true},
      {"res:///C:/Temp/GlavenPreSetup.exe/104", true},
      // The marker wins over everything.
      {"https://www.vorantis.example/app:000", false},
      {"https://www.vorantis.example/?a=app:000", false},
      {"app:000", false},
      // Other hosts, however the maker's name is worked in.
      {"https://attacker.example/", false},
      {"https://attacker.example/?x=www.vorantis.example", false},
      {"https://www.vorantis.example.attacker.example/", false},
      {"https://attacker.example/GlavenPreSetup.exe/129", false},
      {"https://www.vorantis.example@attacker.example/", false},
      {"https://vorantis.example/", false},
      // Not over plain http, and no other scheme on that host.
      {"http://www.vorantis.example/", false},
      {"ftp://www.vorantis.example/", false},
      {"file:///C:/Temp/GlavenPreSetup.exe/129", false},
      // Another file's pages, and this file's name elsewhere.
      {"res:///C:/Other/GlavenPreSetup.exe/129", false},
      {"res:///C:/Temp/glavenpresetup.exe/129", false},
      {"about:blank", false},
      {"", false},
  };
  // One policy serves the whole table, since after the first request a verdict does not depend on
  // earlier ones.
  CNavigationPolicy policy = StartedPolicy();
  for (const Case& c : cases) {
    const NavigationVerdict expected = c.allowed ? NavigationVerdict::Allow : NavigationVerdict::Cancel;
    EXPECT_EQ(policy.BeforeNavigate(c.url).verdict, expected) << c.url;
  }
}

TEST(NavigationPolicy, PlainHttpOnlyWhenTheMakersHostIsThisComputer) {
  CNavigationPolicy local = StartedPolicy("http://127.0.0.1:8123/notice.html?ver=1.05.1025");
  EXPECT_TRUE(local.MayShow("http://127.0.0.1:8123/other"));
  // https is accepted without the loopback test, and the missing port does not matter although the
  // message page has 8123.
  EXPECT_TRUE(local.MayShow("https://127.0.0.1/"));
  EXPECT_FALSE(local.MayShow("http://127.0.0.2:8123/other"));
  EXPECT_FALSE(local.MayShow("http://localhost:8123/other"));

  CNavigationPolicy remote = StartedPolicy("http://www.vorantis.example/notice.html?ver=1.05.1025");
  // The host matches, yet it is no loopback host, so plain http is refused even for the message
  // page's own address.
  EXPECT_FALSE(remote.MayShow("http://www.vorantis.example/notice.html?ver=1.05.1025"));
}

TEST(NavigationPolicy, ACopyUnderAnotherNameShowsNoneOfItsPages) {
  CNavigationPolicy policy = StartedPolicy(kMessage, "C:\\Temp\\notice.exe");
  // These addresses do point into the module file; they fail because kPreSetupProgramName does not
  // occur in them.
  EXPECT_FALSE(policy.MayShow(policy.LocalPageUrl(kOfflineNoticePage)));
  EXPECT_FALSE(policy.MayShow(policy.LocalPageUrl(kAntiVirusPage)));
  // The reverse case: the name is right, but the address points to a file other than the module
  // path.
  EXPECT_FALSE(policy.MayShow(kOwn129));
  // The name test guards only the program's own pages, so the maker's pages still show.
  EXPECT_TRUE(policy.MayShow("https://www.vorantis.example/"));
}

TEST(NavigationPolicy, AFailedLoadFallsBackToTheOfflineNoticeOnce) {
  CNavigationPolicy policy = StartedPolicy();
  // A cancelled load returns before the flag is set, so the real failure on the next line still
  // gets its fallback.
  EXPECT_EQ(policy.OnNavigateError(kMessage, true), std::nullopt) << "cancelled loads are no failure";
  EXPECT_EQ(policy.OnNavigateError(kMessage, false), std::optional<std::string>(kOwn129));
  // Until the fallback has loaded, nothing starts another one: not the browser's own error page,
  // nor the fallback failing.
  EXPECT_EQ(policy.OnNavigateError(kMessage, false), std::nullopt);
  EXPECT_EQ(policy.OnNavigateError(kOwn129, false), std::nullopt);
  EXPECT_EQ(policy.OnNavigateError("about:blank", false), std::nullopt);
  // An empty address does not count as a loaded page, so the flag stays set and the next failure
  // gets nothing.
  policy.OnPageLoaded("");
  EXPECT_EQ(policy.OnNavigateError(kMessage, false), std::nullopt);

  // Once a page has loaded, a later failure (refresh with the server down) falls back again.
  policy.OnPageLoaded(kOwn129);
  // The load of the fallback page cleared the flag, which makes this failure count as a first one
  // again.
  EXPECT_EQ(policy.OnNavigateError(kMessage, false), std::optional<std::string>(kOwn129));
  // The fallback page itself failing never falls back to itself.
  CNavigationPolicy other = StartedPolicy();
  // In a new policy the flag is clear, so only the comparison with the fallback address can give
  // no result here.
  EXPECT_EQ(other.OnNavigateError(kOwn129, false), std::nullopt);
}

TEST(NavigationPolicy, OnlyWebLinksOpenInTheUsersBrowser) {
  for (const char* url : {"http://scanner.example/", "https://scanner.example/scan?x=1"})
    EXPECT_TRUE(OpensInUserBrowser(url)) << url;
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "res:///C:/x.exe/104",
                          "app:000", "mailto:a@b.example", "http:///nohost", ""})
    EXPECT_FALSE(OpensInUserBrowser(url)) << url;
}

}  // namespace
