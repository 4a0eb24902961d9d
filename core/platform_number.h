#pragma once
// Numbers and addresses of setup script fields, read as the platform's C runtime reads them.
#include <cstdint>
#include <string>

// Decimal integer: leading white space skipped, one sign allowed, reading stops at the first
// non-digit, no digits gives 0, overflow wraps modulo 2^32. "1x" is 1, "x" is 0,
// "4294967295" and "-1" are both 0xFFFFFFFF.
uint32_t ReadPlatformNumber(const std::string& text);

// Dotted IPv4 address: exactly four parts, each read as above and between 0 and 255.
// "a.b.c.d" reads as 0.0.0.0 and is valid; "10.0.0" and "10.0.0.1.5" are not.
bool IsValidAddress(const std::string& text);
