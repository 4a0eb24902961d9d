/*
 * Turns a setup script into a list of typed entries. Load reads the file in blocks and cuts it at
 * line feeds; TakeLine converts and trims each line, then either switches the current section or
 * passes the line to ParseLine, which calls that section's parser. Load resets the current
 * section, whereas entries accumulate over several loads until Clear. Parsing errors pass back
 * through TakeLine, which adds the path and the line number.
 */
#include "core/setup_script.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include <fmt/format.h>

#include "core/error_text.h"
#include "core/file_pack_entry.h"
#include "core/other_entries.h"
#include "core/registry_entry.h"
#include "core/script_line.h"
#include "core/script_parser_exception.h"
#include "core/split_tokens.h"
#include "platform/errors.h"
#include "platform/file_handle.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

// Shares an int with the ENTRY_ kinds, so no kind may have this value.
constexpr int kNoSection = -1;

struct SectionKeyword {
  const char* keyword;
  int kind;  // the kind of entry its lines create
};

constexpr SectionKeyword kSections[] = {
    {"FILE_PACK_SECTION", ENTRY_FILE_PACK}, {"FILE_SECTION", ENTRY_FILE},
    {"REGISTRY_SECTION", ENTRY_REGISTRY},   {"SHORTCUTS_SECTION", ENTRY_SHORTCUT},
    {"COMDLL_SECTION", ENTRY_COMDLL},       {"FIREWALL_SECTION", ENTRY_FIREWALL},
    {"VPN_SECTION", ENTRY_VPN},             {"MIGRATION_SECTION", ENTRY_MIGRATION},
};

// The whole trimmed line has to match, so "FILE_PACK_SECTION extra" changes no section and goes on
// to ParseLine as an ordinary line.
int SectionOfKeyword(const std::string& line) {
  for (const SectionKeyword& section : kSections) {
    if (platform::EqualsNoCase(line, section.keyword)) return section.kind;
  }
  return kNoSection;
}

}  // namespace

CSetupScript::CSetupScript() : m_nCurrentSection(kNoSection) {}

CSetupScript::~CSetupScript() = default;

void CSetupScript::Clear() {
  // Points into m_entries, so it must be reset with it; otherwise the next migration line would
  // add its item to a deleted entry.
  m_pMigration = nullptr;
  m_entries.clear();
}

void CSetupScript::GetEntries(int kind, std::vector<ScriptEntry*>& entries) const {
  entries.clear();
  for (const auto& entry : m_entries) {
    if (entry->GetKind() == kind) entries.push_back(entry.get());
  }
}

void CSetupScript::Load(const std::string& path) {
  // A second file starts outside any section. m_pMigration is kept, so its migration lines join
  // the entry of the earlier load.
  m_nCurrentSection = kNoSection;
  auto cannotRead = [&path]() {
    // Taken first, before building the message can change the last error.
    platform::DWORD error = platform::GetLastError();
    // The path follows the system's text so that the user sees which file is meant.
    CScriptParserException e("can't open script file:" + GetWin32ErrorText(error) + " (" +
                             path + ")");
    e.SetWhere(path, 0);
    return e;
  };
  platform::File file;
  if (!file.Open(path, platform::GENERIC_READ, platform::FILE_SHARE_READ,
                 platform::Disposition::OpenExisting))
    throw cannotRead();

  // A piece at a time: a script of many lines costs its entries, not its whole text besides.
  std::vector<char> buffer(64 * 1024);
  std::string pending;  // the start of a line whose end is still to come
  size_t lineNumber = 0;
  for (;;) {
    size_t got = 0;
    if (!file.Read(buffer.data(), buffer.size(), got)) throw cannotRead();
    if (got == 0) break;
    size_t start = 0;
    while (const void* found = std::memchr(buffer.data() + start, '\n', got - start)) {
      const size_t end = static_cast<size_t>(static_cast<const char*>(found) - buffer.data());
      const std::string_view piece(buffer.data() + start, end - start);
      if (pending.empty()) {
        TakeLine(path, ++lineNumber, piece);
      } else {
        pending.append(piece);
        TakeLine(path, ++lineNumber, pending);
        pending.clear();
      }
      start = end + 1;
    }
    pending.append(buffer.data() + start, got - start);
  }
  // Takes a last line that has no line feed. After a closing line feed pending is empty, so no
  // extra line is counted.
  if (!pending.empty()) TakeLine(path, ++lineNumber, pending);
}

void CSetupScript::TakeLine(const std::string& path, size_t lineNumber, std::string_view bytes) {
  // The script is 8-bit text: characters 128 to 255 stand for U+0080 to U+00FF.
  std::string line = TrimWhiteSpace(platform::Latin1ToUtf8(bytes));
  // Skipped lines have already been counted by Load, so reported numbers match the file.
  if (line.empty() || line[0] == '*') return;

  int section = SectionOfKeyword(line);
  if (section != kNoSection) {
    m_nCurrentSection = section;
    return;
  }
  try {
    ParseLine(line);
  } catch (CScriptParserException& e) {
    // The grammar's own messages stay as they are; where they happened travels beside them.
    e.SetWhere(path, lineNumber);
    // Rethrows the same object, which is caught by non-const reference so that the place just set
    // travels with it.
    throw;
  } catch (const CScriptFormatError& e) {
    throw CScriptFormatError(fmt::format("{}, line {}: {}", path, lineNumber, e.what()), path,
                             lineNumber);
  }
}

void CSetupScript::ParseLine(const std::string& text) {
  if (m_nCurrentSection == kNoSection) throw CScriptParserException("bad section key found");
  ScriptLine line(text);
  switch (m_nCurrentSection) {
    case ENTRY_FILE_PACK:
      m_entries.push_back(FilePackEntry::Parse(line));
      break;
    case ENTRY_FILE:
      m_entries.push_back(FileEntry::Parse(line));
      break;
    case ENTRY_REGISTRY:
      // Null: the line is meant for another version of Windows.
      if (auto entry = RegistryEntry::Parse(line)) m_entries.push_back(std::move(entry));
      break;
    case ENTRY_SHORTCUT:
      m_entries.push_back(ShortcutEntry::Parse(line));
      break;
    case ENTRY_COMDLL:
      m_entries.push_back(ComDllEntry::Parse(line));
      break;
    case ENTRY_FIREWALL:
      m_entries.push_back(FirewallEntry::Parse(line));
      break;
    case ENTRY_VPN:
      m_entries.push_back(VpnEntry::Parse(line));
      break;
    case ENTRY_MIGRATION: {
      // Parsed before the entry is created, so a bad first line leaves no empty migration entry
      // behind.
      std::string item = MigrationEntry::ParseItem(line);
      if (!m_pMigration) {
        auto entry = std::make_unique<MigrationEntry>();
        // Taken before the move. It stays valid when m_entries grows, because growth moves the
        // owning pointers and not the entries.
        m_pMigration = entry.get();
        m_entries.push_back(std::move(entry));
      }
      m_pMigration->AddItem(std::move(item));
      break;
    }
  }
}
