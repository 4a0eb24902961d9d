/*
 * Words the place of an error for display, naming the line when one is known.
 */
#include "core/setup_error.h"

#include <fmt/format.h>

std::string CSetupError::DescribeWhere() const {
  if (m_strPath.empty() || m_strText.find(m_strPath) != std::string::npos) return std::string();
  if (m_nLine != 0) return fmt::format("File \"{}\", line {}", m_strPath, m_nLine);
  return fmt::format("Path \"{}\"", m_strPath);
}
