#pragma once
// The check of a product already running on the computer, asked of the product's driver
// through its control device, and the tidying-up after an update.
#include <string>

constexpr char kProductDeviceName[] = "\\\\.\\TARVEADM";
constexpr unsigned kProductQueryCode = 0x0022214B;
constexpr unsigned kProductAnswerSize = 514;

struct RunningProductCheck {
  bool bUpdateMode = false;
  // Not empty: the setup must refuse to run and show this text.
  std::string strMessage;
};

// Asks the device and compares its answer with the version of the program's own file.
// Leaves the process-wide update mode alone: the start-up stores the outcome.
RunningProductCheck QueryRunningProduct();
// The same against a given own version text; empty means it could not be had.
RunningProductCheck QueryRunningProduct(const std::string& ownVersionText);

// The device's answer ("Glaven 1.05.1025"); false when the device is missing or refuses.
bool QueryProductDevice(std::string& answer);

// "%d.%02d.%d" from the product version in the file's version information ("1.05.1025" for
// 1.5.0.1025); false when the file has none.
bool GetProductVersionText(const std::string& filePath, std::string& text);
// The version text of the running program's own file.
bool GetOwnProductVersionText(std::string& text);

// After a successful update: removes the start-menu folder of older versions and, when
// 1.05.1018 replaces 1.05.1017, resets "GlavenAlreadyStarted". Failures are ignored.
void FinishUpdate();
void FinishUpdate(const std::string& ownVersionText);

// Deletes everything inside folder (read-only entries too), leaving the folder itself; a file
// that cannot be deleted now is deleted at the next restart. False only when the folder cannot
// be listed.
bool DeleteFolderContents(const std::string& folder);
