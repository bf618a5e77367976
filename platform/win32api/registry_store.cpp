// The registry store: one SQLite database per store, two tables.
//   key_entries(id, parent, root, name, folded): a tree of keys; each root's top row has
//     parent 0; `folded` is the case-folded name that lookups and uniqueness use.
//   value_entries(key, name, folded, type, data): the values of a key.
// Deleting a key deletes its subtree (a recursive query) and the values go with their keys
// through the foreign key's cascade.
// A store left with no key below its roots and no value is removed when its last connection
// closes (an uninstall leaves nothing behind): every connection holds a shared flock on the
// store's file, so the closing connection that can take it exclusively is the only one, and a
// connection opened while the file was being removed sees the path name another file and opens
// again.
#include "platform/win32api/registry_store.h"

#include "platform/win32api/special_folders.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr int kBusyTimeoutMilliseconds = 30000;

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS key_entries (
    id INTEGER PRIMARY KEY,
    parent INTEGER NOT NULL,
    root INTEGER NOT NULL,
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    UNIQUE (parent, root, folded)
);
CREATE TABLE IF NOT EXISTS value_entries (
    key INTEGER NOT NULL REFERENCES key_entries(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    folded TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    PRIMARY KEY (key, folded)
);
)";

// Full Unicode case folding of a UTF-8 name; false for text that is not UTF-8.
bool Fold(const std::string& name, std::string& r_folded) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, name.data(), int32_t(name.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return false;
    std::u16string units(size_t(length), u'\0');
    status = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(units.data()), length, nullptr, name.data(), int32_t(name.size()),
                  &status);
    if (U_FAILURE(status)) return false;
    status = U_ZERO_ERROR;
    int32_t folded_length = u_strFoldCase(nullptr, 0, reinterpret_cast<const UChar*>(units.data()), length,
                                          U_FOLD_CASE_DEFAULT, &status);
    std::u16string folded(size_t(folded_length), u'\0');
    status = U_ZERO_ERROR;
    u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), folded_length,
                  reinterpret_cast<const UChar*>(units.data()), length, U_FOLD_CASE_DEFAULT, &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return false;
    int32_t bytes = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(nullptr, 0, &bytes, reinterpret_cast<const UChar*>(folded.data()), folded_length, &status);
    std::string text(size_t(bytes), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(text.data(), bytes, nullptr, reinterpret_cast<const UChar*>(folded.data()), folded_length,
                &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return false;
    r_folded = std::move(text);
    return true;
}

struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// One open store: the connection and the shared hold on its file.
class Store {
  public:
    Store(sqlite3* database, int hold, std::string file, std::string folder)
        : m_database(database), m_hold(hold), m_file(std::move(file)), m_folder(std::move(folder)) {}
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    ~Store() {
        bool drop = sqlite3_db_readonly(m_database, "main") == 0 && flock(m_hold, LOCK_EX | LOCK_NB) == 0 &&
                    isEmpty();
        sqlite3_close(m_database);
        if (drop) {
            for (const char* suffix : {"-wal", "-shm", ""})
                unlink((m_file + suffix).c_str());
            rmdir(m_folder.c_str());
        }
        close(m_hold);
    }

    sqlite3* database() const { return m_database; }

    Statement prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_database, sql, -1, &statement, nullptr) != SQLITE_OK) return Statement();
        return Statement(statement);
    }

    bool execute(const char* sql) {
        return sqlite3_exec(m_database, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Runs the statements, again while another connection holds the store: switching to WAL and
    // upgrading a read to a write can answer "busy" without waiting on the busy handler (two
    // processes setting up a new store at once). A failed attempt is rolled back first.
    bool executeWhileBusy(const char* sql) {
        for (int waited = 0;; waited += 5) {
            int code = sqlite3_exec(m_database, sql, nullptr, nullptr, nullptr);
            if (code == SQLITE_OK) return true;
            if (!sqlite3_get_autocommit(m_database)) execute("ROLLBACK");
            if ((code & 0xFF) != SQLITE_BUSY && (code & 0xFF) != SQLITE_LOCKED) return false;
            if (waited >= kBusyTimeoutMilliseconds) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

  private:
    // Whether no key lies below the roots' top rows and no value is stored.
    bool isEmpty() {
        Statement count = prepare("SELECT (SELECT count(*) FROM key_entries WHERE parent <> 0) + "
                                  "(SELECT count(*) FROM value_entries)");
        return count && sqlite3_step(count.get()) == SQLITE_ROW && sqlite3_column_int64(count.get(), 0) == 0;
    }

    sqlite3* m_database;
    int m_hold;
    std::string m_file;
    std::string m_folder;
};

bool IsMachineRoot(uint32_t root) {
    return root == kXoRegistryLocalMachine || root == kXoRegistryClassesRoot || root == kXoRegistryUsers ||
           root == kXoRegistryCurrentConfig;
}

// The store's file: the user's for HKEY_CURRENT_USER, the machine's for the others it holds.
bool StorePath(uint32_t root, std::string& r_folder, std::string& r_file) {
    if (root == kXoRegistryCurrentUser) {
        std::string data;
        if (!XoWin32GetSpecialFolder(0x1c, data)) return false;
        r_folder = data + "/tarvish";
    } else if (IsMachineRoot(root)) {
        r_folder = XoWin32SystemRoot() + "/var/lib/tarvish";
    } else {
        return false;
    }
    r_file = r_folder + "/registry.sqlite3";
    return true;
}

bool MakeFolders(const std::string& folder, mode_t mode) {
    for (size_t at = 1; at <= folder.size(); at++) {
        if (at < folder.size() && folder[at] != '/') continue;
        std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    return true;
}

std::mutex s_lock;
std::map<std::string, std::unique_ptr<Store>> s_stores;

// A descriptor of the store's file holding a shared flock, made with `create` when missing;
// -1 with errno set on failure. A file removed (as an empty store) while the hold was taken is
// let go and opened again.
int HoldStoreFile(const std::string& file, bool create) {
    for (int attempt = 0; attempt < 100; attempt++) {
        int hold = open(file.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
        if (hold < 0 && (errno == EACCES || errno == EROFS)) hold = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (hold < 0) return -1;
        if (flock(hold, LOCK_SH) != 0) {
            int reason = errno;
            close(hold);
            errno = reason;
            return -1;
        }
        struct stat held {};
        struct stat named {};
        if (fstat(hold, &held) == 0 && stat(file.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return hold;
        close(hold);
    }
    errno = EBUSY;
    return -1;
}

// The open store of a root; with `create` the store is made when missing, else a missing store
// gives null with `r_missing` set.
Store* OpenStore(uint32_t root, bool create, bool& r_missing, long& r_error) {
    r_missing = false;
    std::string folder;
    std::string file;
    if (!StorePath(root, folder, file)) {
        r_error = kXoRegistryBadKey;
        return nullptr;
    }
    auto found = s_stores.find(file);
    if (found != s_stores.end()) return found->second.get();
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) {
        if (!create) {
            r_missing = true;
            r_error = kXoRegistryNotFound;
            return nullptr;
        }
        // The user's store is private; the machine's is readable by all, writable by root.
        if (!MakeFolders(folder, root == kXoRegistryCurrentUser ? 0700 : 0755)) {
            r_error = errno == EACCES || errno == EROFS ? kXoRegistryAccessDenied : kXoRegistryBadStore;
            return nullptr;
        }
    }
    mode_t previous = umask(root == kXoRegistryCurrentUser ? 077 : 022);
    int hold = HoldStoreFile(file, create);
    if (hold < 0) {
        umask(previous);
        r_missing = errno == ENOENT;
        r_error = errno == ENOENT                     ? kXoRegistryNotFound
                  : errno == EACCES || errno == EROFS ? kXoRegistryAccessDenied
                                                      : kXoRegistryBadStore;
        return nullptr;
    }
    sqlite3* database = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int opened = sqlite3_open_v2(file.c_str(), &database, flags, nullptr);
    if (opened != SQLITE_OK) {
        // A store this user may only read.
        if (database != nullptr) sqlite3_close(database);
        database = nullptr;
        opened =
            sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    }
    umask(previous);
    if (opened != SQLITE_OK) {
        if (database != nullptr) sqlite3_close(database);
        r_error = errno == EACCES ? kXoRegistryAccessDenied : kXoRegistryBadStore;
        close(hold);
        return nullptr;
    }
    auto store = std::make_unique<Store>(database, hold, file, folder);
    sqlite3_busy_timeout(database, kBusyTimeoutMilliseconds);
    bool writable = sqlite3_db_readonly(database, "main") == 0;
    bool ready = store->execute("PRAGMA foreign_keys = ON");
    // In WAL mode a normal sync keeps the store sound on a crash; only the last changes may be lost.
    if (writable)
        ready = ready && store->executeWhileBusy("PRAGMA journal_mode = WAL") &&
                store->execute("PRAGMA synchronous = NORMAL") &&
                store->executeWhileBusy((std::string("BEGIN IMMEDIATE;") + kSchema + "COMMIT;").c_str());
    if (!ready) {
        r_error = kXoRegistryBadStore;
        return nullptr;
    }
    Store* opened_store = store.get();
    s_stores.emplace(file, std::move(store));
    return opened_store;
}

// A transaction that rolls back unless committed. Changes take the write lock at once, so two
// writers queue on the busy timeout rather than failing midway.
class Transaction {
  public:
    Transaction(Store& store, bool change) : m_store(store) {
        m_open = store.execute(change ? "BEGIN IMMEDIATE" : "BEGIN");
    }
    ~Transaction() {
        if (m_open) m_store.execute("ROLLBACK");
    }
    bool open() const { return m_open; }
    bool commit() {
        if (!m_open) return false;
        m_open = false;
        if (m_store.execute("COMMIT")) return true;
        m_store.execute("ROLLBACK");
        return false;
    }

  private:
    Store& m_store;
    bool m_open;
};

// The id of a root's top row, made when `create`.
bool RootRow(Store& store, uint32_t root, bool create, int64_t& r_id) {
    Statement find = store.prepare("SELECT id FROM key_entries WHERE parent = 0 AND root = ?1");
    if (!find) return false;
    sqlite3_bind_int64(find.get(), 1, root);
    if (sqlite3_step(find.get()) == SQLITE_ROW) {
        r_id = sqlite3_column_int64(find.get(), 0);
        return true;
    }
    if (!create) return false;
    Statement insert =
        store.prepare("INSERT INTO key_entries (parent, root, name, folded) VALUES (0, ?1, '', '')");
    if (!insert) return false;
    sqlite3_bind_int64(insert.get(), 1, root);
    if (sqlite3_step(insert.get()) != SQLITE_DONE) return false;
    r_id = sqlite3_last_insert_rowid(store.database());
    return true;
}

enum class Walk { kFound, kMissing, kFailed };

// Walks the path from the root, making missing keys when `create`.
Walk FindKey(Store& store, uint32_t root, const XoWin32RegistryPath& path, bool create, int64_t& r_id) {
    int64_t id = 0;
    if (!RootRow(store, root, create, id)) return create ? Walk::kFailed : Walk::kMissing;
    Statement find =
        store.prepare("SELECT id FROM key_entries WHERE parent = ?1 AND root = ?2 AND folded = ?3");
    Statement insert =
        store.prepare("INSERT INTO key_entries (parent, root, name, folded) VALUES (?1, ?2, ?3, ?4)");
    if (!find || !insert) return Walk::kFailed;
    for (const std::string& name : path) {
        std::string folded;
        if (name.empty() || !Fold(name, folded)) return Walk::kMissing;
        sqlite3_reset(find.get());
        sqlite3_bind_int64(find.get(), 1, id);
        sqlite3_bind_int64(find.get(), 2, root);
        sqlite3_bind_text(find.get(), 3, folded.data(), int(folded.size()), SQLITE_TRANSIENT);
        int step = sqlite3_step(find.get());
        if (step == SQLITE_ROW) {
            id = sqlite3_column_int64(find.get(), 0);
            continue;
        }
        if (step != SQLITE_DONE) return Walk::kFailed;
        if (!create) return Walk::kMissing;
        sqlite3_reset(insert.get());
        sqlite3_bind_int64(insert.get(), 1, id);
        sqlite3_bind_int64(insert.get(), 2, root);
        sqlite3_bind_text(insert.get(), 3, name.data(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert.get(), 4, folded.data(), int(folded.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert.get()) != SQLITE_DONE) return Walk::kFailed;
        id = sqlite3_last_insert_rowid(store.database());
    }
    r_id = id;
    return Walk::kFound;
}

// Runs a read of an existing key under the lock; a missing store or key gives 2.
template <typename Read> long ReadKey(uint32_t root, const XoWin32RegistryPath& path, Read read) {
    std::lock_guard<std::mutex> hold(s_lock);
    bool missing = false;
    long error = kXoRegistryOk;
    Store* store = OpenStore(root, false, missing, error);
    if (store == nullptr) return error;
    Transaction transaction(*store, false);
    if (!transaction.open()) return kXoRegistryBadStore;
    int64_t id = 0;
    Walk walk = FindKey(*store, root, path, false, id);
    if (walk == Walk::kMissing) return kXoRegistryNotFound;
    if (walk == Walk::kFailed) return kXoRegistryBadStore;
    return read(*store, id);
}

// Runs a change as one transaction under the lock.
template <typename Change>
long ChangeKey(uint32_t root, const XoWin32RegistryPath& path, bool create, Change change) {
    std::lock_guard<std::mutex> hold(s_lock);
    bool missing = false;
    long error = kXoRegistryOk;
    Store* store = OpenStore(root, create, missing, error);
    if (store == nullptr) return error;
    if (sqlite3_db_readonly(store->database(), "main") == 1) return kXoRegistryAccessDenied;
    Transaction transaction(*store, true);
    if (!transaction.open()) return kXoRegistryBadStore;
    int64_t id = 0;
    Walk walk = FindKey(*store, root, path, create, id);
    if (walk == Walk::kMissing) return kXoRegistryNotFound;
    if (walk == Walk::kFailed) return kXoRegistryBadStore;
    long result = change(*store, id);
    if (result != kXoRegistryOk) return result;
    return transaction.commit() ? kXoRegistryOk : kXoRegistryBadStore;
}

} // namespace

long XoWin32RegistryOpenKey(uint32_t root, const XoWin32RegistryPath& key) {
    if (!IsMachineRoot(root) && root != kXoRegistryCurrentUser) return kXoRegistryBadKey;
    // A root exists even while its store does not.
    if (key.empty()) return kXoRegistryOk;
    return ReadKey(root, key, [](Store&, int64_t) { return kXoRegistryOk; });
}

long XoWin32RegistryOpenKeyForDelete(uint32_t root, const XoWin32RegistryPath& key) {
    if (!IsMachineRoot(root) && root != kXoRegistryCurrentUser) return kXoRegistryBadKey;
    return ReadKey(root, key, [](Store& store, int64_t) {
        return sqlite3_db_readonly(store.database(), "main") == 1 ? kXoRegistryAccessDenied : kXoRegistryOk;
    });
}

long XoWin32RegistryQueryValue(uint32_t root, const XoWin32RegistryPath& key, const std::string& name,
                               uint32_t& r_type, std::vector<uint8_t>& r_data) {
    std::string folded;
    if (!Fold(name, folded)) return kXoRegistryNotFound;
    return ReadKey(root, key, [&](Store& store, int64_t id) -> long {
        Statement find = store.prepare("SELECT type, data FROM value_entries WHERE key = ?1 AND folded = ?2");
        if (!find) return kXoRegistryBadStore;
        sqlite3_bind_int64(find.get(), 1, id);
        sqlite3_bind_text(find.get(), 2, folded.data(), int(folded.size()), SQLITE_TRANSIENT);
        int step = sqlite3_step(find.get());
        if (step == SQLITE_DONE) return kXoRegistryNotFound;
        if (step != SQLITE_ROW) return kXoRegistryBadStore;
        r_type = uint32_t(sqlite3_column_int64(find.get(), 0));
        const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(find.get(), 1));
        int count = sqlite3_column_bytes(find.get(), 1);
        r_data.assign(bytes, bytes + (bytes == nullptr ? 0 : count));
        return kXoRegistryOk;
    });
}

long XoWin32RegistryCreateKey(uint32_t root, const XoWin32RegistryPath& key) {
    return ChangeKey(root, key, true, [](Store&, int64_t) { return kXoRegistryOk; });
}

long XoWin32RegistrySetValue(uint32_t root, const XoWin32RegistryPath& key, const std::string& name,
                             uint32_t type, const std::vector<uint8_t>& data) {
    std::string folded;
    if (!Fold(name, folded)) return kXoRegistryBadKey;
    return ChangeKey(root, key, true, [&](Store& store, int64_t id) -> long {
        Statement upsert = store.prepare(
            "INSERT INTO value_entries (key, name, folded, type, data) VALUES (?1, ?2, ?3, ?4, ?5) "
            "ON CONFLICT (key, folded) DO UPDATE SET name = excluded.name, type = excluded.type, data = "
            "excluded.data");
        if (!upsert) return kXoRegistryBadStore;
        sqlite3_bind_int64(upsert.get(), 1, id);
        sqlite3_bind_text(upsert.get(), 2, name.data(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(upsert.get(), 3, folded.data(), int(folded.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(upsert.get(), 4, type);
        sqlite3_bind_blob(upsert.get(), 5, data.empty() ? "" : static_cast<const void*>(data.data()),
                          int(data.size()), SQLITE_TRANSIENT);
        return sqlite3_step(upsert.get()) == SQLITE_DONE ? kXoRegistryOk : kXoRegistryBadStore;
    });
}

long XoWin32RegistryDeleteValue(uint32_t root, const XoWin32RegistryPath& key, const std::string& name) {
    std::string folded;
    if (!Fold(name, folded)) return kXoRegistryNotFound;
    return ChangeKey(root, key, false, [&](Store& store, int64_t id) -> long {
        Statement remove = store.prepare("DELETE FROM value_entries WHERE key = ?1 AND folded = ?2");
        if (!remove) return kXoRegistryBadStore;
        sqlite3_bind_int64(remove.get(), 1, id);
        sqlite3_bind_text(remove.get(), 2, folded.data(), int(folded.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(remove.get()) != SQLITE_DONE) return kXoRegistryBadStore;
        return sqlite3_changes(store.database()) > 0 ? kXoRegistryOk : kXoRegistryNotFound;
    });
}

long XoWin32RegistryDeleteKey(uint32_t root, const XoWin32RegistryPath& key) {
    if (key.empty()) return kXoRegistryAccessDenied;
    return ChangeKey(root, key, false, [&](Store& store, int64_t id) -> long {
        // The key and every key below it; their values go by the cascade.
        Statement remove = store.prepare(
            "WITH RECURSIVE subtree(id) AS (SELECT ?1 UNION ALL "
            "SELECT key_entries.id FROM key_entries JOIN subtree ON key_entries.parent = subtree.id) "
            "DELETE FROM key_entries WHERE id IN subtree");
        if (!remove) return kXoRegistryBadStore;
        sqlite3_bind_int64(remove.get(), 1, id);
        return sqlite3_step(remove.get()) == SQLITE_DONE ? kXoRegistryOk : kXoRegistryBadStore;
    });
}

long XoWin32RegistryListSubkeys(uint32_t root, const XoWin32RegistryPath& key,
                                std::vector<std::string>& r_names) {
    if (!IsMachineRoot(root) && root != kXoRegistryCurrentUser) return kXoRegistryBadKey;
    std::vector<std::string> names;
    long result = ReadKey(root, key, [&](Store& store, int64_t id) -> long {
        Statement list =
            store.prepare("SELECT name FROM key_entries WHERE parent = ?1 AND root = ?2 ORDER BY folded");
        if (!list) return kXoRegistryBadStore;
        sqlite3_bind_int64(list.get(), 1, id);
        sqlite3_bind_int64(list.get(), 2, root);
        int step;
        while ((step = sqlite3_step(list.get())) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0)));
        return step == SQLITE_DONE ? kXoRegistryOk : kXoRegistryBadStore;
    });
    // A root whose store is not made yet has no subkeys.
    if (result == kXoRegistryNotFound && key.empty()) result = kXoRegistryOk;
    if (result == kXoRegistryOk) r_names = std::move(names);
    return result;
}

void XoWin32RegistryCloseStores() {
    std::lock_guard<std::mutex> hold(s_lock);
    s_stores.clear();
}
