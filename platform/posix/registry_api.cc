// The Reg* functions over the registry database of the image in use, with a table of open keys.
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/machine.h"
#include "platform/posix/registry_store.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace platform {

using posix::KeyId;
using posix::RegistryStore;
using posix::StoredValue;

namespace {

// These are the Windows access-mask bits. The generic ones are only request shorthands:
// MapGenericAccess turns them into key rights before a handle stores its access.
constexpr DWORD kDelete = 0x00010000;
constexpr DWORD kWriteDac = 0x00040000;
constexpr DWORD kWriteOwner = 0x00080000;
constexpr DWORD kKeyCreateLink = 0x0020;
constexpr DWORD kMaximumAllowed = 0x02000000;
constexpr DWORD kGenericAll = 0x10000000;
constexpr DWORD kGenericExecute = 0x20000000;
constexpr DWORD kGenericWrite = 0x40000000;
constexpr DWORD kGenericRead = 0x80000000;
// The rights that a read-only key refuses.
constexpr DWORD kWriteRights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | kKeyCreateLink | kDelete | kWriteDac | kWriteOwner;

// Both limits are compared with Utf16Length, so they count UTF-16 units, not bytes. The key limit
// holds for one path component: a part of 255 units passes and one of 256 fails, however long the
// whole path is.
constexpr size_t kMaxKeyNameChars = 255;
constexpr size_t kMaxValueNameChars = 16383;

// A handle is good only while its generation equals that of RegistryState. The access is fixed
// when the key is opened, so calls that write look up the read-only flag again.
struct OpenKey {
  uint64_t generation;
  KeyId id;
  DWORD access;
};

// A handle's listings of its key, each taken in one ordered scan and used for as long as the
// database stays as it was: enumerating index 0, 1, 2, ... costs one scan, not one per index,
// and answers what a fresh scan at each index would.
struct KeyListing {
  // Zero matches no open store, because CurrentStore raises the generation to 1 before the first
  // one opens. ListingOf therefore resets a fresh listing before its first use.
  uint64_t generation = 0;
  KeyId id = 0;
  posix::ListingStampValue subkeysStamp, valuesStamp;  // never equal to a real stamp at first
  std::vector<std::string> subkeys;
  // Values are kept as row numbers only; RegEnumValue fetches a row's name and bytes when its
  // index is asked for.
  std::vector<int64_t> valueRows;
  // The value read last, for the second call at the same index (size first, then the bytes).
  int64_t lastRow = -1;
  posix::ListingStampValue lastStamp;
  StoredValue lastValue;
};

// One database per process, reopened when the process turns to another image; handles of the
// earlier image then answer ERROR_INVALID_HANDLE.
struct RegistryState {
  std::string root;
  std::unique_ptr<RegistryStore> store;
  uint64_t generation = 0;
  std::map<HKEY, OpenKey> handles;
  std::map<HKEY, KeyListing> listings;  // of the handles enumerated so far
  // Numbers grow by 4 from here and are not handed out again after a close, so a closed handle
  // does not come to mean another key.
  HKEY nextHandle = 0x1000;
};

RegistryState& State() {
  static RegistryState state;
  return state;
}

// Every failure that passes through here also becomes the thread's last error; success leaves the
// earlier last error as it was.
LONG Result(DWORD code) {
  if (code != ERROR_SUCCESS) SetLastError(code);
  return static_cast<LONG>(code);
}

// Returns the store of the selected image and reopens it when MachineRoot has changed. The pointer
// belongs to RegistryState and dies at the next change of image, so callers fetch it anew in each
// call.
RegistryStore* CurrentStore(DWORD& error) {
  RegistryState& s = State();
  const std::string& root = MachineRoot();
  if (s.store && s.root == root) return s.store.get();
  // The root is cleared along with the store, so a failed open is tried again on the next call.
  // The generation rises on each attempt: going from image A to B and back to A gives 1, 2, 3, and
  // handles opened under 1 stay invalid.
  s.store.reset();
  s.root.clear();
  ++s.generation;
  if (root.empty()) {
    error = ERROR_CANTOPEN;
    return nullptr;
  }
  s.store = RegistryStore::Open(root, error);
  if (!s.store) return nullptr;
  s.root = root;
  return s.store.get();
}

// Predefined roots are recognised by number, carry full access and never expire. Other handles
// must be in the table and belong to the current generation.
DWORD Resolve(HKEY key, KeyId& id, DWORD& access) {
  if (KeyId root = RegistryStore::RootKeyId(key)) {
    id = root;
    access = KEY_ALL_ACCESS;
    return ERROR_SUCCESS;
  }
  RegistryState& s = State();
  auto it = s.handles.find(key);
  if (it == s.handles.end() || it->second.generation != s.generation) return ERROR_INVALID_HANDLE;
  id = it->second.id;
  access = it->second.access;
  return ERROR_SUCCESS;
}

// The store and the key behind a handle, with the right that the operation needs.
DWORD Prepare(HKEY key, DWORD needed, RegistryStore*& store, KeyId& id, DWORD* granted = nullptr) {
  DWORD e = ERROR_SUCCESS;
  // The store must come before Resolve: CurrentStore may raise the generation, and a handle of the
  // earlier image would otherwise still pass.
  store = CurrentStore(e);
  if (!store) return e;
  DWORD access = 0;
  if ((e = Resolve(key, id, access))) return e;
  // Every needed bit must be present. With needed 0 this always passes, and the caller checks
  // rights by itself.
  if ((access & needed) != needed) return ERROR_ACCESS_DENIED;
  if (granted) *granted = access;
  return ERROR_SUCCESS;
}

// Listings are keyed by handle, and a predefined root keeps its number across images. The
// generation check is what stops such a root from answering with names of the earlier image.
KeyListing& ListingOf(HKEY key, KeyId id) {
  RegistryState& s = State();
  KeyListing& listing = s.listings[key];
  if (listing.generation != s.generation || listing.id != id) {
    listing = KeyListing();
    listing.generation = s.generation;
    listing.id = id;
  }
  return listing;
}

// Brings one of the handle's listings up to date with the database.
template <typename Rows, typename Scan>
DWORD Refresh(RegistryStore& store, posix::ListingStampValue& stamp, Rows& rows, Scan&& scan) {
  // The stamp is read before the scan. If the database changes in between, the saved stamp is
  // older than the rows and the next call scans again; a stamp read afterwards could mark old rows
  // as current.
  posix::ListingStampValue now;
  if (DWORD e = store.ListingStamp(now)) return e;
  if (stamp == now) return ERROR_SUCCESS;
  // While the scan runs, the listing counts as never taken, so rows left by a failed scan are not
  // used later.
  stamp = posix::ListingStampValue();
  if (DWORD e = scan(rows)) return e;
  stamp = now;
  return ERROR_SUCCESS;
}

HKEY NewHandle(KeyId id, DWORD access) {
  RegistryState& s = State();
  HKEY h = s.nextHandle;
  s.nextHandle += 4;
  s.handles[h] = OpenKey{s.generation, id, access};
  return h;
}

// Keeps the low 24 bits and adds the key rights that the generic bits stand for. For example,
// generic read with generic write is 0xC0000000: the mask leaves 0, then KEY_READ and KEY_WRITE
// are added.
DWORD MapGenericAccess(DWORD access) {
  DWORD mapped = access & 0x00FFFFFF;
  if (access & kGenericRead) mapped |= KEY_READ;
  if (access & kGenericExecute) mapped |= KEY_READ;
  if (access & kGenericWrite) mapped |= KEY_WRITE;
  if (access & (kGenericAll | kMaximumAllowed)) mapped |= KEY_ALL_ACCESS;
  return mapped & ~kMaximumAllowed;
}

// "A\B\C" -> {"A", "B", "C"}; a trailing backslash is allowed, an empty component is not.
DWORD SplitKeyPath(const std::string& path, std::vector<std::string>& parts) {
  parts.clear();
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    // Two backslashes in a row or a leading one end up here, since the next separator sits right
    // at start. For "A\B\" start becomes 4, the length of the path, and the loop ends with two
    // parts. An empty path gives no parts, which callers take as the key itself.
    if (end == start) return ERROR_BAD_PATHNAME;
    std::string part = path.substr(start, end - start);
    if (Utf16Length(part) > kMaxKeyNameChars) return ERROR_INVALID_PARAMETER;
    parts.push_back(std::move(part));
    start = end + 1;
  }
  return ERROR_SUCCESS;
}

// Follows parts from a key as far as they exist; found is the number of parts matched.
DWORD Walk(RegistryStore& store, KeyId from, const std::vector<std::string>& parts, size_t& found,
           KeyId& id) {
  // A missing part is no error here, so callers must compare found with the number of parts. For
  // "A\B\C" where only A exists, found is 1 and id is that of A, the place where RegCreateKeyEx
  // goes on adding.
  id = from;
  for (found = 0; found < parts.size(); ++found) {
    KeyId child = 0;
    DWORD e = store.FindChild(id, parts[found], child);
    if (e == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (e) return e;
    id = child;
  }
  return ERROR_SUCCESS;
}

// Runs body inside one write transaction (a savepoint when a batch is open).
template <typename Body>
DWORD InWriteTransaction(RegistryStore& store, Body&& body) {
  // A failing body undoes everything it did, so callers can return an error after several writes.
  // The body must return its errors, because only its result decides between rollback and commit.
  if (DWORD e = store.Begin()) return e;
  DWORD e = body();
  if (e != ERROR_SUCCESS) {
    store.Rollback();
    return e;
  }
  return store.Commit();
}

// Copies stored bytes out the way RegQueryValueEx does.
DWORD CopyOut(const StoredValue& value, DWORD* type, void* data, DWORD* size) {
  // A null data pointer asks for the size alone and succeeds. For a 10-byte value and a buffer of
  // 4, size becomes 10, no bytes are copied and the answer is ERROR_MORE_DATA; type is filled in
  // either way.
  if (data && !size) return ERROR_INVALID_PARAMETER;
  if (type) *type = value.type;
  DWORD needed = static_cast<DWORD>(value.data.size());
  if (!size) return ERROR_SUCCESS;
  if (data) {
    if (*size < needed) {
      *size = needed;
      return ERROR_MORE_DATA;
    }
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (needed) std::memcpy(data, value.data.data(), needed);
  }
  *size = needed;
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegCreateKeyEx(HKEY root, const std::string& subKey, DWORD options, DWORD access, HKEY& result,
                    DWORD* disposition) {
  std::vector<std::string> parts;
  if (DWORD e = SplitKeyPath(subKey, parts)) return Result(e);
  RegistryStore* store = nullptr;
  KeyId base = 0;
  DWORD baseAccess = 0;
  if (DWORD e = Prepare(root, 0, store, base, &baseAccess)) return Result(e);
  access = MapGenericAccess(access);

  KeyId id = 0;
  bool created = false;
  // Looking up the path, checking the flag and adding the keys share one transaction, so a failure
  // halfway leaves none of the new keys behind.
  DWORD rc = InWriteTransaction(*store, [&]() -> DWORD {
    if (DWORD e = store->CheckKeyExists(base)) return e;
    size_t found = 0;
    if (DWORD e = Walk(*store, base, parts, found, id)) return e;
    bool readOnly = false;
    if (DWORD e = store->IsReadOnly(id, readOnly)) return e;
    // The whole path exists, so this is a plain open: a read-only key can still be opened for
    // reading, but not with any write right.
    if (found == parts.size()) return readOnly && (access & kWriteRights) ? ERROR_ACCESS_DENIED : 0;
    // Making a key is a write below its parent; directly below the handle it needs that right.
    if (readOnly || (found == 0 && !(baseAccess & KEY_CREATE_SUB_KEY))) return ERROR_ACCESS_DENIED;
    for (size_t i = found; i < parts.size(); ++i) {
      // AddChild gets id as the parent and stores the new key there, so each round goes one level
      // deeper and id ends as the last key.
      if (DWORD e = store->AddChild(id, parts[i], id)) return e;
    }
    created = true;
    return ERROR_SUCCESS;
  });
  if (rc) return Result(rc);
  // The handle is made only after the commit, so a failed call leaves result untouched and no
  // entry in the table.
  result = NewHandle(id, access);
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

LONG RegOpenKeyEx(HKEY root, const std::string& subKey, DWORD access, HKEY& result) {
  std::vector<std::string> parts;
  if (DWORD e = SplitKeyPath(subKey, parts)) return Result(e);
  RegistryStore* store = nullptr;
  KeyId id = 0;
  if (DWORD e = Prepare(root, 0, store, id)) return Result(e);
  if (DWORD e = store->CheckKeyExists(id)) return Result(e);
  size_t found = 0;
  if (DWORD e = Walk(*store, id, parts, found, id)) return Result(e);
  if (found < parts.size()) return Result(ERROR_FILE_NOT_FOUND);
  access = MapGenericAccess(access);
  // The read-only flag matters only when a write right is requested.
  if (access & kWriteRights) {
    bool readOnly = false;
    if (DWORD e = store->IsReadOnly(id, readOnly)) return Result(e);
    if (readOnly) return Result(ERROR_ACCESS_DENIED);
  }
  result = NewHandle(id, access);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (RegistryStore::RootKeyId(key)) return ERROR_SUCCESS;
  // The listing goes with the handle. The generation is not checked, so handles of an earlier
  // image can still be closed.
  State().listings.erase(key);
  return Result(State().handles.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE);
}

LONG RegSetValueEx(HKEY key, const std::string& name, DWORD type, const void* data, DWORD size) {
  RegistryStore* store = nullptr;
  KeyId id = 0;
  if (DWORD e = Prepare(key, KEY_SET_VALUE, store, id)) return Result(e);
  // Null data with size 0 is accepted and stores an empty value.
  if ((!data && size) || Utf16Length(name) > kMaxValueNameChars)
    return Result(ERROR_INVALID_PARAMETER);
  return Result(InWriteTransaction(*store, [&]() -> DWORD {
    bool readOnly = false;
    // The handle may have gained its write right before RegSetReadOnly marked the key, so the flag
    // is read again inside the transaction that writes.
    if (DWORD e = store->IsReadOnly(id, readOnly)) return e;
    if (readOnly) return ERROR_ACCESS_DENIED;
    return store->PutValue(id, name, type, static_cast<const uint8_t*>(data), size);
  }));
}

LONG RegQueryValueEx(HKEY key, const std::string& name, DWORD* type, void* data, DWORD* size) {
  RegistryStore* store = nullptr;
  KeyId id = 0;
  if (DWORD e = Prepare(key, KEY_QUERY_VALUE, store, id)) return Result(e);
  if (data && !size) return Result(ERROR_INVALID_PARAMETER);
  if (DWORD e = store->CheckKeyExists(id)) return Result(e);
  StoredValue value;
  if (DWORD e = store->GetValue(id, name, value)) return Result(e);
  return Result(CopyOut(value, type, data, size));
}

LONG RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* values) {
  RegistryStore* store = nullptr;
  KeyId id = 0;
  if (DWORD e = Prepare(key, KEY_QUERY_VALUE, store, id)) return Result(e);
  if (DWORD e = store->CheckKeyExists(id)) return Result(e);
  DWORD count = 0;
  // Either pointer may be null to skip that count.
  if (subKeys) {
    if (DWORD e = store->CountSubkeys(id, count)) return Result(e);
    *subKeys = count;
  }
  if (values) {
    if (DWORD e = store->CountValues(id, count)) return Result(e);
    *values = count;
  }
  return ERROR_SUCCESS;
}

LONG RegEnumValue(HKEY key, DWORD index, std::string& name, DWORD& nameChars, DWORD* type,
                  void* data, DWORD* size) {
  RegistryStore* store = nullptr;
  KeyId id = 0;
  if (DWORD e = Prepare(key, KEY_QUERY_VALUE, store, id)) return Result(e);
  if (data && !size) return Result(ERROR_INVALID_PARAMETER);
  if (DWORD e = store->CheckKeyExists(id)) return Result(e);
  KeyListing& listing = ListingOf(key, id);
  StoredValue value;
  // A row can vanish between the stamp and its read (another process deleting the value): the
  // listing is then taken again.
  for (DWORD e = ERROR_NO_MORE_ITEMS; e == ERROR_NO_MORE_ITEMS;) {
    e = Refresh(*store, listing.valuesStamp, listing.valueRows,
                [&](std::vector<int64_t>& rows) { return store->ListValueRows(id, rows); });
    if (e) return Result(e);
    if (index >= listing.valueRows.size()) return Result(ERROR_NO_MORE_ITEMS);
    const int64_t row = listing.valueRows[index];
    if (row == listing.lastRow && listing.lastStamp == listing.valuesStamp) {
      value = listing.lastValue;
      break;
    }
    e = store->ValueInRow(row, value);
    if (e == ERROR_NO_MORE_ITEMS) listing.valuesStamp = posix::ListingStampValue();
    else if (e) return Result(e);
  }
  // The value is remembered before the length checks, so a caller that gets ERROR_MORE_DATA and
  // retries with larger buffers is served without another read. After a cache hit nothing needs
  // storing.
  if (listing.lastRow != listing.valueRows[index] || !(listing.lastStamp == listing.valuesStamp)) {
    listing.lastRow = listing.valueRows[index];
    listing.lastStamp = listing.valuesStamp;
    listing.lastValue = value;
  }
  size_t length = Utf16Length(value.name);
  // On entry nameChars is the room including a terminator, on return the length without it: a name
  // of 5 units needs at least 6 and reports 5. When it does not fit, name and nameChars stay
  // unchanged.
  if (length + 1 > nameChars) return Result(ERROR_MORE_DATA);
  name = value.name;
  nameChars = static_cast<DWORD>(length);
  return Result(CopyOut(value, type, data, size));
}

LONG RegEnumKey(HKEY key, DWORD index, std::string& name) {
  RegistryStore* store = nullptr;
  KeyId id = 0;
  if (DWORD e = Prepare(key, KEY_ENUMERATE_SUB_KEYS, store, id)) return Result(e);
  if (DWORD e = store->CheckKeyExists(id)) return Result(e);
  KeyListing& listing = ListingOf(key, id);
  // The listing holds the names themselves, so unlike in RegEnumValue no row is read afterwards
  // and no retry is needed.
  if (DWORD e = Refresh(*store, listing.subkeysStamp, listing.subkeys,
                        [&](std::vector<std::string>& names) { return store->ListSubkeys(id, names); }))
    return Result(e);
  if (index >= listing.subkeys.size()) return Result(ERROR_NO_MORE_ITEMS);
  name = listing.subkeys[index];
  return ERROR_SUCCESS;
}

LONG RegDeleteValue(HKEY key, const std::string& name) {
  RegistryStore* store = nullptr;
  KeyId id = 0;
  if (DWORD e = Prepare(key, KEY_SET_VALUE, store, id)) return Result(e);
  return Result(InWriteTransaction(*store, [&]() -> DWORD {
    bool readOnly = false;
    if (DWORD e = store->IsReadOnly(id, readOnly)) return e;
    if (readOnly) return ERROR_ACCESS_DENIED;
    return store->DeleteValue(id, name);
  }));
}

LONG RegDeleteTree(HKEY root, const std::string& subKey) {
  std::vector<std::string> parts;
  if (DWORD e = SplitKeyPath(subKey, parts)) return Result(e);
  RegistryStore* store = nullptr;
  KeyId base = 0;
  // Without a subkey the handle's own values and subkeys go: that needs its write right.
  if (DWORD e = Prepare(root, parts.empty() ? KEY_SET_VALUE : 0, store, base)) return Result(e);
  return Result(InWriteTransaction(*store, [&]() -> DWORD {
    if (DWORD e = store->CheckKeyExists(base)) return e;
    size_t found = 0;
    KeyId id = 0;
    if (DWORD e = Walk(*store, base, parts, found, id)) return e;
    if (found < parts.size()) return ERROR_FILE_NOT_FOUND;
    bool readOnly = false;
    if (DWORD e = store->IsReadOnly(id, readOnly)) return e;
    // A single read-only key anywhere below refuses the whole call before anything is deleted.
    if (!readOnly) {
      if (DWORD e = store->HasReadOnlyBelow(id, readOnly)) return e;
    }
    if (readOnly) return ERROR_ACCESS_DENIED;
    return store->DeleteTree(id, !parts.empty());
  }));
}

// Asks for no right on the handle and does not test the present flag, so a read-only key can be
// made writable again. An empty subKey means the handle's own key.
LONG RegSetReadOnly(HKEY root, const std::string& subKey, bool readOnly) {
  std::vector<std::string> parts;
  if (DWORD e = SplitKeyPath(subKey, parts)) return Result(e);
  RegistryStore* store = nullptr;
  KeyId base = 0;
  if (DWORD e = Prepare(root, 0, store, base)) return Result(e);
  return Result(InWriteTransaction(*store, [&]() -> DWORD {
    if (DWORD e = store->CheckKeyExists(base)) return e;
    size_t found = 0;
    KeyId id = 0;
    if (DWORD e = Walk(*store, base, parts, found, id)) return e;
    if (found < parts.size()) return ERROR_FILE_NOT_FOUND;
    return store->SetReadOnly(id, readOnly);
  }));
}

// Writes made until the commit or rollback become savepoints of this batch. The image must not
// change in between: CurrentStore would drop the store that holds the batch, and the commit would
// reach another one.
LONG RegBeginTransaction() {
  DWORD e = ERROR_SUCCESS;
  RegistryStore* store = CurrentStore(e);
  if (!store) return Result(e);
  return Result(store->Begin());
}

LONG RegCommitTransaction() {
  DWORD e = ERROR_SUCCESS;
  RegistryStore* store = CurrentStore(e);
  if (!store) return Result(e);
  return Result(store->Commit());
}

void RegRollbackTransaction() {
  DWORD e = ERROR_SUCCESS;
  if (RegistryStore* store = CurrentStore(e)) store->Rollback();
}

LONG RegBeginReadSnapshot() {
  DWORD e = ERROR_SUCCESS;
  RegistryStore* store = CurrentStore(e);
  if (!store) return Result(e);
  return Result(store->BeginRead());
}

void RegEndReadSnapshot() {
  // A store opened since (another image) has no snapshot of this one to end.
  RegistryState& s = State();
  // CurrentStore is not used here because it could open a store just to end a snapshot that it
  // does not have.
  if (s.store && s.root == MachineRoot()) s.store->EndRead();
}

}  // namespace platform
