/*
 * Builds the row that list and verify share; a size of 0 means no certificate table, and the other
 * fields are then not looked at.
 */
#include <fmt/format.h>

#include "core/package.h"
#include "tools/pack/commands.h"

std::string CodeSignatureRow(const CertificateTable& table) {
  if (table.size == 0) return "code signature: none";
  return fmt::format("code signature: Authenticode certificate table, {} bytes at offset {}{}",
                     table.size, table.offset, table.atEnd ? "" : ", not at the end of the file");
}
