#pragma once
// Where a program file's own image ends, as its headers say: for a Windows (PE) program the end
// of its headers, sections, COFF symbol and string tables and certificate table; for an ELF
// program the end of its header tables, sections and segments. Whatever lies after that end was
// appended (a package, or the start of one when a download was cut off). The bytes come from
// outside, so every read is checked against the file.
#include <cstdint>
#include <optional>

#include "core/pe_header.h"

// The image's end, which may lie past fileSize when the file is cut off inside it; none when the
// bytes are no PE or ELF program (a script, say) or its headers are cut off.
std::optional<uint64_t> ProgramImageEnd(const ReadBytesAt& read, uint64_t fileSize);
