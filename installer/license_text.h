#pragma once
// The agreement text as the program carries it: 8-bit text, one character per byte.
#include <cstdint>
#include <string>
#include <vector>

// Each byte is the character of the same code (Latin-1, no code page); the text ends at the
// first zero byte. Returned as UTF-8.
std::string AgreementTextFromBytes(const std::vector<uint8_t>& bytes);

// Resource "TXT" 474 of the program, the agreement of this edition; empty when it is missing.
std::string LoadAgreementText();
