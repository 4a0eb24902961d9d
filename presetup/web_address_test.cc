/*
 * Tests the reading of web addresses and the making and recognising of the program's own page
 * addresses. Parsing and its refusals run over the shared table, while page addresses go through
 * LocalPageUrl and back through LocalPageNumber. The page addresses written out here are
 * percent-escaped with forward slashes, unlike the raw path that web_address_windows.cc puts in.
 */
#include "presetup/web_address.h"

#include <gtest/gtest.h>

#include "presetup/web_address_cases.h"

namespace {

const char kModule[] =
    "C:\\Documents and Settings\\Administrator\\Local Settings\\Temp\\GlavenPreSetup.exe";

TEST(WebAddress, TakesAddressesApartAsTheBrowserWritesThem) {
  for (const web_address_cases::Case& c : web_address_cases::kCases) {
    WebAddress address;
    EXPECT_EQ(ParseWebAddress(c.url, address), c.parses) << c.url;
    // For a refused address only the verdict is checked, not what `address` then holds.
    if (!c.parses) continue;
    EXPECT_EQ(address.scheme, c.scheme) << c.url;
    EXPECT_EQ(address.host, c.host) << c.url;
    EXPECT_EQ(address.port, c.port) << c.url;
    EXPECT_EQ(address.path, c.path) << c.url;
  }
}

TEST(WebAddress, LoopbackHosts) {
  for (const char* host : {"127.0.0.1", "127.3.2.1", "::1", "localhost"})
    EXPECT_TRUE(IsLoopbackHost(host)) << host;
  // 127.0.0.1.example is a name that merely begins like a loopback address; a prefix test would
  // accept it.
  for (const char* host : {"10.0.0.1", "www.vorantis.example", "127.0.0.1.example", ""})
    EXPECT_FALSE(IsLoopbackHost(host)) << host;
}

TEST(WebAddress, LocalPagesAreValidAddressesOfTheProgramFile) {
  const std::string url = LocalPageUrl(kModule, 129);
  EXPECT_EQ(url,
            "res:///C:/Documents%20and%20Settings/Administrator/Local%20Settings/Temp/"
            "GlavenPreSetup.exe/129");
  WebAddress address;
  ASSERT_TRUE(ParseWebAddress(url, address));
  EXPECT_EQ(LocalPageNumber(url, kModule), 129);
  EXPECT_EQ(LocalPageNumber(LocalPageUrl(kModule, 104), kModule), 104);

  // A name holding what would be a separator or an escape stays one name.
  const std::string odd = "C:\\a%2Fb\\x#y?.exe";
  EXPECT_EQ(LocalPageNumber(LocalPageUrl(odd, 104), odd), 104);
  // The percent sign is itself escaped, so a%2Fb becomes a%252Fb and does not decode into two
  // folders; # and ? become %23 and %3F so that they start no fragment or query.
  EXPECT_EQ(LocalPageUrl(odd, 104), "res:///C:/a%252Fb/x%23y%3F.exe/104");
}

TEST(WebAddress, OnlyPagesOfThisVeryFileAreItsPages) {
  // Each entry departs from the valid address in one respect: letter case, folder, an added host,
  // a page that is no number, no page at all, or the scheme.
  const char* others[] = {
      "res:///C:/Documents%20and%20Settings/Administrator/Local%20Settings/Temp/"
      "glavenpresetup.exe/129",  // letter case counts
      "res:///C:/Temp/GlavenPreSetup.exe/129",
      "res://host/C:/Documents%20and%20Settings/Administrator/Local%20Settings/Temp/"
      "GlavenPreSetup.exe/129",
      "res:///C:/Documents%20and%20Settings/Administrator/Local%20Settings/Temp/"
      "GlavenPreSetup.exe/images/logo.jpg",
      "res:///C:/Documents%20and%20Settings/Administrator/Local%20Settings/Temp/"
      "GlavenPreSetup.exe/",
      "https:///C:/Documents%20and%20Settings/Administrator/Local%20Settings/Temp/"
      "GlavenPreSetup.exe/129",
  };
  for (const char* url : others) EXPECT_EQ(LocalPageNumber(url, kModule), -1) << url;
}

}  // namespace
