#pragma once
// The registry database of one machine image (internal to platform/posix): a tree of keys and
// their values in SQLite. Every method answers with a Windows error code.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/errors.h"
#include "platform/registry.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::posix {

using KeyId = int64_t;

struct ListingStampValue {
  int64_t dataVersion = -1;  // the database's, moved on by other connections' commits
  int64_t ownChanges = -1;   // rows this connection has written, rolled back ones included
  int64_t rollbacks = -1;
  bool operator==(const ListingStampValue& o) const {
    return dataVersion == o.dataVersion && ownChanges == o.ownChanges && rollbacks == o.rollbacks;
  }
};

struct StoredValue {
  std::string name;
  DWORD type = REG_NONE;
  std::vector<uint8_t> data;
};

// Name used for lookups: Windows compares key and value names without regard to letter case.
std::string FoldRegistryName(const std::string& name);

class RegistryStore {
 public:
  // Opens the database of the image at machineRoot, creating the file and its tables when
  // missing. Null with error set when it cannot.
  static std::unique_ptr<RegistryStore> Open(const std::string& machineRoot, DWORD& error);
  ~RegistryStore();
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  // The row of a predefined root (HKEY_LOCAL_MACHINE, ...); 0 for any other handle.
  static KeyId RootKeyId(HKEY root);

  // A write transaction: the outermost one takes the database's write lock at once (so that
  // concurrent writers queue up instead of failing halfway); nested ones are savepoints.
  DWORD Begin();
  DWORD Commit();
  void Rollback();
  bool InTransaction() const { return depth_ > 0; }
  // A read snapshot: the reads up to the matching EndRead share one read transaction. A write
  // transaction begun inside ends it, and the snapshot takes a fresh one when the write is over.
  DWORD BeginRead();
  void EndRead();

  DWORD CheckKeyExists(KeyId id);  // ERROR_KEY_DELETED when it is gone
  DWORD FindChild(KeyId parent, const std::string& name, KeyId& child);  // ERROR_FILE_NOT_FOUND
  DWORD AddChild(KeyId parent, const std::string& name, KeyId& child);
  // Whether the key or one above it is marked read-only.
  DWORD IsReadOnly(KeyId id, bool& readOnly);
  // Whether any key below this one (not the key itself) is marked read-only.
  DWORD HasReadOnlyBelow(KeyId id, bool& readOnly);
  DWORD SetReadOnly(KeyId id, bool readOnly);

  DWORD CountSubkeys(KeyId id, DWORD& count);
  DWORD CountValues(KeyId id, DWORD& count);
  // Whole listings in one ordered scan each: subkey names in name order, value rows in creation
  // order. A listing holds for as long as ListingStamp gives the same stamp.
  DWORD ListSubkeys(KeyId id, std::vector<std::string>& names);
  DWORD ListValueRows(KeyId id, std::vector<int64_t>& rows);
  DWORD ValueInRow(int64_t row, StoredValue& value);  // ERROR_NO_MORE_ITEMS when the row is gone
  // Changes whenever the database may have changed: a commit of another connection, or any
  // write or rollback of this one.
  DWORD ListingStamp(ListingStampValue& stamp);
  DWORD GetValue(KeyId id, const std::string& name, StoredValue& value);  // ERROR_FILE_NOT_FOUND
  // Replaces an existing value in place (it keeps its position) or appends a new one.
  DWORD PutValue(KeyId id, const std::string& name, DWORD type, const uint8_t* data, size_t size);
  DWORD DeleteValue(KeyId id, const std::string& name);  // ERROR_FILE_NOT_FOUND
  // Deletes every key and value below the key, and the key itself when includeSelf is set.
  DWORD DeleteTree(KeyId id, bool includeSelf);

 private:
  explicit RegistryStore(sqlite3* db) : db_(db) {}
  DWORD Setup();
  sqlite3_stmt* Prepare(const char* sql);
  DWORD Exec(const char* sql, DWORD failure);
  // Whether the reads run in one snapshot of this connection's own, which nothing changes.
  bool InSnapshot() const { return readOpen_ && depth_ == 0; }
  DWORD OpenReadTransaction();
  DWORD PrefetchValuesBelow(KeyId id, const std::vector<KeyId>& children);
  void CloseReadTransaction();

  sqlite3* db_;
  std::map<const char*, sqlite3_stmt*> statements_;
  int depth_ = 0;
  int64_t rollbacks_ = 0;
  int readDepth_ = 0;
  bool readOpen_ = false;
  // What a snapshot has answered already; it cannot change until the snapshot ends.
  int64_t snapshotVersion_ = -1;
  std::unordered_map<std::string, KeyId> snapshotChildren_;  // by parent and folded name
  std::unordered_set<KeyId> snapshotKeys_;                    // known to exist
  std::unordered_set<KeyId> snapshotLeaves_;                  // known to have no subkeys
  std::map<int64_t, StoredValue> snapshotValues_;             // of the key listed last
  struct PrefetchedValue {
    int64_t row = 0;
    StoredValue value;
  };
  // Values of keys whose parent was listed, until the key's own values are listed.
  std::unordered_map<KeyId, std::vector<PrefetchedValue>> snapshotPrefetched_;
};

}  // namespace platform::posix
