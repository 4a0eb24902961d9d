#include "platform/posix/descriptor_io.h"

#include <gtest/gtest.h>

#include <thread>

#include <unistd.h>

using namespace platform::posix;

TEST(DescriptorIo, InterruptedCallsAreRepeatedAndOtherFailuresEndTheLoop) {
  int calls = 0;
  auto interruptedTwice = [&]() -> ssize_t {
    if (++calls <= 2) {
      errno = EINTR;
      return -1;
    }
    return 7;
  };
  EXPECT_EQ(RetryOnInterrupt(interruptedTwice), 7);
  EXPECT_EQ(calls, 3);

  // Short steps add up; a failure after some bytes reports what moved.
  size_t done = 0;
  int step = 0;
  EXPECT_FALSE(MoveBytes(10, done, [&](size_t, size_t) -> ssize_t {
    if (++step == 1) return 4;
    errno = ENOSPC;
    return -1;
  }));
  EXPECT_EQ(done, 4u);
  EXPECT_EQ(errno, ENOSPC);
}

TEST(DescriptorIo, PipesDeliverEverythingAcrossShortReadsAndWrites) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // More than a pipe holds, so that writes are partial and reads come in pieces.
  const std::string sent(1u << 20, 'x');
  std::thread writer([&] {
    EXPECT_TRUE(WriteAll(fds[1], sent.data(), sent.size()));
    ::close(fds[1]);
  });
  char head[5];
  size_t read = 0;
  ASSERT_TRUE(ReadUpTo(fds[0], head, sizeof head, read));
  EXPECT_EQ(read, sizeof head);
  std::string rest;
  EXPECT_TRUE(ReadToEnd(fds[0], rest));
  writer.join();
  EXPECT_EQ(rest.size() + read, sent.size());
  // At the end, a read returns what there was.
  EXPECT_TRUE(ReadUpTo(fds[0], head, sizeof head, read));
  EXPECT_EQ(read, 0u);
  ::close(fds[0]);
}

TEST(DescriptorIo, ReadToEndRefusesMoreThanItsLimit) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_TRUE(WriteAll(fds[1], "0123456789", 10));
  ::close(fds[1]);
  std::string data;
  EXPECT_FALSE(ReadToEnd(fds[0], data, 9));
  EXPECT_EQ(errno, EFBIG);
  ::close(fds[0]);
}
