/*
 * Turns a result code into the English text Windows XP has for it. XpSystemMessage accepts either
 * a plain Win32 code or an HRESULT and reduces both to a Win32 number, which Win32Message then
 * looks up in one constant table. A code that has no row, or an HRESULT that does not wrap a Win32
 * code, ends as an empty string, so callers can tell that there is no text. Nothing is changed at
 * run time and no last error is set.
 */
#include "platform/common/xp_messages.h"

namespace platform::common {

namespace {

// One message, stored without a line break and returned exactly as written: the %1 in the
// ERROR_BAD_EXE_FORMAT text reaches the caller unfilled.
struct MessageRow {
  // The bare Win32 number. A row keyed by a whole failure HRESULT such as 0x8007000E would never
  // match, since XpSystemMessage strips the upper half before the lookup.
  DWORD code;
  const char* text;
};

// Windows XP's English texts.
const MessageRow kMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {14, "Not enough storage is available to complete this operation."},  // E_OUTOFMEMORY
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
    {ERROR_READ_FAULT, "The system cannot read from the specified device."},
    {ERROR_SHARING_VIOLATION,
     "The process cannot access the file because it is being used by another process."},
    {ERROR_HANDLE_EOF, "Reached the end of the file."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SEM_TIMEOUT, "The semaphore timeout period has expired."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
    {ERROR_NEGATIVE_SEEK,
     "An attempt was made to move the file pointer before the beginning of the file."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_BAD_PATHNAME, "The specified path is invalid."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_BAD_EXE_FORMAT, "%1 is not a valid Win32 application."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_FILE_TOO_LARGE, "The file size exceeds the limit allowed and cannot be saved."},
    {ERROR_MORE_DATA, "More data is available."},
    {ERROR_NO_MORE_ITEMS, "No more data is available."},
    {ERROR_DIRECTORY, "The directory name is invalid."},
    {ERROR_ARITHMETIC_OVERFLOW, "Arithmetic result exceeded 32 bits."},
    {ERROR_NO_TOKEN, "An attempt was made to reference a token that does not exist."},
    {ERROR_BADDB, "The configuration registry database is corrupt."},
    {ERROR_BADKEY, "The configuration registry key is invalid."},
    {ERROR_CANTOPEN, "The configuration registry key could not be opened."},
    {ERROR_CANTREAD, "The configuration registry key could not be read."},
    {ERROR_CANTWRITE, "The configuration registry key could not be written."},
    {ERROR_KEY_DELETED,
     "Illegal operation attempted on a registry key that has been marked for deletion."},
    {ERROR_OLD_WIN_VERSION, "The specified program requires a newer version of Windows."},
    {ERROR_NOT_ALL_ASSIGNED, "Not all privileges referenced are assigned to the caller."},
    {ERROR_PRIVILEGE_NOT_HELD, "A required privilege is not held by the client."},
    {ERROR_INSTALL_FAILURE, "Fatal error during installation."},
    {ERROR_RESOURCE_DATA_NOT_FOUND, "The specified image file did not contain a resource section."},
    {ERROR_RESOURCE_TYPE_NOT_FOUND,
     "The specified resource type cannot be found in the image file."},
    {ERROR_RESOURCE_NAME_NOT_FOUND,
     "The specified resource name cannot be found in the image file."},
};

// Searches the rows in order, so the first of two rows with the same code would win. A code may be
// defined in errors.h and still have no text: ERROR_NOT_SAME_DEVICE (17) gives an empty string.
std::string Win32Message(DWORD code) {
  for (const MessageRow& row : kMessages)
    if (row.code == code) return row.text;
  return "";
}

}  // namespace

std::string XpSystemMessage(HRESULT code) {
  // Must be answered on its own: E_FAIL is 0x80004005, whose upper half is 0x8000 and not 0x8007,
  // so the test below would leave it without a text.
  if (code == E_FAIL) return "Unspecified error";
  // HRESULT is signed, so a clear failure bit means a value of zero or more. Such a value is taken
  // as a plain Win32 code: 5 gives "Access is denied.", and S_OK gives the text of ERROR_SUCCESS.
  if (code >= 0) return Win32Message(static_cast<DWORD>(code));
  // HRESULT_FROM_WIN32: failure bit with the Win32 facility (7); the code is the low word.
  DWORD value = static_cast<DWORD>(code);
  // E_INVALIDARG, 0x80070057, passes the mask and leaves 0x57, which is 87 or
  // ERROR_INVALID_PARAMETER. E_OUTOFMEMORY leaves 14 in the same way, which is why the table has a
  // row for that number beside ERROR_NOT_ENOUGH_MEMORY (8).
  if ((value & 0xFFFF0000u) == 0x80070000u) return Win32Message(value & 0xFFFFu);
  // Failures of other facilities end here, even when their low word equals a Win32 code in the
  // table.
  return "";
}

}  // namespace platform::common
