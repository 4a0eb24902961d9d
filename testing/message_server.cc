/*
 * Runs the Python message server as a background process and talks to it through files in one
 * folder: it leaves its port and process id there, and the log of requests that Requests reads
 * back. The constructor returns once the port is known or throws; Stop ends the process and may be
 * called before the destructor does so again.
 */
#include "testing/message_server.h"

#include <chrono>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "testing/temp_machine.h"

namespace fs = std::filesystem;

namespace testing_support {

namespace {

// An empty text gives 0, which the constructor takes as a server that did not start.
int ReadNumber(const fs::path& path) {
  const std::string text = ReadTextFile(path.string());
  return text.empty() ? 0 : std::stoi(text);
}

}  // namespace

MessageServer::MessageServer(const std::string& folder, int status) : folder_(folder) {
  fs::create_directories(folder_);
  // A port file left from an earlier run would end the wait below at once, with an old number.
  fs::remove(fs::path(folder_) / "port");
  fs::remove(fs::path(folder_) / "pid");
  const std::string command = "python3 '" GLAVEN_SOURCE_DIR
                              "/testing/message_server/message_server.py' --dir '" +
                              folder_ + "' --status " + std::to_string(status) +
                              " >/dev/null 2>&1 &";
  // The command ends in "&", so a zero status says only that the shell launched it; the port file
  // tells the rest.
  if (RunCommand(command) != 0) throw std::runtime_error("cannot start the message server");
  // Waits up to 200 × 25 ms, 5 seconds.
  for (int i = 0; i < 200 && !fs::exists(fs::path(folder_) / "port"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  port_ = ReadNumber(fs::path(folder_) / "port");
  pid_ = ReadNumber(fs::path(folder_) / "pid");
  if (port_ == 0 || pid_ == 0) throw std::runtime_error("the message server did not start");
}

MessageServer::~MessageServer() { Stop(); }

void MessageServer::Stop() {
  if (pid_ == 0) return;
  // Waits until the port is closed, so that a dead port is dead.
  RunCommand("kill " + std::to_string(pid_) + "; while kill -0 " + std::to_string(pid_) +
             " 2>/dev/null; do sleep 0.02; done");
  // Zero marks the server as stopped, so a second Stop sends no signal to a process id that may
  // have been reused.
  pid_ = 0;
}

std::string MessageServer::Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> MessageServer::Requests() const {
  std::istringstream lines(ReadTextFile((fs::path(folder_) / "requests").string()));
  std::vector<std::string> requests;
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) requests.push_back(line);
  return requests;
}

int DeadPort(const std::string& folder) {
  MessageServer server(folder);
  const int port = server.port();
  server.Stop();
  return port;
}

}  // namespace testing_support
