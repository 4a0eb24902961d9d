#include "installer/file_writers.h"

#include <algorithm>

#include "platform/file_handle.h"

namespace {

// Idle writers are woken once this many files wait, or when the caller waits for one: waking
// a thread for every file would cost more than writing it.
constexpr size_t kWakeBatch = 96;
// Files a writer takes from the queue at most at once.
constexpr size_t kTakeAtOnce = 32;

}  // namespace

CFileWriters::CFileWriters(size_t threads) {
  for (size_t i = 0; i < threads; ++i) m_threads.emplace_back([this] { Work(); });
}

CFileWriters::~CFileWriters() {
  Hand();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStopping = true;
  }
  m_wake.notify_all();
  for (std::thread& t : m_threads) t.join();
}

void CFileWriters::Submit(Folder folder, const std::string& name, Data data) {
  auto job = std::make_shared<Job>();
  job->folder = std::move(folder);
  job->name = name;
  ++m_pending;
  m_pendingBytes += data.size;
  job->data = std::move(data);
  m_inOrder.push_back(job);
  m_staged.push_back(std::move(job));
  if (m_staged.size() >= kWakeBatch) Hand();
}

void CFileWriters::Hand() {
  if (m_staged.empty()) return;
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (std::shared_ptr<Job>& job : m_staged) m_queue.push_back(std::move(job));
    wake = m_idle > 0;
  }
  m_staged.clear();
  if (wake) m_wake.notify_one();  // it wakes the next one if there is enough for two
}

CFileWriters::Result CFileWriters::TakeOldest() {
  if (m_inOrder.empty()) return Result{Outcome::NotCreated, platform::ERROR_INVALID_FUNCTION};
  std::shared_ptr<Job> job = m_inOrder.front();
  // A finished file is taken without the lock, which the writers then never wait for.
  if (!job->done.load(std::memory_order_acquire)) {
    Hand();  // whatever is staged is needed now
    std::unique_lock<std::mutex> lock(m_mutex);
    m_waitedFor = job.get();
    m_done.wait(lock, [&] { return job->done.load(std::memory_order_relaxed); });
    m_waitedFor = nullptr;
  }
  m_inOrder.pop_front();
  --m_pending;
  m_pendingBytes -= job->data.size;
  return job->result;
}

// The first file waiting whose folder no writer has in hand, else the first file waiting (some
// file waits).
size_t CFileWriters::NextToTake() const {
  for (size_t i = 0; i < m_queue.size(); ++i) {
    const platform::OpenFolder* folder = m_queue[i]->folder.get();
    if (std::find(m_busy.begin(), m_busy.end(), folder) == m_busy.end()) return i;
  }
  return 0;
}

void CFileWriters::Work() {
  std::vector<std::shared_ptr<Job>> batch;
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    if (m_queue.empty()) {
      if (m_bStopping) return;
      ++m_idle;
      m_wake.wait(lock, [&] { return m_bStopping || !m_queue.empty(); });
      --m_idle;
      continue;
    }
    // The next files of a folder that no other writer holds, where the files waiting are of
    // several folders: writers in one folder wait for each other on its lock in the kernel for
    // every file they create. Where all are of one folder, writers share it all the same: a
    // large folder costs more a file than the waits.
    const size_t first = NextToTake();
    const platform::OpenFolder* folder = m_queue[first]->folder.get();
    size_t end = first;
    while (end < m_queue.size() && end - first < kTakeAtOnce && m_queue[end]->folder.get() == folder)
      batch.push_back(std::move(m_queue[end++]));
    m_queue.erase(m_queue.begin() + static_cast<long>(first), m_queue.begin() + static_cast<long>(end));
    m_busy.push_back(folder);
    const bool more = m_idle > 0 && m_queue.size() >= kTakeAtOnce;
    lock.unlock();
    if (more) m_wake.notify_one();

    for (const std::shared_ptr<Job>& job : batch) {
      platform::File file;
      if (!job->folder->CreateNew(job->name, file)) {
        job->result = {Outcome::NotCreated, platform::GetLastError()};
      } else if (!file.Write(job->data.bytes, job->data.size)) {
        job->result = {Outcome::NotWritten, platform::GetLastError()};
      }
    }

    lock.lock();
    bool wanted = false;
    for (const std::shared_ptr<Job>& job : batch) {
      job->done.store(true, std::memory_order_release);
      wanted = wanted || job.get() == m_waitedFor;
    }
    batch.clear();
    m_busy.erase(std::find(m_busy.begin(), m_busy.end(), folder));
    if (wanted) m_done.notify_one();
  }
}
