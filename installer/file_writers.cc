#include "installer/file_writers.h"

#include "platform/file_handle.h"

CFileWriters::CFileWriters(size_t threads) {
  for (size_t i = 0; i < threads; ++i) m_threads.emplace_back([this] { Work(); });
}

CFileWriters::~CFileWriters() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStopping = true;
  }
  m_wake.notify_all();
  for (std::thread& t : m_threads) t.join();
}

void CFileWriters::Submit(const platform::OpenFolder& folder, const std::string& name,
                          const uint8_t* data, uint32_t size) {
  auto job = std::make_shared<Job>();
  job->folder = &folder;
  job->name = name;
  job->data.assign(data, data + size);
  job->size = size;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.push_back(job);
    m_inOrder.push_back(job);
  }
  ++m_pending;
  m_pendingBytes += size;
  m_wake.notify_one();
}

CFileWriters::Result CFileWriters::TakeOldest() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_inOrder.empty()) return Result{Outcome::NotCreated, platform::ERROR_INVALID_FUNCTION};
  std::shared_ptr<Job> job = m_inOrder.front();
  m_done.wait(lock, [&] { return job->done; });
  m_inOrder.pop_front();
  --m_pending;
  m_pendingBytes -= job->size;
  return job->result;
}

void CFileWriters::Work() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait(lock, [&] { return m_bStopping || !m_queue.empty(); });
      if (m_queue.empty()) return;  // stopping, and nothing is left to write
      job = m_queue.front();
      m_queue.pop_front();
    }
    platform::File file;
    Result result;
    if (!job->folder->CreateNew(job->name, file)) {
      result = {Outcome::NotCreated, platform::GetLastError()};
    } else if (!file.Write(job->data.data(), job->data.size())) {
      result = {Outcome::NotWritten, platform::GetLastError()};
    }
    file.Close();
    job->data.clear();
    job->data.shrink_to_fit();
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      job->result = result;
      job->done = true;
    }
    m_done.notify_all();
  }
}
