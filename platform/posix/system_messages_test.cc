/*
 * Checks the texts FormatSystemMessage gives for plain Win32 codes, for the same codes wrapped as
 * HRESULTs, and for codes that have no text. The first test compares exact texts from a table. The
 * second walks a long list of codes and asks only for some text, without a final line feed, that
 * is the same in both forms.
 */
#include <gtest/gtest.h>

#include "platform/errors.h"

using namespace platform;

// E_INVALIDARG is 0x80070057: its low word 0x57 is 87, ERROR_INVALID_PARAMETER, so both rows
// expect one text. A code without a text must give an empty string, not a substitute.
TEST(FormatSystemMessage, GivesWindowsTextsForWin32CodesAndTheirHResults) {
  struct Case {
    HRESULT code;
    const char* text;
  } cases[] = {
      {0, "The operation completed successfully."},
      {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
      {ERROR_ACCESS_DENIED, "Access is denied."},
      {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
      {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
      {ERROR_DIRECTORY, "The directory name is invalid."},
      {HResultFromWin32(ERROR_PATH_NOT_FOUND), "The system cannot find the path specified."},
      {E_INVALIDARG, "The parameter is incorrect."},
      {E_OUTOFMEMORY, "Not enough storage is available to complete this operation."},
      {E_FAIL, "Unspecified error"},
      {9999, ""},
      {static_cast<HRESULT>(0x80040154u), ""},  // another facility
  };
  // The streamed code tells which row failed, as all rows share this line.
  for (const Case& k : cases) EXPECT_EQ(FormatSystemMessage(k.code), k.text) << k.code;
}

TEST(FormatSystemMessage, KnowsEveryCodeThePlatformReports) {
  const DWORD codes[] = {
      ERROR_INVALID_FUNCTION, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
      ERROR_INVALID_HANDLE, ERROR_NOT_ENOUGH_MEMORY, ERROR_INVALID_DATA, ERROR_WRITE_FAULT,
      ERROR_READ_FAULT, ERROR_SHARING_VIOLATION, ERROR_HANDLE_EOF, ERROR_NOT_SUPPORTED,
      ERROR_FILE_EXISTS, ERROR_INVALID_PARAMETER, ERROR_DISK_FULL, ERROR_INSUFFICIENT_BUFFER,
      ERROR_INVALID_NAME, ERROR_MOD_NOT_FOUND, ERROR_PROC_NOT_FOUND, ERROR_NEGATIVE_SEEK,
      ERROR_DIR_NOT_EMPTY, ERROR_BAD_PATHNAME, ERROR_ALREADY_EXISTS, ERROR_BAD_EXE_FORMAT,
      ERROR_FILENAME_EXCED_RANGE, ERROR_FILE_TOO_LARGE, ERROR_MORE_DATA, ERROR_NO_MORE_ITEMS,
      ERROR_DIRECTORY, ERROR_ARITHMETIC_OVERFLOW, ERROR_NO_TOKEN, ERROR_BADDB, ERROR_BADKEY,
      ERROR_CANTOPEN, ERROR_CANTREAD, ERROR_CANTWRITE, ERROR_KEY_DELETED, ERROR_OLD_WIN_VERSION,
      ERROR_NOT_ALL_ASSIGNED, ERROR_PRIVILEGE_NOT_HELD, ERROR_RESOURCE_DATA_NOT_FOUND,
      ERROR_RESOURCE_TYPE_NOT_FOUND, ERROR_RESOURCE_NAME_NOT_FOUND,
  };
  for (DWORD code : codes) {
    std::string text = FormatSystemMessage(static_cast<HRESULT>(code));
    EXPECT_FALSE(text.empty()) << code;
    EXPECT_NE(text.back(), '\n') << code;
    // For example, 5 and 0x80070005 must both give the text of ERROR_ACCESS_DENIED.
    EXPECT_EQ(FormatSystemMessage(HResultFromWin32(code)), text) << code;
  }
}
