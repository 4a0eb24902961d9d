/*
 * Keeps the registry as two SQLite tables, keys and values, and turns SQLite results into Win32
 * error codes. A method prepares its SQL through the statement cache, wraps it in a Use that
 * binds, steps and finally resets it, and hands the result to FromSqlite. Names are matched by
 * their folded form, while the spelling first stored is what listings return. Reads between
 * BeginRead and EndRead share one snapshot, and the snapshot maps answer what a walk asks next
 * without another query. Begin, Commit and Rollback nest by depth_; an outermost write first drops
 * the snapshot, and a new one is opened afterwards if readers remain.
 */
#include "platform/posix/registry_store.h"

#include <algorithm>
#include <string>

#include <sqlite3.h>

#include <cerrno>

#include "platform/posix/errno_map.h"
#include "platform/text.h"

namespace platform::posix {

namespace {

// Writers wait this long for one another; a write transaction lasts milliseconds, so only a
// stopped process holding the lock makes anyone wait this long.
constexpr int kBusyTimeoutMs = 30000;
// Stored in the database's user_version, which is 0 in a new file. Setup creates the tables when
// the stored number is lower than this and leaves the database alone otherwise.
constexpr int kSchemaVersion = 1;

// The order matters: entry i becomes row i + 1, and RootKeyId computes the same number from the
// handle. The names are upper case already, so they serve as their own folded form.
constexpr const char* kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                      "HKEY_LOCAL_MACHINE", "HKEY_USERS"};

// The connection whose results FromSqlite translates (one registry database is open per process):
// what an I/O error means, a full disk above all, is only told by its system error number.
sqlite3* g_connection = nullptr;

// The low byte is the primary code, the higher bits the extended one: SQLITE_IOERR_READ is 266,
// and 266 & 0xFF gives 10, SQLITE_IOERR. Codes without a case of their own, such as a busy
// timeout, become the caller's failure code.
DWORD FromSqlite(int rc, DWORD failure) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return ERROR_SUCCESS;
    case SQLITE_NOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    case SQLITE_IOERR: {
      const int err = g_connection ? sqlite3_system_errno(g_connection) : 0;
      // Tested before the general mapping so that a used-up quota is reported as a full disk too.
      if (err == ENOSPC || err == EDQUOT) return ERROR_DISK_FULL;
      if (err != 0) return Win32FromErrno(err);
      // Without a system error number the full extended code decides, which is why rc is compared
      // unmasked here.
      return (rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ) ? ERROR_READ_FAULT
                                                                         : ERROR_WRITE_FAULT;
    }
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return ERROR_BADDB;
    case SQLITE_CANTOPEN:
      return ERROR_CANTOPEN;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    case SQLITE_TOOBIG:
      return ERROR_INVALID_PARAMETER;
    default:
      return failure;
  }
}

// One use of a prepared statement; resets it when done so that it can be used again.
class Use {
 public:
  // Accepts the nullptr of a failed Prepare; ok() has to be checked before anything is bound. The
  // statement belongs to the store's cache, so it is never finalized here.
  explicit Use(sqlite3_stmt* st) : st_(st) {}
  ~Use() {
    if (st_) {
      // A SELECT left on a row would keep its read open after the method has returned. The reset
      // ends it, and clearing the bindings frees the copied texts and blobs.
      sqlite3_reset(st_);
      sqlite3_clear_bindings(st_);
    }
  }
  // Two copies would reset the same statement, the first of them while the other may still be
  // stepping it.
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

  bool ok() const { return st_ != nullptr; }
  Use& Int(int i, int64_t v) {
    sqlite3_bind_int64(st_, i, v);
    return *this;
  }
  Use& Text(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so temporaries such as a freshly folded
    // name may be passed. The explicit length keeps embedded zero bytes.
    sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Use& Blob(int i, const uint8_t* data, size_t size) {
    // A null pointer would bind SQL NULL; an empty value is an empty blob.
    static const uint8_t kEmpty = 0;
    sqlite3_bind_blob64(st_, i, size ? data : &kEmpty, size, SQLITE_TRANSIENT);
    return *this;
  }
  int Step() { return sqlite3_step(st_); }
  int64_t ColumnInt(int c) const { return sqlite3_column_int64(st_, c); }
  // The text is copied because SQLite's pointer is good only until the next step or reset. The
  // length is asked for after the text, since fetching the text may convert it and change its
  // size.
  std::string ColumnText(int c) const {
    const auto* p = sqlite3_column_text(st_, c);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<size_t>(sqlite3_column_bytes(st_, c)))
             : std::string();
  }
  std::vector<uint8_t> ColumnBlob(int c) const {
    const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st_, c));
    // SQLite returns a null pointer for an empty blob as well as for NULL; both become an empty
    // vector.
    return p ? std::vector<uint8_t>(p, p + sqlite3_column_bytes(st_, c)) : std::vector<uint8_t>();
  }

 private:
  sqlite3_stmt* st_;
};

// The key of a child in the snapshot's table: the parent's row, then the folded name.
std::string SnapshotChildName(KeyId parent, const std::string& folded) {
  // The parent takes a fixed number of bytes, so no pair of parent and name can run together into
  // the key of another pair. The string lives only in memory, so byte order does not matter.
  std::string key(reinterpret_cast<const char*>(&parent), sizeof parent);
  key += folded;
  return key;
}

}  // namespace

// The result is stored in name_folded and covered by the unique indexes, so a change to this
// folding would leave existing rows unfindable. It covers ASCII and the Latin-1 letters; other
// characters stay as they are.
std::string FoldRegistryName(const std::string& name) {
  // Most names are ASCII: folded in place, without the round trip through UTF-16.
  if (std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; })) {
    std::string folded = name;
    for (char& c : folded)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    return folded;
  }
  // Example: é (U+00E9) becomes É (U+00C9). The division sign U+00F7 is left out because it would
  // turn into the multiplication sign U+00D7, and ÿ (U+00FF) lies outside the range because its
  // capital is not 0x20 below it.
  std::u16string u = Utf8ToUtf16(name);
  for (char16_t& c : u) {
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c -= 0x20;
  }
  return Utf16ToUtf8(u);
}

// Returns nullptr with error set on failure. On success error is ERROR_SUCCESS and the store owns
// the connection.
std::unique_ptr<RegistryStore> RegistryStore::Open(const std::string& machineRoot, DWORD& error) {
  std::string path = machineRoot + "/registry.db";
  sqlite3* db = nullptr;
  // SQLITE_OPEN_NOMUTEX leaves out SQLite's lock per connection, so two threads must not use one
  // store at the same time.
  int rc = sqlite3_open_v2(
      path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // Set before rc is looked at, so that FromSqlite can ask this connection for the system error
  // number of a failed open.
  g_connection = db;
  // Extended codes tell a read error from a write error when the system gives no number.
  if (db) sqlite3_extended_result_codes(db, 1);
  if (rc != SQLITE_OK) {
    error = FromSqlite(db ? sqlite3_extended_errcode(db) : rc, ERROR_CANTOPEN);
    g_connection = nullptr;
    // A failed open usually still yields a handle that must be closed; closing a null one does
    // nothing.
    sqlite3_close(db);
    return nullptr;
  }
  // From here the store's destructor closes the connection, also when Setup fails.
  std::unique_ptr<RegistryStore> store(new RegistryStore(db));
  error = store->Setup();
  if (error != ERROR_SUCCESS) return nullptr;
  return store;
}

RegistryStore::~RegistryStore() {
  if (depth_ > 0 || readOpen_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  // Statements go before the connection: sqlite3_close refuses to close while any of them is left.
  for (auto& entry : statements_) sqlite3_finalize(entry.second);
  if (g_connection == db_) g_connection = nullptr;
  sqlite3_close(db_);
}

// Runs on every open. The busy timeout comes first because the steps after it may have to wait for
// another process's lock.
DWORD RegistryStore::Setup() {
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  {
    Use mode(Prepare("PRAGMA journal_mode=WAL"));
    if (!mode.ok()) return FromSqlite(sqlite3_errcode(db_), ERROR_CANTOPEN);
    int rc = mode.Step();
    if (rc != SQLITE_ROW) return FromSqlite(rc, ERROR_CANTOPEN);
    if (ToLowerAscii(mode.ColumnText(0)) != "wal") return ERROR_CANTOPEN;
  }
  // In WAL mode NORMAL syncs at checkpoints only: a commit is in the log file once COMMIT
  // returns, so killing the process loses nothing; only a power cut can drop the last commits
  // (never corrupting the database), which is also how Windows flushes its hives lazily.
  if (DWORD e = Exec("PRAGMA synchronous=NORMAL", ERROR_CANTOPEN)) return e;

  auto version = [this](int64_t& v) -> DWORD {
    Use q(Prepare("PRAGMA user_version"));
    if (!q.ok()) return FromSqlite(sqlite3_errcode(db_), ERROR_CANTOPEN);
    int rc = q.Step();
    if (rc != SQLITE_ROW) return FromSqlite(rc, ERROR_CANTOPEN);
    v = q.ColumnInt(0);
    return ERROR_SUCCESS;
  };
  int64_t v = 0;
  // This first look takes no write lock, so opening a finished database does not wait for writers.
  if (DWORD e = version(v)) return e;
  if (v >= kSchemaVersion) return ERROR_SUCCESS;

  if (DWORD e = Begin()) return e;
  // Read again under the write lock. If two processes open a new database at once, the second
  // waits in Begin, then finds version 1 here and commits without creating anything.
  DWORD e = version(v);
  if (e == ERROR_SUCCESS && v < kSchemaVersion) {
    e = Exec(
        "CREATE TABLE IF NOT EXISTS keys("
        " id INTEGER PRIMARY KEY,"
        " parent INTEGER NOT NULL,"
        " name TEXT NOT NULL,"
        " name_folded TEXT NOT NULL,"
        " read_only INTEGER NOT NULL DEFAULT 0);"
        "CREATE UNIQUE INDEX IF NOT EXISTS keys_by_name ON keys(parent, name_folded);"
        "CREATE TABLE IF NOT EXISTS \"values\"("
        " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
        " key INTEGER NOT NULL,"
        " name TEXT NOT NULL,"
        " name_folded TEXT NOT NULL,"
        " type INTEGER NOT NULL,"
        " data BLOB NOT NULL);"
        "CREATE UNIQUE INDEX IF NOT EXISTS values_by_name ON \"values\"(key, name_folded);"
        "CREATE INDEX IF NOT EXISTS values_by_key ON \"values\"(key);",
        ERROR_CANTWRITE);
    // The roots get rows 1 to 4 and parent 0. No row has id 0, so a walk up the parents ends
    // there.
    for (size_t i = 0; e == ERROR_SUCCESS && i < std::size(kRootNames); ++i) {
      Use ins(Prepare(
          "INSERT OR IGNORE INTO keys(id, parent, name, name_folded) VALUES(?1, 0, ?2, ?3)"));
      if (!ins.ok()) {
        e = FromSqlite(sqlite3_errcode(db_), ERROR_CANTWRITE);
        break;
      }
      std::string name = kRootNames[i];
      e = FromSqlite(ins.Int(1, static_cast<int64_t>(i) + 1).Text(2, name).Text(3, name).Step(),
                     ERROR_CANTWRITE);
    }
    // Written in the same transaction as the tables, so the version cannot be raised without them.
    if (e == ERROR_SUCCESS)
      e = Exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str(),
               ERROR_CANTWRITE);
  }
  if (e != ERROR_SUCCESS) {
    Rollback();
    return e;
  }
  return Commit();
}

// Statements are kept for the life of the store and shared by all uses of the same SQL. Two Use
// objects on one statement must therefore not overlap, as the second would rebind and reset the
// first. A failure returns nullptr and is not cached; callers read sqlite3_errcode right away.
sqlite3_stmt* RegistryStore::Prepare(const char* sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return nullptr;
  }
  statements_[sql] = st;
  return st;
}

DWORD RegistryStore::Exec(const char* sql, DWORD failure) {
  return FromSqlite(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), failure);
}

// Relies on the four root handles being consecutive: HKEY_LOCAL_MACHINE is 2 above
// HKEY_CLASSES_ROOT and so gives row 3. Other handles give 0, which is no key's row.
KeyId RegistryStore::RootKeyId(HKEY root) {
  if (root >= HKEY_CLASSES_ROOT && root <= HKEY_USERS)
    return static_cast<KeyId>(root - HKEY_CLASSES_ROOT) + 1;
  return 0;
}

DWORD RegistryStore::OpenReadTransaction() {
  // Deferred: the snapshot is taken by the first read, which then holds it.
  DWORD e = Exec("BEGIN", ERROR_CANTREAD);
  readOpen_ = e == ERROR_SUCCESS;
  return e;
}

// Also called when no read transaction is open; then it only empties the maps. They describe one
// snapshot and must not outlive it. A snapshotVersion_ of -1 means not read yet.
void RegistryStore::CloseReadTransaction() {
  if (readOpen_) Exec("COMMIT", ERROR_CANTREAD);  // it wrote nothing: only the lock goes
  readOpen_ = false;
  snapshotVersion_ = -1;
  snapshotChildren_.clear();
  snapshotKeys_.clear();
  snapshotLeaves_.clear();
  snapshotValues_.clear();
  snapshotPrefetched_.clear();
}

// Calls nest, and only the outermost opens a transaction. On failure readDepth_ stays as it was,
// so EndRead must not be called for it.
DWORD RegistryStore::BeginRead() {
  // Inside a write transaction the reads share it already.
  if (readDepth_ == 0 && depth_ == 0) {
    if (DWORD e = OpenReadTransaction()) return e;
  }
  ++readDepth_;
  return ERROR_SUCCESS;
}

void RegistryStore::EndRead() {
  if (readDepth_ == 0) return;
  // Inside a write transaction readOpen_ is false, so this does not commit the write.
  if (--readDepth_ == 0) CloseReadTransaction();
}

DWORD RegistryStore::Begin() {
  // A write needs the latest state, which an older snapshot cannot be turned into.
  if (depth_ == 0) CloseReadTransaction();
  // IMMEDIATE takes the write lock at once, so the wait for other writers happens here and not in
  // the middle of the changes. Inner levels all use the name nested; SQLite resolves it to the
  // innermost savepoint.
  DWORD e = Exec(depth_ == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT nested", ERROR_CANTWRITE);
  // If the outermost write could not start, the readers still counted in readDepth_ get a new
  // snapshot in place of the one closed above.
  if (e == ERROR_SUCCESS) ++depth_;
  else if (depth_ == 0 && readDepth_ > 0) OpenReadTransaction();
  return e;
}

// At depth 2 this releases the savepoint and leaves depth 1; only the COMMIT at depth 1 makes the
// changes lasting. An outer Rollback still undoes what an inner Commit accepted.
DWORD RegistryStore::Commit() {
  if (depth_ == 0) return ERROR_INVALID_FUNCTION;
  DWORD e = Exec(depth_ == 1 ? "COMMIT" : "RELEASE nested", ERROR_CANTWRITE);
  if (e != ERROR_SUCCESS) {
    // depth_ is not lowered yet, so Rollback undoes this same level and does the counting.
    Rollback();
    return e;
  }
  --depth_;
  // Waiting readers go on with a new snapshot, which includes this write and what other processes
  // have committed.
  if (depth_ == 0 && readDepth_ > 0) OpenReadTransaction();
  return ERROR_SUCCESS;
}

void RegistryStore::Rollback() {
  if (depth_ == 0) return;
  ++rollbacks_;  // what was listed inside may be gone
  if (depth_ == 1) {
    Exec("ROLLBACK", ERROR_CANTWRITE);
  } else {
    // ROLLBACK TO undoes the changes but leaves the savepoint on the stack; the RELEASE after it
    // removes it, keeping SQLite's nesting equal to depth_.
    Exec("ROLLBACK TO nested", ERROR_CANTWRITE);
    Exec("RELEASE nested", ERROR_CANTWRITE);
  }
  --depth_;
  if (depth_ == 0 && readDepth_ > 0) OpenReadTransaction();
}

// Declares the Use in the caller's scope, so the statement is reset when that scope ends. It
// expands to two statements and returns from the method, so it cannot be the unbraced body of an
// if.
#define REG_PREPARE(var, sql, failure) \
  Use var(Prepare(sql));               \
  if (!var.ok()) return FromSqlite(sqlite3_errcode(db_), failure)

// Only keys that were found are remembered. A missing row means ERROR_KEY_DELETED, as opposed to
// the ERROR_FILE_NOT_FOUND of a lookup by name.
DWORD RegistryStore::CheckKeyExists(KeyId id) {
  const bool snapshot = InSnapshot();
  if (snapshot && snapshotKeys_.count(id)) return ERROR_SUCCESS;
  REG_PREPARE(q, "SELECT 1 FROM keys WHERE id = ?1", ERROR_CANTREAD);
  int rc = q.Int(1, id).Step();
  if (rc == SQLITE_ROW) {
    if (snapshot) snapshotKeys_.insert(id);
    return ERROR_SUCCESS;
  }
  return rc == SQLITE_DONE ? ERROR_KEY_DELETED : FromSqlite(rc, ERROR_CANTREAD);
}

// Within a snapshot a hit is remembered both as a child and as an existing key, which spares
// CheckKeyExists its query. Misses are not remembered and are asked again.
DWORD RegistryStore::FindChild(KeyId parent, const std::string& name, KeyId& child) {
  std::string folded = FoldRegistryName(name);
  const bool snapshot = InSnapshot();
  if (snapshot) {
    auto it = snapshotChildren_.find(SnapshotChildName(parent, folded));
    if (it != snapshotChildren_.end()) {
      child = it->second;
      return ERROR_SUCCESS;
    }
  }
  REG_PREPARE(q, "SELECT id FROM keys WHERE parent = ?1 AND name_folded = ?2", ERROR_CANTREAD);
  int rc = q.Int(1, parent).Text(2, folded).Step();
  if (rc == SQLITE_ROW) {
    child = q.ColumnInt(0);
    if (snapshot) {
      snapshotChildren_.emplace(SnapshotChildName(parent, folded), child);
      snapshotKeys_.insert(child);
    }
    return ERROR_SUCCESS;
  }
  return rc == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : FromSqlite(rc, ERROR_CANTREAD);
}

// Does not look for an existing child: a name that differs only in case breaks the unique index
// and gives ERROR_CANTWRITE. Nor does it check that the parent exists.
DWORD RegistryStore::AddChild(KeyId parent, const std::string& name, KeyId& child) {
  REG_PREPARE(q, "INSERT INTO keys(parent, name, name_folded) VALUES(?1, ?2, ?3)", ERROR_CANTWRITE);
  int rc = q.Int(1, parent).Text(2, name).Text(3, FoldRegistryName(name)).Step();
  if (rc != SQLITE_DONE) return FromSqlite(rc, ERROR_CANTWRITE);
  child = sqlite3_last_insert_rowid(db_);
  return ERROR_SUCCESS;
}

// A key counts as read-only if it or any key above it carries the flag. The depth limit ends the
// walk even if parent links formed a loop.
DWORD RegistryStore::IsReadOnly(KeyId id, bool& readOnly) {
  readOnly = false;
  // Keys are a few levels deep; walking up row by row is cheap.
  for (int depth = 0; id != 0 && depth < 1024; ++depth) {
    // Declared inside the loop so that the shared statement is reset before the next level binds
    // it again.
    REG_PREPARE(q, "SELECT parent, read_only FROM keys WHERE id = ?1", ERROR_CANTREAD);
    int rc = q.Int(1, id).Step();
    if (rc == SQLITE_DONE) return ERROR_KEY_DELETED;
    if (rc != SQLITE_ROW) return FromSqlite(rc, ERROR_CANTREAD);
    if (q.ColumnInt(1) != 0) {
      readOnly = true;
      return ERROR_SUCCESS;
    }
    id = q.ColumnInt(0);
  }
  return ERROR_SUCCESS;
}

// Looks at descendants only; the flag of the key itself is left to IsReadOnly.
DWORD RegistryStore::HasReadOnlyBelow(KeyId id, bool& readOnly) {
  REG_PREPARE(q,
              "WITH RECURSIVE sub(id) AS (SELECT id FROM keys WHERE parent = ?1"
              " UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent = sub.id)"
              " SELECT EXISTS(SELECT 1 FROM keys JOIN sub USING(id) WHERE read_only != 0)",
              ERROR_CANTREAD);
  int rc = q.Int(1, id).Step();
  if (rc != SQLITE_ROW) return FromSqlite(rc, ERROR_CANTREAD);
  readOnly = q.ColumnInt(0) != 0;
  return ERROR_SUCCESS;
}

DWORD RegistryStore::SetReadOnly(KeyId id, bool readOnly) {
  REG_PREPARE(q, "UPDATE keys SET read_only = ?2 WHERE id = ?1", ERROR_CANTWRITE);
  int rc = q.Int(1, id).Int(2, readOnly ? 1 : 0).Step();
  if (rc != SQLITE_DONE) return FromSqlite(rc, ERROR_CANTWRITE);
  // SQLite counts a matched row even if the flag already had this value, so 0 changes means the
  // key is gone.
  return sqlite3_changes(db_) == 1 ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// A deleted key counts as 0 subkeys, not as an error; CountValues does the same for values.
DWORD RegistryStore::CountSubkeys(KeyId id, DWORD& count) {
  REG_PREPARE(q, "SELECT COUNT(*) FROM keys WHERE parent = ?1", ERROR_CANTREAD);
  int rc = q.Int(1, id).Step();
  if (rc != SQLITE_ROW) return FromSqlite(rc, ERROR_CANTREAD);
  count = static_cast<DWORD>(q.ColumnInt(0));
  return ERROR_SUCCESS;
}

DWORD RegistryStore::CountValues(KeyId id, DWORD& count) {
  REG_PREPARE(q, "SELECT COUNT(*) FROM \"values\" WHERE key = ?1", ERROR_CANTREAD);
  int rc = q.Int(1, id).Step();
  if (rc != SQLITE_ROW) return FromSqlite(rc, ERROR_CANTREAD);
  count = static_cast<DWORD>(q.ColumnInt(0));
  return ERROR_SUCCESS;
}

DWORD RegistryStore::ListSubkeys(KeyId id, std::vector<std::string>& names) {
  names.clear();
  if (!InSnapshot()) {
    REG_PREPARE(q, "SELECT name FROM keys WHERE parent = ?1 ORDER BY name_folded", ERROR_CANTREAD);
    q.Int(1, id);
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) names.push_back(q.ColumnText(0));
    return rc == SQLITE_DONE ? ERROR_SUCCESS : FromSqlite(rc, ERROR_CANTREAD);
  }
  // A walk opens the subkeys it has just listed and lists theirs in turn: what it will ask of
  // them is answered here, in the same scan.
  if (snapshotLeaves_.count(id)) return ERROR_SUCCESS;
  // The EXISTS column tells whether a child has subkeys of its own. Those without go into
  // snapshotLeaves_, so listing them later needs no query.
  REG_PREPARE(q,
              "SELECT name, id, name_folded,"
              " EXISTS(SELECT 1 FROM keys AS below WHERE below.parent = keys.id)"
              " FROM keys WHERE parent = ?1 ORDER BY name_folded",
              ERROR_CANTREAD);
  std::vector<KeyId> children;
  q.Int(1, id);
  int rc;
  while ((rc = q.Step()) == SQLITE_ROW) {
    names.push_back(q.ColumnText(0));
    const KeyId child = q.ColumnInt(1);
    children.push_back(child);
    snapshotChildren_.emplace(SnapshotChildName(id, q.ColumnText(2)), child);
    snapshotKeys_.insert(child);
    if (q.ColumnInt(3) == 0) snapshotLeaves_.insert(child);
  }
  if (rc != SQLITE_DONE) return FromSqlite(rc, ERROR_CANTREAD);
  return PrefetchValuesBelow(id, children);
}

// Reads the values of all the children at once into snapshotPrefetched_, where ListValueRows picks
// them up. It is only a shortcut: a key without an entry there is read from the table.
DWORD RegistryStore::PrefetchValuesBelow(KeyId id, const std::vector<KeyId>& children) {
  // Values of this size in all come in one scan; larger ones are read key by key instead.
  constexpr size_t kPrefetchBytes = 8u << 20;
  if (children.empty()) return ERROR_SUCCESS;
  REG_PREPARE(q,
              "SELECT v.key, v.seq, v.name, v.type, v.data FROM keys AS k"
              " JOIN \"values\" AS v ON v.key = k.id WHERE k.parent = ?1",
              ERROR_CANTREAD);
  std::unordered_map<KeyId, std::vector<PrefetchedValue>> found;
  for (KeyId child : children) found[child];  // a key without values has an empty list
  size_t bytes = 0;
  q.Int(1, id);
  int rc;
  while ((rc = q.Step()) == SQLITE_ROW) {
    PrefetchedValue entry;
    entry.row = q.ColumnInt(1);
    entry.value.name = q.ColumnText(2);
    entry.value.type = static_cast<DWORD>(q.ColumnInt(3));
    entry.value.data = q.ColumnBlob(4);
    bytes += sizeof entry + entry.value.name.size() + entry.value.data.size();
    // Over the limit, everything read so far is dropped with the local map and success is
    // returned, so no key is left with half its values.
    if (bytes > kPrefetchBytes) return ERROR_SUCCESS;
    found[q.ColumnInt(0)].push_back(std::move(entry));
  }
  if (rc != SQLITE_DONE) return FromSqlite(rc, ERROR_CANTREAD);
  for (auto& entry : found) {
    // The query has no ORDER BY, so the creation order that ListValueRows promises is restored
    // here for each key.
    std::sort(entry.second.begin(), entry.second.end(),
              [](const PrefetchedValue& x, const PrefetchedValue& y) { return x.row < y.row; });
    snapshotPrefetched_[entry.first] = std::move(entry.second);
  }
  return ERROR_SUCCESS;
}

// Returns the row numbers in creation order; ValueInRow then fetches the value of one row.
DWORD RegistryStore::ListValueRows(KeyId id, std::vector<int64_t>& rows) {
  rows.clear();
  if (!InSnapshot()) {
    REG_PREPARE(q, "SELECT seq FROM \"values\" WHERE key = ?1 ORDER BY seq", ERROR_CANTREAD);
    q.Int(1, id);
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) rows.push_back(q.ColumnInt(0));
    return rc == SQLITE_DONE ? ERROR_SUCCESS : FromSqlite(rc, ERROR_CANTREAD);
  }
  // A walk reads every value it lists: the values of the key listed last are kept at hand,
  // taken from what the listing of its parent read, or else from the same scan.
  snapshotValues_.clear();
  auto prefetched = snapshotPrefetched_.find(id);
  if (prefetched != snapshotPrefetched_.end()) {
    for (PrefetchedValue& entry : prefetched->second) {
      rows.push_back(entry.row);
      snapshotValues_[entry.row] = std::move(entry.value);
    }
    // The values have been moved out, so the entry must go. Listing the same key again scans the
    // table.
    snapshotPrefetched_.erase(prefetched);
    return ERROR_SUCCESS;
  }
  REG_PREPARE(q, "SELECT seq, name, type, data FROM \"values\" WHERE key = ?1 ORDER BY seq",
              ERROR_CANTREAD);
  q.Int(1, id);
  int rc;
  while ((rc = q.Step()) == SQLITE_ROW) {
    rows.push_back(q.ColumnInt(0));
    StoredValue& value = snapshotValues_[rows.back()];
    value.name = q.ColumnText(1);
    value.type = static_cast<DWORD>(q.ColumnInt(2));
    value.data = q.ColumnBlob(3);
  }
  return rc == SQLITE_DONE ? ERROR_SUCCESS : FromSqlite(rc, ERROR_CANTREAD);
}

// The value at hand is copied, not moved, so a row can be read more than once.
DWORD RegistryStore::ValueInRow(int64_t row, StoredValue& value) {
  if (InSnapshot()) {
    auto it = snapshotValues_.find(row);
    if (it != snapshotValues_.end()) {
      value = it->second;
      return ERROR_SUCCESS;
    }
  }
  REG_PREPARE(q, "SELECT name, type, data FROM \"values\" WHERE seq = ?1", ERROR_CANTREAD);
  int rc = q.Int(1, row).Step();
  // The row was deleted after it was listed. AUTOINCREMENT does not give a deleted row's number to
  // a new value, so an old number cannot lead to a different one.
  if (rc == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
  if (rc != SQLITE_ROW) return FromSqlite(rc, ERROR_CANTREAD);
  value.name = q.ColumnText(0);
  value.type = static_cast<DWORD>(q.ColumnInt(1));
  value.data = q.ColumnBlob(2);
  return ERROR_SUCCESS;
}

// Two equal stamps mean that a listing made at the first still holds. data_version changes with
// commits of other connections only, so this connection's changes are counted separately. Rolling
// back does not lower that count, hence the third number: an insert takes (5, 10, 0) to (5, 11,
// 0), and undoing it gives (5, 11, 1).
DWORD RegistryStore::ListingStamp(ListingStampValue& stamp) {
  // The snapshot cannot change while it is open, so the version is queried once and reused.
  if (InSnapshot() && snapshotVersion_ >= 0) {
    stamp.dataVersion = snapshotVersion_;
  } else {
    REG_PREPARE(q, "PRAGMA data_version", ERROR_CANTREAD);
    int rc = q.Step();
    if (rc != SQLITE_ROW) return FromSqlite(rc, ERROR_CANTREAD);
    stamp.dataVersion = q.ColumnInt(0);
    if (InSnapshot()) snapshotVersion_ = stamp.dataVersion;
  }
  stamp.ownChanges = sqlite3_total_changes64(db_);
  stamp.rollbacks = rollbacks_;
  return ERROR_SUCCESS;
}

// Gives back the name as stored, not as asked for. A key that does not exist looks the same as a
// missing value: ERROR_FILE_NOT_FOUND.
DWORD RegistryStore::GetValue(KeyId id, const std::string& name, StoredValue& value) {
  REG_PREPARE(q, "SELECT name, type, data FROM \"values\" WHERE key = ?1 AND name_folded = ?2",
              ERROR_CANTREAD);
  int rc = q.Int(1, id).Text(2, FoldRegistryName(name)).Step();
  if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
  if (rc != SQLITE_ROW) return FromSqlite(rc, ERROR_CANTREAD);
  value.name = q.ColumnText(0);
  value.type = static_cast<DWORD>(q.ColumnInt(1));
  value.data = q.ColumnBlob(2);
  return ERROR_SUCCESS;
}

// The update leaves the name alone as well: after Path, writing PATH changes type and data but the
// value is still listed as Path. Whether the key exists is not checked here.
DWORD RegistryStore::PutValue(KeyId id, const std::string& name, DWORD type, const uint8_t* data,
                              size_t size) {
  // An existing value keeps its row, and so its place in the creation order.
  REG_PREPARE(
      q,
      "INSERT INTO \"values\"(key, name, name_folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
      " ON CONFLICT(key, name_folded) DO UPDATE SET type = excluded.type, data = excluded.data",
      ERROR_CANTWRITE);
  int rc = q.Int(1, id)
               .Text(2, name)
               .Text(3, FoldRegistryName(name))
               .Int(4, type)
               .Blob(5, data, size)
               .Step();
  return rc == SQLITE_DONE ? ERROR_SUCCESS : FromSqlite(rc, ERROR_CANTWRITE);
}

DWORD RegistryStore::DeleteValue(KeyId id, const std::string& name) {
  REG_PREPARE(q, "DELETE FROM \"values\" WHERE key = ?1 AND name_folded = ?2", ERROR_CANTWRITE);
  int rc = q.Int(1, id).Text(2, FoldRegistryName(name)).Step();
  if (rc != SQLITE_DONE) return FromSqlite(rc, ERROR_CANTWRITE);
  return sqlite3_changes(db_) > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// Takes two statements, so a caller that needs all or nothing has to wrap it in Begin and Commit.
// Read-only flags are not looked at.
DWORD RegistryStore::DeleteTree(KeyId id, bool includeSelf) {
  {
    // Values go first, because the subtree is found through the parent links in keys, which the
    // second statement removes. The values of the key itself are deleted even when includeSelf is
    // false.
    REG_PREPARE(
        q,
        "DELETE FROM \"values\" WHERE key IN (WITH RECURSIVE sub(id) AS (SELECT ?1"
        " UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent = sub.id) SELECT id FROM sub)",
        ERROR_CANTWRITE);
    int rc = q.Int(1, id).Step();
    if (rc != SQLITE_DONE) return FromSqlite(rc, ERROR_CANTWRITE);
  }
  // With ?2 as 0 the last condition spares only the row of id itself; with 1 it holds for the
  // whole subtree.
  REG_PREPARE(
      q,
      "DELETE FROM keys WHERE id IN (WITH RECURSIVE sub(id) AS (SELECT ?1"
      " UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent = sub.id) SELECT id FROM sub)"
      " AND (?2 OR id != ?1)",
      ERROR_CANTWRITE);
  int rc = q.Int(1, id).Int(2, includeSelf ? 1 : 0).Step();
  return rc == SQLITE_DONE ? ERROR_SUCCESS : FromSqlite(rc, ERROR_CANTWRITE);
}

#undef REG_PREPARE

}  // namespace platform::posix
