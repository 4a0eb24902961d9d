// glaven-machine reg: the image's registry in the syntax of Windows' reg.exe.
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "tools/machine/commands.h"
#include "tools/machine/reg_file.h"
#include "tools/machine/reg_key_name.h"
#include "tools/machine/reg_value_text.h"

using namespace platform;

namespace {

// reg.exe ends with 0 on success and 1 on any failure, bad syntax included.
constexpr int kRegFailure = 1;
constexpr const char* kDone = "The operation completed successfully.\n";

constexpr const char* kUsage =
    "glaven-machine reg OPERATION ...   (the image's registry, as reg.exe speaks it)\n"
    "  query KEY [/v NAME | /ve] [/s]\n"
    "  add KEY [/v NAME | /ve] [/t TYPE] [/s SEPARATOR] [/d DATA] [/f]\n"
    "      TYPE: REG_SZ (default), REG_EXPAND_SZ, REG_MULTI_SZ (strings split at \\0 or\n"
    "      SEPARATOR), REG_DWORD, REG_QWORD (decimal or 0x...), REG_BINARY, REG_NONE (hex digits)\n"
    "  delete KEY [/v NAME | /ve | /va] /f\n"
    "  export KEY FILE [/y]   a .reg file, \"Windows Registry Editor Version 5.00\"\n"
    "  import FILE            all of it in one transaction, or nothing\n"
    "  readonly KEY on|off    writes at and below KEY fail with \"Access is denied.\"\n"
    "  KEY: HKLM, HKCU, HKCR, HKU (or HKEY_LOCAL_MACHINE, ...) followed by \\SUBKEY\n"
    "  /f overwrites or deletes without asking; without it nothing is changed, since no one can\n"
    "  answer here.\n";

int Error(const std::string& message) {
  fmt::print(stderr, "ERROR: {}\n", message);
  return kRegFailure;
}

// For requests that are badly formed, so the usage text follows. Well-formed requests that cannot
// be carried out go through Error, without it.
int Syntax(const std::string& problem) {
  fmt::print(stderr, "ERROR: Invalid syntax. {}\n{}", problem, kUsage);
  return kRegFailure;
}

int Failed(LONG rc) { return Error(RegErrorText(static_cast<DWORD>(rc))); }

// A file's error in the system's words: a missing .reg file is no missing registry key.
std::string FileErrorText(DWORD code) {
  // The number stands in when the system has no text for the code.
  std::string text = FormatSystemMessage(HResultFromWin32(code));
  return text.empty() ? fmt::format("error {}", code) : text;
}

// Windows' limits, checked before anything is created: each key name at most 255 characters,
// a value name at most 16,383. Empty when the names fit.
constexpr size_t kMaxKeyNameChars = 255;
// The first bytes of a long name for a message, never cutting a character in two.
std::string Head(const std::string& name) {
  // Steps back while the cut would fall on a UTF-8 continuation byte. For a two-byte character at
  // offsets 31 and 32, n drops from 32 to 31 and the character is left out whole.
  size_t n = std::min<size_t>(name.size(), 32);
  while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  return name.substr(0, n);
}
constexpr size_t kMaxValueNameChars = 16383;
// Measures each part of subKey between backslashes in UTF-16 units, not bytes. For "A\B" the parts
// start at 0 and 2, then start becomes 4, past the size of 3, and the loop ends. A null valueName
// means that no value is to be written.
std::string NameLimitProblem(const RegKeyName& key, const std::string* valueName) {
  size_t start = 0;
  while (start <= key.subKey.size()) {
    size_t end = key.subKey.find('\\', start);
    if (end == std::string::npos) end = key.subKey.size();
    const size_t length = Utf16Length(std::string_view(key.subKey).substr(start, end - start));
    if (length > kMaxKeyNameChars)
      return fmt::format("The key name {}... has {} characters; a key name holds at most {}.",
                         Head(key.subKey.substr(start, end - start)), length, kMaxKeyNameChars);
    start = end + 1;
  }
  if (valueName && Utf16Length(*valueName) > kMaxValueNameChars)
    return fmt::format("The value name {}... has {} characters; a value name holds at most {}.",
                       Head(*valueName), Utf16Length(*valueName), kMaxValueNameChars);
  return std::string();
}

// The words after the operation: positional arguments and /options (or -options), any case.
struct RegArgs {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;  // /v NAME, /t TYPE, ...
  std::set<std::string> flags;                // /f, /ve, ...
  // Looks in both containers, so callers need not know whether an option carries a value.
  bool Has(const std::string& name) const { return flags.count(name) || values.count(name); }
};

// withValue and flags hold the option names that the operation accepts, in lower case and without
// the leading character. On failure problem is set and out may be partly filled.
bool ParseArgs(const Args& args, const std::set<std::string>& withValue,
               const std::set<std::string>& flags, RegArgs& out, std::string& problem) {
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& word = args[i];
    // A word of fewer than two characters has no option name, so a lone "-" stays positional.
    std::string name = word.size() >= 2 ? ToLowerAscii(word.substr(1)) : std::string();
    // known settles only words with a slash: an unknown "/x" is taken as a name, while an unknown
    // "-x" goes on to the error below.
    bool known = withValue.count(name) || flags.count(name);
    // A host path such as /tmp/x.reg is a name, not an option.
    if (word.size() < 2 || (word[0] != '/' && word[0] != '-') || (word[0] == '/' && !known)) {
      out.positional.push_back(word);
      continue;
    }
    // Names are already in lower case, so "/v a -V b" is caught as a repetition.
    if (out.Has(name)) {
      problem = fmt::format("{} is given twice.", word);
      return false;
    }
    if (withValue.count(name)) {
      if (i + 1 >= args.size()) {
        problem = fmt::format("{} needs a value.", word);
        return false;
      }
      // The next word is taken as it stands, even with a leading dash or slash, so "/d -5" gives
      // the data "-5".
      out.values[name] = args[++i];
    } else if (flags.count(name)) {
      out.flags.insert(name);
    } else {
      problem = fmt::format("{} is not an option of reg {}.", word, args[0]);
      return false;
    }
  }
  return true;
}

// Requires exactly count positional words and parses the first as the key. With a count of 2 the
// caller reads the second itself.
bool OneKey(const RegArgs& a, size_t count, RegKeyName& key, std::string& problem) {
  if (a.positional.size() != count) {
    problem = a.positional.empty() ? "The key name is missing." : "Too many names.";
    return false;
  }
  return ParseRegKeyName(a.positional[0], key, problem);
}

struct Value {
  std::string name;
  DWORD type = 0;
  std::vector<uint8_t> data;
};

// Enumerates by index, asking twice for each value: with a null buffer for the size, then for the
// bytes. Both callers hold a RegReadSnapshot meanwhile, as the indices and sizes must not change
// between calls. On an error the values read so far stay in the vector.
LONG ReadValues(HKEY key, std::vector<Value>& values) {
  for (DWORD i = 0;; ++i) {
    Value v;
    // Room for the longest value name, 16,383 characters, and its terminator.
    DWORD chars = 16384, size = 0;
    LONG rc = RegEnumValue(key, i, v.name, chars, &v.type, nullptr, &size);
    // Running out of items is the normal end of the loop, so it is turned into success.
    if (rc == (LONG)ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS) return rc;
    v.data.resize(size);
    chars = 16384;
    if ((rc = RegEnumValue(key, i, v.name, chars, &v.type, v.data.data(), &size))) return rc;
    v.data.resize(size);
    values.push_back(std::move(v));
  }
}

LONG ReadSubkeys(HKEY key, std::vector<std::string>& names) {
  for (DWORD i = 0;; ++i) {
    std::string name;
    LONG rc = RegEnumKey(key, i, name);
    if (rc == (LONG)ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS) return rc;
    names.push_back(name);
  }
}

// An empty name is the key's default value and is shown as "(Default)".
std::string ValueLine(const std::string& name, DWORD type, const std::vector<uint8_t>& data) {
  return fmt::format("    {}    {}    {}\n", name.empty() ? "(Default)" : name, RegTypeName(type),
                     FormatRegData(type, data));
}

// One key's block of a query: its name, then its values (all, or the one asked for).
// matched counts the values printed.
LONG QueryKey(const RegKeyName& key, const std::string* only, bool recurse, std::string& out,
              int& matched) {
  // Values and subkey names are all read before out is touched, so an error in this key adds
  // nothing of it. The recursion appends to the same out and matched.
  RegKey h;
  if (LONG rc = RegOpenKeyEx(key.root, key.subKey, KEY_READ, h.Receive())) return rc;
  std::vector<Value> values;
  std::vector<std::string> subkeys;
  LONG rc = ReadValues(h.Get(), values);
  if (rc == ERROR_SUCCESS) rc = ReadSubkeys(h.Get(), subkeys);
  h.Close();  // not held while the subkeys are queried
  if (rc != ERROR_SUCCESS) return rc;

  std::string lines;
  for (const Value& v : values) {
    if (only && !EqualsNoCase(v.name, *only)) continue;
    lines += ValueLine(v.name, v.type, v.data);
    ++matched;
  }
  // In a search for one value, a key without a match leaves no block; a plain query shows the key
  // even if it has no values.
  if (!only || !lines.empty()) out += key.display + "\n" + lines + "\n";
  for (const std::string& name : subkeys) {
    RegKeyName sub = SubkeyName(key, name);
    if (!recurse) {
      // Without recursion the subkeys are only named, one level deep.
      if (!only) out += sub.display + "\n";
    } else if ((rc = QueryKey(sub, only, true, out, matched))) {
      // The first subkey that cannot be read ends the whole query.
      return rc;
    }
  }
  return ERROR_SUCCESS;
}

// Gathers the listing in out and prints it only when everything has been read, so a failed query
// writes nothing but its error.
int Query(const Args& args) {
  RegArgs a;
  std::string problem;
  RegKeyName key;
  if (!ParseArgs(args, {"v"}, {"ve", "s"}, a, problem) || !OneKey(a, 1, key, problem))
    return Syntax(problem);
  if (a.Has("v") && a.Has("ve")) return Syntax("/v and /ve exclude each other.");
  // The empty name stands for the default value, which is how /ve works without a name of its own.
  std::string name = a.Has("v") ? a.values["v"] : std::string();
  bool oneValue = a.Has("v") || a.Has("ve");

  std::string out = "\n";
  const RegReadSnapshot snapshot;  // the whole listing shows one state of the registry
  // One value of one key is read directly. Everything else, a search for a value with /s included,
  // goes through QueryKey.
  if (oneValue && !a.Has("s")) {
    RegKey h;
    if (LONG rc = RegOpenKeyEx(key.root, key.subKey, KEY_READ, h.Receive())) return Failed(rc);
    DWORD type = 0, size = 0;
    LONG rc = RegQueryValueEx(h.Get(), name, &type, nullptr, &size);
    std::vector<uint8_t> data(size);
    if (rc == ERROR_SUCCESS) rc = RegQueryValueEx(h.Get(), name, &type, data.data(), &size);
    h.Close();
    // An unset default value is an answer and ends with status 0, while a missing named value is a
    // failure.
    if (rc == (LONG)ERROR_FILE_NOT_FOUND && name.empty()) {
      out += key.display + "\n    (Default)    REG_SZ    (value not set)\n\n";
    } else if (rc != ERROR_SUCCESS) {
      return Failed(rc);
    } else {
      data.resize(size);
      out += key.display + "\n" + ValueLine(name, type, data) + "\n";
    }
  } else {
    int matched = 0;
    if (LONG rc = QueryKey(key, oneValue ? &name : nullptr, a.Has("s"), out, matched))
      return Failed(rc);
    // QueryKey succeeds even if no key had the value, so an empty search is turned into an error
    // here.
    if (oneValue && matched == 0) return Failed(ERROR_FILE_NOT_FOUND);
  }
  fmt::print("{}", out);
  return 0;
}

// Syntax, type, data and name lengths are all checked before RegCreateKeyEx, so a request refused
// for one of them leaves no new key behind.
int Add(const Args& args) {
  RegArgs a;
  std::string problem;
  RegKeyName key;
  if (!ParseArgs(args, {"v", "t", "s", "d"}, {"ve", "f"}, a, problem) ||
      !OneKey(a, 1, key, problem))
    return Syntax(problem);
  if (a.Has("v") && a.Has("ve")) return Syntax("/v and /ve exclude each other.");
  DWORD type = REG_SZ;
  if (a.Has("t") && !RegTypeFromName(a.values["t"], type))
    return Syntax(fmt::format("{} is not a type that reg add writes.", a.values["t"]));
  // These are two characters, a backslash and a zero, not a null byte: REG_MULTI_SZ data typed as
  // a\0b becomes the strings a and b.
  std::string separator = "\\0";
  if (a.Has("s")) {
    separator = a.values["s"];
    if (Utf16Length(separator) != 1) return Syntax("The separator of /s is one character.");
  }
  // A bare "add KEY" only creates the key. Giving /t or /d without a name writes the default
  // value; /s or /f alone writes none.
  bool writesValue = a.Has("v") || a.Has("ve") || a.Has("t") || a.Has("d");
  std::vector<uint8_t> data;
  // If /d is absent, the map lookup yields an empty string, and ParseRegData decides whether the
  // type accepts it.
  if (writesValue && !ParseRegData(type, a.values["d"], separator, data, problem))
    return Error(problem);

  const std::string valueName = a.Has("v") ? a.values["v"] : std::string();
  problem = NameLimitProblem(key, writesValue ? &valueName : nullptr);
  if (!problem.empty()) return Error(problem + " Nothing was added.");

  RegKey h;
  // The check for an existing value needs query access and the write needs set access; only
  // creating the key needs neither.
  DWORD access = writesValue ? KEY_QUERY_VALUE | KEY_SET_VALUE : KEY_READ;
  if (LONG rc = RegCreateKeyEx(key.root, key.subKey, REG_OPTION_NON_VOLATILE, access, h.Receive(), nullptr))
    return Failed(rc);
  LONG rc = ERROR_SUCCESS;
  if (writesValue) {
    std::string name = a.Has("v") ? a.values["v"] : std::string();
    DWORD size = 0;
    // Type and data are passed as null because only the value's existence matters here.
    if (!a.Has("f") && RegQueryValueEx(h.Get(), name, nullptr, nullptr, &size) == ERROR_SUCCESS) {
      // reg.exe would ask; nobody can answer here, so nothing is overwritten without /f.
      return Error(fmt::format("The value {} already exists in {}; add /f to overwrite it.",
                               name.empty() ? "(Default)" : name, key.display));
    }
    rc = RegSetValueEx(h.Get(), name, type, data.data(), static_cast<DWORD>(data.size()));
  }
  h.Close();
  if (rc != ERROR_SUCCESS) return Failed(rc);
  fmt::print("{}", kDone);
  return 0;
}

// Deletes a whole key, one value or all values of a key. The conflicting options, the root key and
// a missing /f are refused before anything is opened.
int Delete(const Args& args) {
  RegArgs a;
  std::string problem;
  RegKeyName key;
  if (!ParseArgs(args, {"v"}, {"ve", "va", "f"}, a, problem) || !OneKey(a, 1, key, problem))
    return Syntax(problem);
  // Adding the bools counts the options given: "/v x /va" makes 1 + 0 + 1 = 2 and is refused.
  if (a.Has("v") + a.Has("ve") + a.Has("va") > 1)
    return Syntax("/v, /ve and /va exclude each other.");
  bool values = a.Has("v") || a.Has("ve") || a.Has("va");
  // Only the root key itself is protected; values directly in it can still be deleted with /v, /ve
  // or /va.
  if (!values && key.subKey.empty())
    return Error(fmt::format("Invalid key name: the root key {} cannot be deleted.", key.display));
  if (!a.Has("f"))
    return Error(fmt::format(
        "Nothing was deleted: reg delete {} needs /f, since no one can confirm it here.",
        key.display));
  LONG rc = ERROR_SUCCESS;
  if (!values) {
    // Without a value option the key goes with its values and subkeys.
    rc = RegDeleteTree(key.root, key.subKey);
  } else {
    RegKey h;
    if ((rc = RegOpenKeyEx(key.root, key.subKey, KEY_QUERY_VALUE | KEY_SET_VALUE, h.Receive())))
      return Failed(rc);
    if (a.Has("va")) {
      // The names are gathered first because deleting during an enumeration by index would shift
      // the later values and skip some. The inner block ends the snapshot before the transaction
      // begins.
      std::vector<Value> all;
      {
        const RegReadSnapshot snapshot;
        rc = ReadValues(h.Get(), all);
      }
      // The transaction makes /va all or nothing: the first failed deletion undoes the earlier
      // ones, and its code stays in rc to be reported.
      if (rc == ERROR_SUCCESS && (rc = RegBeginTransaction()) == ERROR_SUCCESS) {
        for (const Value& v : all)
          if ((rc = RegDeleteValue(h.Get(), v.name))) break;
        if (rc == ERROR_SUCCESS) {
          rc = RegCommitTransaction();
        } else {
          RegRollbackTransaction();
        }
      }
    } else {
      rc = RegDeleteValue(h.Get(), a.Has("v") ? a.values["v"] : std::string());
    }
  }
  if (rc != ERROR_SUCCESS) return Failed(rc);
  fmt::print("{}", kDone);
  return 0;
}

int Export(const Args& args) {
  RegArgs a;
  std::string problem;
  RegKeyName key;
  if (!ParseArgs(args, {}, {"y"}, a, problem) || !OneKey(a, 2, key, problem))
    return Syntax(problem);
  const std::string& file = a.positional[1];
  if (!a.Has("y") && GetFileAttributes(file) != INVALID_FILE_ATTRIBUTES)
    return Error(fmt::format("{} already exists; add /y to overwrite it.", file));
  // The export is built in memory first, so if the registry cannot be read, a file already there
  // keeps its content.
  std::vector<uint8_t> bytes;
  {
    const RegReadSnapshot snapshot;  // the file holds one state of the registry
    if (!ExportRegFile(key, bytes, problem)) return Error(problem);
  }
  // The snapshot has ended by now and is not held during the file write.
  if (!WriteWholeFile(file, bytes.data(), bytes.size()))
    return Error(fmt::format("Cannot write {}: {}", file, FileErrorText(GetLastError())));
  fmt::print("{}", kDone);
  return 0;
}

int Import(const Args& args) {
  RegArgs a;
  std::string problem;
  if (!ParseArgs(args, {}, {}, a, problem)) return Syntax(problem);
  if (a.positional.size() != 1) return Syntax("reg import takes one file name.");
  const std::string& file = a.positional[0];
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(file, bytes))
    return Error(fmt::format("Cannot read {}: {}", file, FileErrorText(GetLastError())));
  std::vector<RegFileOp> ops;
  // The whole file must parse before ApplyRegFile runs, so a syntax error in its last line still
  // changes nothing. Both steps explain a failure through problem.
  if (!ParseRegFile(bytes, ops, problem) || !ApplyRegFile(ops, problem))
    return Error(fmt::format("{}: {} (nothing was imported)", file, problem));
  fmt::print("{}", kDone);
  return 0;
}

int ReadOnly(const Args& args) {
  RegArgs a;
  std::string problem;
  RegKeyName key;
  if (!ParseArgs(args, {}, {}, a, problem) || !OneKey(a, 2, key, problem)) return Syntax(problem);
  const std::string& state = a.positional[1];
  // Unlike operation and option names, the state must be in lower case: "ON" is refused.
  if (state != "on" && state != "off") return Syntax("reg readonly takes on or off after the key.");
  if (LONG rc = RegSetReadOnly(key.root, key.subKey, state == "on")) return Failed(rc);
  fmt::print("{}", kDone);
  return 0;
}

}  // namespace

// Finds the operation's handler and returns its status, which becomes that of the reg command.
int RunReg(const Args& args) {
  if (args.empty()) return Syntax("The operation is missing.");
  // Help is looked for among all words before an operation starts, so "delete KEY /f /?" prints
  // the usage and deletes nothing.
  for (const std::string& arg : args) {
    if (arg == "/?" || arg == "-?" || arg == "--help" || arg == "-h") {
      fmt::print("{}", kUsage);
      return 0;
    }
  }
  struct Operation {
    const char* name;
    int (*run)(const Args&);
  };
  // Each handler gets args whole, with the operation still at index 0; ParseArgs therefore starts
  // at 1 and can name the operation in its messages.
  static const Operation kOperations[] = {
      {"query", Query},   {"add", Add},       {"delete", Delete},
      {"export", Export}, {"import", Import}, {"readonly", ReadOnly},
  };
  // Operation names match in any case, so "QUERY" works as "query" does.
  for (const Operation& op : kOperations)
    if (EqualsNoCase(args[0], op.name)) return op.run(args);
  return Syntax(fmt::format("{} is not an operation of reg.", args[0]));
}
