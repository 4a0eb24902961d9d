#include "presetup/message_page.h"

#include <gtest/gtest.h>

#include "testing/temp_machine.h"

namespace {

const char kBuilt[] = "https://www.vorantis.example/glaven/notice.html?ver=1.05.1025";

TEST(MessagePage, TheServerCanBeReplacedThePathAndVersionStay) {
  struct Case {
    const char* server;
    const char* url;
  };
  const Case cases[] = {
      {"", kBuilt},
      {"http://127.0.0.1:8123", "http://127.0.0.1:8123/glaven/notice.html?ver=1.05.1025"},
      {"https://notice.test/", "https://notice.test/glaven/notice.html?ver=1.05.1025"},
      // Not a server: the built address stands.
      {"127.0.0.1:8123", kBuilt},
      {"http://127.0.0.1:8123/other/page", kBuilt},
      {"http://127.0.0.1:8123/?ver=2", kBuilt},
      {"not an address", kBuilt},
  };
  for (const Case& c : cases) EXPECT_EQ(MessagePageUrlFrom(kBuilt, c.server), c.url) << c.server;
}

TEST(MessagePage, TheBuiltAddressCarriesTheVersion) {
  testing_support::SetEnvironment(kMessageServerVariable, "");
  EXPECT_NE(MessagePageUrl().find("ver=1.05.1025"), std::string::npos) << MessagePageUrl();
  EXPECT_EQ(MessagePageUrl().rfind("https://", 0), 0u) << MessagePageUrl();
}

}  // namespace
