#include "platform/path_parts.h"

#include <gtest/gtest.h>

TEST(PathParts, SplitAtTheLastSeparatorOfTheirKind) {
  const struct {
    const char* path;
    char separator;
    const char* folder;
    const char* name;
  } cases[] = {
      {"/a/b/c.txt", '/', "/a/b", "c.txt"},
      {"/top", '/', "/", "top"},
      {"plain", '/', "", "plain"},
      {"/a/dir/", '/', "/a/dir", ""},
      // A backslash is part of a host name, and a slash is no Windows separator here.
      {"/a/odd\\name", '/', "/a", "odd\\name"},
      {"C:\\Program Files\\Q7\\q7.exe", '\\', "C:\\Program Files\\Q7", "q7.exe"},
      {"C:\\x", '\\', "C:", "x"},
      {"C:", '\\', "", "C:"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::FolderOf(c.path, c.separator), c.folder) << c.path;
    EXPECT_EQ(platform::BaseName(c.path, c.separator), c.name) << c.path;
  }
}
