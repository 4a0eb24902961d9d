#pragma once
// New files written on a few threads of their own while the interface thread goes on with the
// next records; their results come back one by one in the order the files were handed in.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/open_folder.h"

class CFileWriters {
 public:
  enum class Outcome { Written, NotCreated, NotWritten };
  struct Result {
    Outcome outcome = Outcome::Written;
    platform::DWORD error = platform::ERROR_SUCCESS;  // the last error of the call that failed
  };

  explicit CFileWriters(size_t threads);
  CFileWriters(const CFileWriters&) = delete;
  CFileWriters& operator=(const CFileWriters&) = delete;
  // Waits for the files handed in; their results are dropped.
  ~CFileWriters();

  // A file's bytes, and what keeps them (a mapping of the package, or a copy).
  struct Data {
    std::shared_ptr<const void> owner;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
  };
  using Folder = std::shared_ptr<const platform::OpenFolder>;
  // Makes the new file name in folder (OpenFolder::CreateNew) and writes the data into it.
  void Submit(Folder folder, const std::string& name, Data data);
  // Waits for the oldest file handed in whose result has not been taken, and gives it.
  Result TakeOldest();
  size_t Pending() const { return m_pending; }
  // Bytes of data handed in whose results have not been taken.
  uint64_t PendingBytes() const { return m_pendingBytes; }

 private:
  struct Job {
    Folder folder;
    std::string name;
    Data data;
    std::atomic<bool> done{false};
    Result result;
  };
  void Work();
  size_t NextToTake() const;  // under the lock
  // Moves the staged files to the writers' queue, in one go.
  void Hand();

  std::mutex m_mutex;
  std::condition_variable m_wake;  // a job for the writers, or the end
  std::condition_variable m_done;  // a job finished
  std::deque<std::shared_ptr<Job>> m_queue;    // not started yet
  // Every job whose result is not taken (the caller's alone).
  std::deque<std::shared_ptr<Job>> m_inOrder;
  std::vector<std::shared_ptr<Job>> m_staged;  // handed in, not yet queued (the caller's alone)
  bool m_bStopping = false;
  size_t m_idle = 0;     // writers waiting for files
  std::vector<const platform::OpenFolder*> m_busy;  // the folders writers have in hand, one entry a writer
  const Job* m_waitedFor = nullptr;  // the file whose result the caller waits for
  size_t m_pending = 0;
  uint64_t m_pendingBytes = 0;
  std::vector<std::thread> m_threads;
};
