#pragma once
// .reg files in the "Windows Registry Editor Version 5.00" format: written as Windows writes
// them, read in that format, as 8-bit or UTF-8 text, and in the older REGEDIT4 one.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/machine/reg_key_name.h"

// The file for key and everything below it: UTF-16LE with BOM, CR LF line ends, subkeys after
// their parent. False with a message when something cannot be read or written down.
bool ExportRegFile(const RegKeyName& key, std::vector<uint8_t>& bytes, std::string& error);

struct RegFileOp {
  enum Kind { kCreateKey, kDeleteKey, kSetValue, kDeleteValue };
  Kind kind = kCreateKey;
  int line = 0;
  RegKeyName key;
  std::string name;  // values only; "" is the default value
  platform::DWORD type = 0;
  std::vector<uint8_t> data;
};

// Every operation of the file; false with "line N: ..." at the first malformed line.
bool ParseRegFile(const std::vector<uint8_t>& bytes, std::vector<RegFileOp>& ops,
                  std::string& error);

// Carries the operations out in one transaction: all of them, or none and false with
// "line N: ..." naming the first that failed.
bool ApplyRegFile(const std::vector<RegFileOp>& ops, std::string& error);

// The system's text for a registry error code, as reg.exe prints it after "ERROR: ".
std::string RegErrorText(platform::DWORD code);
