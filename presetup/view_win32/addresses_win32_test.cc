// The addresses of the Windows build, as its browser control writes them: the generic syntax
// taken apart without GLib, and the program's own pages in the "res://" + path form.
#include <gtest/gtest.h>

#include "presetup/message_page.h"
#include "presetup/navigation_policy.h"
#include "presetup/web_address.h"
#include "presetup/web_address_cases.h"

namespace {

// The folder names hold spaces and backslashes, and the tests expect them unescaped in the
// program's page addresses.
const char kModule[] =
    "C:\\Documents and Settings\\Administrator\\Local Settings\\Temp\\GlavenPreSetup.exe";
const char kMessage[] = "https://www.vorantis.example/glaven/notice.html?ver=1.05.1025";

TEST(AddressesOnWindows, TakenApartAsOnLinux) {
  for (const web_address_cases::Case& c : web_address_cases::kCases) {
    WebAddress address;
    EXPECT_EQ(ParseWebAddress(c.url, address), c.parses) << c.url;
    if (!c.parses) continue;
    EXPECT_EQ(address.scheme, c.scheme) << c.url;
    EXPECT_EQ(address.host, c.host) << c.url;
    EXPECT_EQ(address.port, c.port) << c.url;
    EXPECT_EQ(address.path, c.path) << c.url;
  }
  for (const char* host : {"127.0.0.1", "127.3.2.1", "::1", "localhost"})
    EXPECT_TRUE(IsLoopbackHost(host)) << host;
  // Near misses: a name that merely begins like the loopback address, three numbers instead of
  // four, and 256, which does not fit in a byte.
  for (const char* host : {"10.0.0.1", "127.0.0.1.example", "127.0.0", "127.0.0.256", ""})
    EXPECT_FALSE(IsLoopbackHost(host)) << host;
}

TEST(AddressesOnWindows, OwnPagesAreResAddressesOfThisVeryFile) {
  const std::string own129 = std::string("res://") + kModule + "/129";
  EXPECT_EQ(LocalPageUrl(kModule, 129), own129);
  EXPECT_EQ(LocalPageNumber(own129, kModule), 129);
  // The match is exact to the letter: the same file name in another folder, a trailing character,
  // an address cut inside the path, a missing number or a different letter case gives -1.
  for (const std::string& other :
       {std::string("res://C:\\Temp\\GlavenPreSetup.exe/129"), own129 + "x", own129.substr(0, 60),
        std::string("res://") + kModule + "/", std::string("RES://") + kModule + "/129",
        std::string("res://c:\\documents and settings\\administrator\\local settings\\temp\\"
                    "GlavenPreSetup.exe/129")})
    EXPECT_EQ(LocalPageNumber(other, kModule), -1) << other;

  CNavigationPolicy policy(kMessage, kModule);
  EXPECT_EQ(policy.BeforeNavigate(LocalPageUrl(kModule, 104)).verdict, NavigationVerdict::Redirect);
  EXPECT_TRUE(policy.MayShow(own129));
  EXPECT_TRUE(policy.MayShow("https://www.vorantis.example/other"));
  // The message host followed by more labels is another host, so comparing beginnings alone would
  // fail here.
  EXPECT_FALSE(policy.MayShow("https://www.vorantis.example.attacker.example/"));
  EXPECT_FALSE(policy.MayShow("res://C:\\Temp\\GlavenPreSetup.exe/129"));
  EXPECT_EQ(policy.OnNavigateError(kMessage, false).value_or(""), own129);

  const char kCopy[] = "C:\\Temp\\copy.exe";
  // Page 129 of the policy's own module is still refused for this path, so a matching module is
  // not enough.
  EXPECT_FALSE(CNavigationPolicy(kMessage, kCopy).MayShow(LocalPageUrl(kCopy, 129)));
}

TEST(AddressesOnWindows, TheServerCanBeReplacedThePathAndVersionStay) {
  struct Case {
    const char* server;
    const char* url;
  };
  // A server counts when it is a scheme and host, with or without a port and a closing slash; a
  // path, a query or a missing scheme leaves the message address unchanged.
  const Case cases[] = {
      {"", kMessage},
      {"http://127.0.0.1:8123", "http://127.0.0.1:8123/glaven/notice.html?ver=1.05.1025"},
      {"https://notice.test/", "https://notice.test/glaven/notice.html?ver=1.05.1025"},
      {"127.0.0.1:8123", kMessage},
      {"http://127.0.0.1:8123/other/page", kMessage},
      {"http://127.0.0.1:8123/?ver=2", kMessage},
      {"not an address", kMessage},
  };
  for (const Case& c : cases) EXPECT_EQ(MessagePageUrlFrom(kMessage, c.server), c.url) << c.server;
}

}  // namespace
