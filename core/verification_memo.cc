/*
 * Keeps full copies of one verified key blob, signature and data, and answers a repeated check by
 * comparing bytes. Holds comes first; Remember verifies nothing itself, so it may be called only
 * after a full check has succeeded. One mutex guards the copies, while the count of full checks is
 * a separate atomic.
 */
#include "core/verification_memo.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

std::atomic<uint64_t> g_fullVerifications{0};

bool Equal(const std::vector<uint8_t>& held, const uint8_t* bytes, size_t size) {
  // The size test keeps memcmp from being given the null pointer an empty vector may return.
  return held.size() == size && (size == 0 || std::memcmp(held.data(), bytes, size) == 0);
}

}  // namespace

bool CVerificationMemo::Holds(const std::vector<uint8_t>& keyBlob, const uint8_t* signature,
                              uint32_t signatureLength, const uint8_t* data, size_t size) const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_bHeld && m_key == keyBlob && Equal(m_signature, signature, signatureLength) &&
         Equal(m_data, data, size);
}

void CVerificationMemo::Remember(const std::vector<uint8_t>& keyBlob, const uint8_t* signature,
                                 uint32_t signatureLength, const uint8_t* data, size_t size) {
  std::lock_guard<std::mutex> lock(m_lock);
  // Cleared first, so that an allocation failing halfway cannot leave mixed copies marked as held.
  // Data over the limit therefore also drops the check remembered before.
  m_bHeld = false;
  if (size > kMaxDataSize) return;
  m_key = keyBlob;
  m_signature.assign(signature, signature + signatureLength);
  m_data.assign(data, data + size);
  m_bHeld = true;
}

CVerificationMemo& CVerificationMemo::Process() {
  static CVerificationMemo memo;
  return memo;
}

uint64_t FullVerificationCount() { return g_fullVerifications.load(); }

void CountFullVerification() { ++g_fullVerifications; }
