// The setup script parser on any text, in the flavour of the builder script (FILE_PACK_SECTION
// entries, described as the builder logs them) or of the setup script (REGISTRY_SECTION entries,
// their string data expanded as the installer expands it). A line the parser cannot take may only
// be refused with CScriptParserException or CScriptFormatError.
#include <cstdint>
#include <vector>

#include "core/file_pack_entry.h"
#include "core/path_symbols.h"
#include "core/registry_entry.h"
#include "core/script_parser_exception.h"
#include "core/setup_script.h"
#include "fuzz/fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = fuzz_support::WriteInput(data, size);
  CSetupScript script;
  try {
    script.Load(path);
  } catch (const CScriptParserException&) {
  } catch (const CScriptFormatError&) {
  }
  // Entries of the lines before a refusal stay and are used as they are.
  std::vector<ScriptEntry*> entries;
#ifdef GLAVEN_FUZZ_BUILDER_SCRIPT
  script.GetEntries(ENTRY_FILE_PACK, entries);
  for (ScriptEntry* entry : entries) {
    auto* file = static_cast<FilePackEntry*>(entry);
    file->Describe();
    std::string expanded;
    ExpandPackagePath(file->GetTargetFolder() + "\\" + file->GetTargetName(), expanded);
  }
#else
  script.GetEntries(ENTRY_REGISTRY, entries);
  for (ScriptEntry* entry : entries) {
    auto* reg = static_cast<RegistryEntry*>(entry);
    std::string expanded;
    ExpandScriptPath(reg->GetKeyPath(), expanded);
    if (reg->GetValueType() == RegistryEntry::VALUE_STRING)
      ExpandScriptValue(reg->GetStringData(), expanded);
  }
#endif
  return 0;
}
