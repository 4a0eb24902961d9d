/*
 * Checks the wording for result codes the system knows and for the two fallbacks, then the path
 * from a Win32 code.
 */
#include "core/error_text.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testing/temp_machine.h"

namespace {

TEST(ErrorMessageText, SystemTextOrItsFallbacks) {
  testing_support::TempMachine machine;  // an XP computer, with XP's texts
  // The dispatch number is the distance from 0x80040200: 0x8004FFFF gives 65535 - 512 = 65023. The
  // base itself would be number 0 and gets the unknown text instead.
  const std::vector<std::pair<platform::HRESULT, std::string>> cases = {
      {platform::HResultFromWin32(platform::ERROR_ACCESS_DENIED), "Access is denied."},
      {0, "The operation completed successfully."},
      {static_cast<platform::HRESULT>(0x80040201u), "IDispatch error #1"},
      {static_cast<platform::HRESULT>(0x8004FFFFu), "IDispatch error #65023"},
      {static_cast<platform::HRESULT>(0x80040200u), "Unknown error 0x80040200"},
      {static_cast<platform::HRESULT>(0x8BADF00Du), "Unknown error 0x8BADF00D"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(GetErrorMessageText(code), text) << code;
  // A Win32 code goes the same way, as its result code.
  EXPECT_EQ(GetWin32ErrorText(platform::ERROR_ACCESS_DENIED), "Access is denied.");
  // The conversion puts 0x8007 above the low 16 bits, so 0x7ABC shows up as 0x80077ABC.
  EXPECT_EQ(GetWin32ErrorText(0x7ABC), "Unknown error 0x80077ABC");
}

}  // namespace
