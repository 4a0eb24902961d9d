#pragma once
// The commands of glaven-pack; args are the words after the command's name.
#include <string>
#include <vector>

using Args = std::vector<std::string>;

// list FILE: the trailer and one line per record.
int RunList(const Args& args);
// verify FILE [--public-key DIR]: whether the signature over the program part holds.
int RunVerify(const Args& args);
// keygen DIR [--bits N] [--force]: a new key pair as private_key and public_key.
int RunKeygen(const Args& args);
// extract FILE DIR: the records meant for the image's system, written under DIR.
int RunExtract(const Args& args);
// build CONFIG_FOLDER --output FILE ...; sign EXE --key-folder DIR (the builder's two jobs).
int RunBuild(const Args& args);
int RunSign(const Args& args);

// Exit codes shared by the commands.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;      // the command ran and the answer is no (or it failed)
constexpr int kExitUsage = 2;       // bad usage; for list, verify, extract also: no package, damaged

struct CertificateTable;
// "code signature: Authenticode certificate table, N bytes at offset O" (", not at the end of
// the file" when the file goes on after it), or "code signature: none".
std::string CodeSignatureRow(const CertificateTable& table);

// True when args ask for the command's help.
bool WantsHelp(const Args& args);
