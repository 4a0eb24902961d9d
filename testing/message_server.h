#pragma once
// The stand-in for the maker's web server (testing/message_server/message_server.py), on a free
// port of 127.0.0.1, for as long as the object lives.
#include <string>
#include <vector>

namespace testing_support {

class MessageServer {
 public:
  // status: what every request is answered with (200: the message page).
  explicit MessageServer(const std::string& folder, int status = 200);
  ~MessageServer();  // stops the server
  MessageServer(const MessageServer&) = delete;
  MessageServer& operator=(const MessageServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT", the value for GLAVEN_MESSAGE_SERVER.
  std::string Origin() const;
  // The paths (with their queries) asked for so far, in order.
  std::vector<std::string> Requests() const;
  void Stop();

 private:
  std::string folder_;
  int port_ = 0;
  int pid_ = 0;
};

// A port of 127.0.0.1 on which nothing listens (one the server had and gave up).
int DeadPort(const std::string& folder);

}  // namespace testing_support
