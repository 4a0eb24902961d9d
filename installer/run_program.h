#pragma once
// Starting the product's helper programs, and writing out the programs this one carries.
#include <functional>
#include <string>

// Starts the command line (its first token names the program), hidden, and waits for the
// process to end when wait is set, calling whileWaiting (when given) as platform::Process::Wait
// says, so that a window keeps painting. The exit code is not read. False when the command line
// has 260 characters or more (ERROR_FILENAME_EXCED_RANGE) or the process cannot be started; the
// last error tells why.
bool RunProgram(const std::string& commandLine, bool wait,
                const std::function<void()>& whileWaiting = {});

// The command line that runs programPath, quoted when it holds blanks (an unquoted
// "C:\Program Files\..." would run "C:\Program" when such a file exists), followed by the
// arguments, if any.
std::string MakeCommandLine(const std::string& programPath, const std::string& arguments = "");

// Writes the resource (type, number) of the running program to path, replacing an existing
// file. False with the last error when the resource is missing or the file cannot be written.
bool ExtractResourceToFile(const std::string& type, int number, const std::string& path);
