#pragma once
// The addresses both readers of web addresses (GLib's on Linux, the hand-written one of the
// Windows build) must take apart alike: one table for the tests of both.
namespace web_address_cases {

struct Case {
  const char* url;
  bool parses;
  const char* scheme;
  const char* host;
  int port;
  const char* path;
};

inline constexpr Case kCases[] = {
    {"https://www.vorantis.example/a%20b?ver=1", true, "https", "www.vorantis.example", -1, "/a b"},
    {"HTTP://WWW.Vorantis.example:8080/", true, "http", "www.vorantis.example", 8080, "/"},
    {"https://www.vorantis.example@attacker.example/", true, "https", "attacker.example", -1, "/"},
    {"https://a.example#@b.example/", true, "https", "a.example", -1, ""},
    {"http://[::1]:81/x", true, "http", "::1", 81, "/x"},
    {"app:000", true, "app", "", -1, "000"},
    {"/relative/page.html", false, "", "", -1, ""},
    {"1http://x/", false, "", "", -1, ""},
    {"https://www.vorantis.example:port/", false, "", "", -1, ""},
    {"https://www.vorantis.example:99999/", false, "", "", -1, ""},
    {"https://www.vorantis.example/%zz", false, "", "", -1, ""},
    {"https://www.vorantis.example/%00", false, "", "", -1, ""},
};

}  // namespace web_address_cases
