#pragma once
// The last signature check that held, remembered for the rest of the process: the installer
// opens its own package at start-up and again in each pass, and the digest over a program part
// of megabytes is most of what a check costs. A check is answered from the memo only when the
// key blob, the signature and every byte of the data equal those of the check that held; any
// other check (a changed key, a changed file) is made in full.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class CVerificationMemo {
 public:
  // Data longer than this is not copied into the memo: such checks are always made in full.
  static constexpr size_t kMaxDataSize = 64u << 20;

  // True when the memo holds a check that held for exactly these bytes.
  bool Holds(const std::vector<uint8_t>& keyBlob, const uint8_t* signature, uint32_t signatureLength,
             const uint8_t* data, size_t size) const;
  // Remembers a check that held, in place of the one before.
  void Remember(const std::vector<uint8_t>& keyBlob, const uint8_t* signature,
                uint32_t signatureLength, const uint8_t* data, size_t size);

  // The process's memo, which VerifyData consults.
  static CVerificationMemo& Process();

 private:
  mutable std::mutex m_lock;
  bool m_bHeld = false;
  std::vector<uint8_t> m_key;
  std::vector<uint8_t> m_signature;
  std::vector<uint8_t> m_data;
};

// Checks made in full (the digest computed) by VerifyData in this process: what the memo saves
// shows here.
uint64_t FullVerificationCount();
void CountFullVerification();
