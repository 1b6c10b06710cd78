/*
 * Answers the registry calls from one in-memory tree of keys that a single locked Store loads from
 * a text file and writes back after changes. A typical call takes the lock, resolves its handle to
 * a key, splits the subkey path into names and walks or extends the tree from there. Calls that
 * change something finish with Save, which writes the file at once or leaves that to the close of
 * the last open batch. Handles are numbers in a table that shares ownership of the keys, so a key
 * removed from the tree stays in memory until its handles are closed. The calls succeed once the
 * tree is changed: a failed write is kept as a report to be fetched later, and RegFlushKey is the
 * call that returns it as an error.
 */
#include "platform/registry/Registry.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/base/File.h"
#include "platform/registry/RegistryTree.h"

namespace {

constexpr const char* kFileName = "user.reg";
constexpr std::string_view kSoftware = "Software";

// A file error's cause alone, for a sentence that names the file itself.
CString CauseOf(const CFileException& e) {
  // The recorded reason comes first, then the system's error code put into words, then the
  // exception's general message.
  if (!e.m_strReason.IsEmpty()) return e.m_strReason;
  if (e.m_lOsError) return DescribeFileError(e.m_lOsError, e.m_strFileName);
  return e.GetErrorMessage();
}

// The whole tree, its file and the open handles, behind one lock.
class Store {
 public:
  // Never destroyed, so calls from other objects' destructors at exit still work.
  static Store& Instance() {
    // A local static is initialised once even when two threads make the first call together, so no
    // lock is needed before the store exists.
    static Store* store = new Store;
    return *store;
  }

  // The methods below don't lock for themselves: the caller holds this mutex across its whole use
  // of the store. It is not recursive, so code that holds it must not call one of the public Reg
  // functions.
  std::mutex& Mutex() { return m_mutex; }

  void SetFolder(const char* folder) {
    // Changes held back by an open batch go to the file they were made for.
    if (m_batches > 0 && m_dirty && m_root) WriteOut();
    // This must come after the write above and before the folder changes: WriteOut needs the old
    // tree and takes its path from the old folder. The batch count survives, so a batch that is
    // open now goes on with the new store.
    Drop();
    if (folder && *folder) {
      m_folder = CString(folder);
    } else {
      m_folder.reset();
    }
  }

  // A folder set by the program wins, then the program's own environment variable, then the user's
  // configuration folder. The environment is read again at each call, so the result is not fixed
  // when the tree is loaded.
  CString Folder() const {
    if (m_folder) return *m_folder;
    if (const char* env = std::getenv("KESTRUNE_CONFIG_DIR"); env && *env) return PathFromSystem(env);
    CString base;
    // A relative path here is ignored, as the XDG rules ask, and the home folder is used instead.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
      base = PathFromSystem(xdg);
    } else {
      const char* home = std::getenv("HOME");
      if (!home || !*home) {
        // Without HOME the user database is asked, and "/tmp" is the last resort, so there is an
        // absolute folder to work with even for an account that has no entry.
        const passwd* pw = ::getpwuid(::getuid());
        home = pw && pw->pw_dir ? pw->pw_dir : "/tmp";
      }
      base = PathJoin(PathFromSystem(home), ".config");
    }
    return PathJoin(PathJoin(base, "Orvelion"), "Kestrune");
  }

  CString FilePath() const { return PathJoin(Folder(), kFileName); }

  // The root, loaded on first use. "Software" always exists, as the
  // profile functions expect it to.
  RegKey& Root() {
    if (!m_root) Load();
    // This is checked at each use and not just after loading, since a file may lack the key.
    // Adding it doesn't mark the tree as changed, so merely reading settings creates no file.
    if (!m_root->FindSubkey(kSoftware)) m_root->AddSubkey(kSoftware);
    return *m_root;
  }

  // Resolves a handle to its key; null with the error set when it is unknown or deleted.
  std::shared_ptr<RegKey> Resolve(HKEY key, LONG& error) {
    error = ERROR_SUCCESS;
    if (key == HKEY_CURRENT_USER) {
      // The predefined handle has no entry in the table. It leads to the current root, so unlike
      // other handles it keeps working after the store folder changes.
      Root();
      return m_root;
    }
    // The handle is looked up as a number and not followed as a pointer, so a closed or invented
    // one gives ERROR_INVALID_HANDLE and touches no memory.
    auto it = m_handles.find(reinterpret_cast<ULONG_PTR>(key));
    if (it == m_handles.end()) {
      error = ERROR_INVALID_HANDLE;
      return nullptr;
    }
    Root();  // the first call after a restart reloads the tree
    if (it->second->IsDeleted()) {
      error = ERROR_KEY_DELETED;
      return nullptr;
    }
    return it->second;
  }

  // Ids run 0x1000, 0x1004, 0x1008 and so on and are not given out again after closing, so a stale
  // handle can't come to mean another key. They are multiples of 4, while HKEY_CURRENT_USER is
  // odd, so the two can't collide. The table's shared pointer keeps the key alive even when it is
  // deleted from the tree.
  HKEY NewHandle(std::shared_ptr<RegKey> key) {
    ULONG_PTR id = m_nextHandle;
    m_nextHandle += 4;
    m_handles.emplace(id, std::move(key));
    return reinterpret_cast<HKEY>(id);
  }

  LONG CloseHandle(HKEY key) {
    if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
    // Erasing the entry gives up the handle's share of the key; a key already deleted from the
    // tree is freed here when this was its last owner. Closing the same handle twice gives
    // ERROR_INVALID_HANDLE.
    return m_handles.erase(reinterpret_cast<ULONG_PTR>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
  }

  // Writes the tree through after a change, or once the open batches close.
  // A failure keeps the tree in memory, is reported once, and the next change
  // or RegFlushKey tries again.
  bool Save() {
    m_dirty = true;
    // While a batch is open this returns true without writing, so true means "no failure yet" and
    // not "on disk".
    return m_batches > 0 || WriteOut();
  }

  void BeginBatch() { ++m_batches; }
  void EndBatch() {
    // With two nested batches the count goes 2, 1, 0, and the write happens at 0. Flush does
    // nothing when no change was made in between.
    if (m_batches > 0 && --m_batches == 0) Flush();
  }

  // Needs a loaded tree, as it reads m_root without a check; Flush and SetFolder test for it, and
  // Save follows a successful Resolve. The dirty flag is set first and cleared at the very end, so
  // each failed exit leaves the changes marked for another try.
  bool WriteOut() {
    m_dirty = true;
    // The damaged file is still at the store's path, and writing now would destroy the user's one
    // copy of it.
    if (m_blocked) {
      ReportWriteFailure("the damaged file could not be set aside");
      return false;
    }
    CString folder = Folder();
    CString path = FilePath();
    std::string text = RegWriteText(*m_root);
    if (!MakeDirectories(folder)) {
      ReportWriteFailure("the folder \"" + folder + "\" cannot be used (" + DescribeFolderProblem(folder) + ")");
      return false;
    }
    CAtomicFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeWrite | CFile::typeBinary, &error)) {
      ReportWriteFailure(CauseOf(error));
      return false;
    }
    // Write and Commit report failure by throwing, so a single handler abandons the new file for
    // both. The flags below are reached after Commit has returned, not before.
    try {
      file.Write(text.data(), static_cast<UINT>(text.size()));
      file.Commit();
    } catch (const CFileException& e) {
      file.Abort();
      ReportWriteFailure(CauseOf(e));
      return false;
    }
    m_dirty = false;
    m_writeFailureReported = false;
    return true;
  }

  // A clean tree counts as success without touching the disk. Changes without a tree to write
  // count as failure.
  bool Flush() { return !m_dirty || (m_root && WriteOut()); }

  CString TakeLoadReport() {
    CString report = m_loadReport;
    m_loadReport.Empty();
    return report;
  }

  CString TakeWriteReport() {
    CString report = m_writeReport;
    m_writeReport.Empty();
    return report;
  }

 private:
  Store() = default;

  // Keys held by open handles outlive the root, so the tree is marked deleted before it is let go;
  // Resolve then answers ERROR_KEY_DELETED for them. The handle table stays, so those handles can
  // still be closed.
  void Drop() {
    if (m_root) m_root->MarkDeleted();
    m_root.reset();
    m_blocked = false;
    m_dirty = false;
    m_writeFailureReported = false;
    m_loadReport.Empty();
    m_writeReport.Empty();
  }

  void Load() {
    // The empty root is set before the file is looked for, so a missing file simply means empty
    // settings and Root has a tree on each path out of here.
    m_root = std::make_shared<RegKey>(CString("HKEY_CURRENT_USER"));
    CString path = FilePath();
    if (!CFile::Exists(path)) return;
    std::vector<BYTE> bytes;
    RegParseError error;
    try {
      bytes = CFile::ReadAll(path);
    } catch (const CFileException& e) {
      error.reason = e.GetErrorMessage();
    }
    // A file that can't be read and one that can't be parsed are handled alike. RegParseText
    // empties the root when it fails, so no half-read settings are left in use.
    if (error.reason.IsEmpty() &&
        RegParseText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), *m_root, error)) {
      return;
    }
    SetAside(path, error);
  }

  // A damaged file is reported once, moved beside (never overwritten) and the
  // tree starts empty. If it cannot be moved, nothing is written over it.
  void SetAside(const CString& path, const RegParseError& error) {
    CString where = error.line > 0 ? CString::Formatted(" at line %d", error.line) : CString();
    // The names tried are "user.reg.damaged", then "user.reg.damaged.1" up to ".999". When all are
    // taken, the loop ends and the file is treated as one that can't be moved.
    for (int n = 0; n < 1000; ++n) {
      CString backup = path + ".damaged";
      if (n > 0) backup.AppendFormat(".%d", n);
      // link() never replaces an existing backup.
      if (::link(SystemPath(path).c_str(), SystemPath(backup).c_str()) == 0) {
        ::unlink(SystemPath(path).c_str());
      } else if (errno == EEXIST) {
        continue;
      } else if (CFile::Exists(backup) || !CFile::Rename(path, backup)) {
        // The hard link failed for a reason other than a taken name, as on a file system without
        // hard links. A rename is tried then, but onto a free name, since a POSIX rename replaces
        // its target.
        break;
      }
      std::fprintf(stderr,
                   "Kestrune: the settings file \"%s\" is damaged%s (%s); it is kept as \"%s\" and the settings "
                   "start empty.\n",
                   path.GetString(), where.GetString(), error.reason.GetString(), backup.GetString());
      m_loadReport = CString::Formatted(
          "The settings file \"%s\" is damaged%s (%s).\nIt is kept as \"%s\" and the settings start empty.",
          path.GetString(), where.GetString(), error.reason.GetString(), backup.GetString());
      return;
    }
    // WriteOut refuses to write from now on. The tree can still be changed in memory, and Drop
    // lifts the block when the store folder is set again.
    m_blocked = true;
    std::fprintf(stderr,
                 "Kestrune: the settings file \"%s\" is damaged%s (%s) and could not be set aside; the settings start "
                 "empty and changes will not be saved.\n",
                 path.GetString(), where.GetString(), error.reason.GetString());
    m_loadReport = CString::Formatted(
        "The settings file \"%s\" is damaged%s (%s) and could not be set aside.\nThe settings start empty and "
        "changes will not be saved.",
        path.GetString(), where.GetString(), error.reason.GetString());
  }

  // Once, until a write succeeds again: on stderr, and for the user through
  // TakeWriteReport.
  void ReportWriteFailure(const char* why) {
    // With a full disk each later change would fail too; the flag keeps that from repeating the
    // message until WriteOut succeeds or the tree is dropped.
    if (m_writeFailureReported) return;
    m_writeFailureReported = true;
    m_writeReport = CString::Formatted("The settings could not be saved to \"%s\": %s.", FilePath().GetString(), why);
    std::fprintf(stderr, "Kestrune: %s\n", m_writeReport.ToUtf8().c_str());
  }

  std::mutex m_mutex;
  // Empty means that no folder was set and the environment decides.
  std::optional<CString> m_folder;
  // Null until the first use and again after Drop; Root loads it.
  std::shared_ptr<RegKey> m_root;
  std::unordered_map<ULONG_PTR, std::shared_ptr<RegKey>> m_handles;
  ULONG_PTR m_nextHandle = 0x1000;
  bool m_blocked = false;
  // The tree holds changes that the file doesn't have yet.
  bool m_dirty = false;
  int m_batches = 0;  // open CRegistryBatch scopes
  bool m_writeFailureReported = false;
  CString m_loadReport;   // what the last load found wrong, until taken
  CString m_writeReport;  // why the settings could not be saved, until taken
};

// Splits "a\b\c" into names; one trailing backslash is allowed.
LONG SplitPath(LPCSTR subKey, std::vector<std::string_view>& names) {
  // The names are views into subKey, so they are good just as long as the caller's string. "a\b\"
  // gives a and b; null, "" and "\" give no names and so mean the key itself. "\a" and "a\\b"
  // contain an empty name and give ERROR_BAD_PATHNAME.
  names.clear();
  if (!subKey) return ERROR_SUCCESS;
  std::string_view path(subKey);
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  while (!path.empty()) {
    size_t slash = path.find('\\');
    std::string_view name = path.substr(0, slash);
    if (name.empty()) return ERROR_BAD_PATHNAME;
    if (!RegIsValidKeyName(name)) return ERROR_INVALID_PARAMETER;
    names.push_back(name);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
    // One trailing backslash was removed at the start, so an empty rest here means that the path
    // ended in two.
    if (path.empty()) return ERROR_BAD_PATHNAME;
  }
  return ERROR_SUCCESS;
}

// Walks down from key; null (and ERROR_FILE_NOT_FOUND) when a name is missing.
std::shared_ptr<RegKey> Walk(std::shared_ptr<RegKey> key, const std::vector<std::string_view>& names) {
  // With no names the loop doesn't run and the starting key itself is the result. Nothing is
  // created on the way.
  for (std::string_view name : names) {
    key = key->FindSubkey(name);
    if (!key) return nullptr;
  }
  return key;
}

// A null name and an empty one both mean the key's default value, which is stored under the empty
// name.
std::string_view ValueName(LPCSTR name) { return name ? std::string_view(name) : std::string_view(); }

// The root is recognised by its address and "Software" by its place directly below it, so a key of
// that name deeper in the tree can be deleted.
bool IsProtected(const RegKey& key, const RegKey& root) {
  // The root and its "Software" key stay, as they do for any user.
  return &key == &root || (key.Parent() == &root && RegNamesEqual(key.Name().view(), kSoftware));
}

// The size counts the terminator on the way in but not on the way out. For "Run" the buffer must
// hold 4 characters, and 3 is returned; with a size of 3 the result is ERROR_MORE_DATA and the
// size is left as it was.
LONG CopyName(const CString& name, LPSTR buffer, LPDWORD size) {
  if (!buffer || !size) return ERROR_INVALID_PARAMETER;
  auto length = static_cast<DWORD>(name.GetLength());
  if (*size < length + 1) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.GetString(), length + 1);
  *size = length;
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result,
                    LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Store& store = Store::Instance();
  std::lock_guard lock(store.Mutex());
  LONG error;
  std::shared_ptr<RegKey> k = store.Resolve(key, error);
  if (!k) return error;
  std::vector<std::string_view> names;
  if ((error = SplitPath(subKey, names)) != ERROR_SUCCESS) return error;
  // Checked before the first key is made, so a refused path leaves nothing behind. From a key at
  // depth 510, two more names reach the limit of 512 and are allowed, and three are not.
  if (k->Depth() + static_cast<int>(names.size()) > REG_MAX_DEPTH) return ERROR_INVALID_PARAMETER;
  bool createdAny = false;
  for (std::string_view name : names) {
    bool created = false;
    k = k->AddSubkey(name, &created);
    // The path counts as new when at least one of its keys was made: for "a\b" with a present and
    // b missing, the caller gets REG_CREATED_NEW_KEY.
    createdAny |= created;
  }
  if (createdAny) store.Save();
  if (disposition) *disposition = createdAny ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = store.NewHandle(std::move(k));
  return ERROR_SUCCESS;
}

LONG RegCreateKey(HKEY key, LPCSTR subKey, PHKEY result) {
  return RegCreateKeyEx(key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Store& store = Store::Instance();
  std::lock_guard lock(store.Mutex());
  LONG error;
  std::shared_ptr<RegKey> k = store.Resolve(key, error);
  if (!k) return error;
  std::vector<std::string_view> names;
  if ((error = SplitPath(subKey, names)) != ERROR_SUCCESS) return error;
  // Unlike RegCreateKeyEx this adds no missing keys and so has nothing to save.
  k = Walk(std::move(k), names);
  if (!k) return ERROR_FILE_NOT_FOUND;
  *result = store.NewHandle(std::move(k));
  return ERROR_SUCCESS;
}

LONG RegOpenKey(HKEY key, LPCSTR subKey, PHKEY result) { return RegOpenKeyEx(key, subKey, 0, KEY_ALL_ACCESS, result); }

LONG RegCloseKey(HKEY key) {
  Store& store = Store::Instance();
  std::lock_guard lock(store.Mutex());
  return store.CloseHandle(key);
}

LONG RegSetValueEx(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  // Null data with size 0 is allowed and stores an empty value.
  if (!data && size > 0) return ERROR_INVALID_PARAMETER;
  std::string_view name = ValueName(valueName);
  if (!RegIsValidValueName(name)) return ERROR_INVALID_PARAMETER;
  Store& store = Store::Instance();
  std::lock_guard lock(store.Mutex());
  LONG error;
  std::shared_ptr<RegKey> k = store.Resolve(key, error);
  if (!k) return error;
  // Writing a value as it stands changes nothing: the file, written out and
  // synced at every change, is left alone (settings are saved back as they
  // were read, a window's placement when it has not moved, say).
  const RegValue* existing = k->FindValue(name);
  if (existing && existing->type == type && existing->data.size() == size &&
      (size == 0 || std::memcmp(existing->data.data(), data, size) == 0))
    return ERROR_SUCCESS;
  k->SetValue(name, type, std::vector<BYTE>(data, data + size));
  store.Save();
  return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  Store& store = Store::Instance();
  std::lock_guard lock(store.Mutex());
  LONG error;
  std::shared_ptr<RegKey> k = store.Resolve(key, error);
  if (!k) return error;
  const RegValue* v = k->FindValue(ValueName(valueName));
  if (!v) return ERROR_FILE_NOT_FOUND;
  if (type) *type = v->type;
  // Without a size pointer the call just tests that the value exists and, if asked, tells its
  // type.
  if (!size) return ERROR_SUCCESS;
  auto needed = static_cast<DWORD>(v->data.size());
  if (data) {
    // The type has already been stored at this point, so the caller gets it even when the buffer
    // is too small. A 4-byte value with a size of 2 sets the size to 4, copies nothing and returns
    // ERROR_MORE_DATA.
    if (*size < needed) {
      *size = needed;
      return ERROR_MORE_DATA;
    }
    if (needed) std::memcpy(data, v->data.data(), needed);
  }
  *size = needed;
  return ERROR_SUCCESS;
}

LONG RegDeleteValue(HKEY key, LPCSTR valueName) {
  Store& store = Store::Instance();
  std::lock_guard lock(store.Mutex());
  LONG error;
  std::shared_ptr<RegKey> k = store.Resolve(key, error);
  if (!k) return error;
  if (!k->RemoveValue(ValueName(valueName))) return ERROR_FILE_NOT_FOUND;
  store.Save();
  return ERROR_SUCCESS;
}

LONG RegDeleteKey(HKEY key, LPCSTR subKey) {
  // An empty name is refused here, while RegDeleteTree takes it to mean the contents of the key
  // itself.
  if (!subKey || !*subKey) return ERROR_INVALID_PARAMETER;
  Store& store = Store::Instance();
  std::lock_guard lock(store.Mutex());
  LONG error;
  std::shared_ptr<RegKey> k = store.Resolve(key, error);
  if (!k) return error;
  std::vector<std::string_view> names;
  if ((error = SplitPath(subKey, names)) != ERROR_SUCCESS) return error;
  std::shared_ptr<RegKey> target = Walk(k, names);
  if (!target) return ERROR_FILE_NOT_FOUND;
  if (IsProtected(*target, store.Root()) || !target->Subkeys().empty()) return ERROR_ACCESS_DENIED;
  // The parent can't be null: IsProtected has turned away the root, and Resolve turns away deleted
  // keys. The target pointer keeps the key, and with it the name passed here, alive while it is
  // taken out of the tree.
  target->Parent()->RemoveSubkey(target->Name().view());
  store.Save();
  return ERROR_SUCCESS;
}

LONG RegDeleteTree(HKEY key, LPCSTR subKey) {
  Store& store = Store::Instance();
  std::lock_guard lock(store.Mutex());
  LONG error;
  std::shared_ptr<RegKey> k = store.Resolve(key, error);
  if (!k) return error;
  std::vector<std::string_view> names;
  if ((error = SplitPath(subKey, names)) != ERROR_SUCCESS) return error;
  std::shared_ptr<RegKey> target = Walk(k, names);
  if (!target) return ERROR_FILE_NOT_FOUND;
  // Without a subkey the key stays and loses its contents, so handles to it remain valid while
  // those to keys below it become deleted. This also works on "Software" through its own handle,
  // though deleting it by name is refused.
  if (names.empty()) {
    RegKey& root = store.Root();
    target->Clear();
    // Clearing the root took "Software" with it, so it is put back before the tree is saved.
    if (target.get() == &root) root.AddSubkey(kSoftware);
  } else {
    if (IsProtected(*target, store.Root())) return ERROR_ACCESS_DENIED;
    target->Parent()->RemoveSubkey(target->Name().view());
  }
  store.Save();
  return ERROR_SUCCESS;
}

LONG RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR keyClass, LPDWORD classSize,
                  PFILETIME lastWriteTime) {
  Store& store = Store::Instance();
  std::lock_guard lock(store.Mutex());
  LONG error;
  std::shared_ptr<RegKey> k = store.Resolve(key, error);
  if (!k) return error;
  // The index is a position in the current list. Adding or deleting subkeys between calls shifts
  // it, so a loop that deletes as it goes should ask for index 0 again or count downwards.
  if (index >= k->Subkeys().size()) return ERROR_NO_MORE_ITEMS;
  const RegKey& sub = *k->Subkeys()[index];
  if ((error = CopyName(sub.Name(), name, nameSize)) != ERROR_SUCCESS) return error;
  // Keys have no class here, so the caller gets an empty string of length 0.
  if (keyClass && classSize && *classSize > 0) keyClass[0] = '\0';
  if (classSize) *classSize = 0;
  if (lastWriteTime) *lastWriteTime = sub.LastWriteTime();
  return ERROR_SUCCESS;
}

LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD nameSize) {
  // The size is a local copy, so the caller doesn't learn the name's length and relies on the
  // terminator.
  return RegEnumKeyEx(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValue(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameSize, LPDWORD, LPDWORD type, LPBYTE data,
                  LPDWORD dataSize) {
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  Store& store = Store::Instance();
  std::lock_guard lock(store.Mutex());
  LONG error;
  std::shared_ptr<RegKey> k = store.Resolve(key, error);
  if (!k) return error;
  if (index >= k->Values().size()) return ERROR_NO_MORE_ITEMS;
  const RegValue& v = k->Values()[index];
  // The name is copied before the data is looked at, so a name buffer that is too small ends the
  // call with the type and data size untouched. The caller can tell the two ERROR_MORE_DATA cases
  // apart by that.
  if ((error = CopyName(v.name, valueName, valueNameSize)) != ERROR_SUCCESS) return error;
  if (type) *type = v.type;
  if (!dataSize) return ERROR_SUCCESS;
  auto needed = static_cast<DWORD>(v.data.size());
  if (data) {
    if (*dataSize < needed) {
      *dataSize = needed;
      return ERROR_MORE_DATA;
    }
    if (needed) std::memcpy(data, v.data.data(), needed);
  }
  *dataSize = needed;
  return ERROR_SUCCESS;
}

LONG RegQueryInfoKey(HKEY key, LPSTR keyClass, LPDWORD classSize, LPDWORD, LPDWORD subKeys, LPDWORD maxSubKeyLength,
                     LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                     LPDWORD securityDescriptorSize, PFILETIME lastWriteTime) {
  Store& store = Store::Instance();
  std::lock_guard lock(store.Mutex());
  LONG error;
  std::shared_ptr<RegKey> k = store.Resolve(key, error);
  if (!k) return error;
  // The longest lengths are worked out anew at each call. Names are counted without a terminator,
  // so a caller adds 1 for its buffer: values "a" with 4 bytes and "Width" with 10 give 5 and 10.
  DWORD maxSub = 0, maxName = 0, maxData = 0;
  for (const auto& sub : k->Subkeys()) maxSub = std::max(maxSub, static_cast<DWORD>(sub->Name().GetLength()));
  for (const RegValue& v : k->Values()) {
    maxName = std::max(maxName, static_cast<DWORD>(v.name.GetLength()));
    maxData = std::max(maxData, static_cast<DWORD>(v.data.size()));
  }
  if (keyClass && classSize && *classSize > 0) keyClass[0] = '\0';
  if (classSize) *classSize = 0;
  if (subKeys) *subKeys = static_cast<DWORD>(k->Subkeys().size());
  if (maxSubKeyLength) *maxSubKeyLength = maxSub;
  if (maxClassLength) *maxClassLength = 0;
  if (values) *values = static_cast<DWORD>(k->Values().size());
  if (maxValueNameLength) *maxValueNameLength = maxName;
  if (maxValueLength) *maxValueLength = maxData;
  if (securityDescriptorSize) *securityDescriptorSize = 0;
  if (lastWriteTime) *lastWriteTime = k->LastWriteTime();
  return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY key) {
  Store& store = Store::Instance();
  std::lock_guard lock(store.Mutex());
  LONG error;
  // The handle is just checked for validity; the whole tree is written, not the part below this
  // key.
  if (!store.Resolve(key, error)) return error;
  return store.Flush() ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

// The lock is held for the count alone and not for the life of the batch. Other threads can go on
// reading and changing the tree meanwhile, and their changes are held back as well.
CRegistryBatch::CRegistryBatch() {
  Store& store = Store::Instance();
  std::lock_guard lock(store.Mutex());
  store.BeginBatch();
}

CRegistryBatch::~CRegistryBatch() {
  Store& store = Store::Instance();
  std::lock_guard lock(store.Mutex());
  // The write happens here, inside a destructor that can't return an error; a failure is left for
  // RegTakeWriteReport.
  store.EndBatch();
}

void RegSetStoreFolder(const char* folder) {
  Store& store = Store::Instance();
  std::lock_guard lock(store.Mutex());
  store.SetFolder(folder);
}

CString RegGetStoreFolder() {
  Store& store = Store::Instance();
  std::lock_guard lock(store.Mutex());
  return store.Folder();
}

CString RegTakeLoadReport() {
  Store& store = Store::Instance();
  std::lock_guard lock(store.Mutex());
  store.Root();  // loads the file if nothing has yet
  return store.TakeLoadReport();
}

CString RegTakeWriteReport() {
  Store& store = Store::Instance();
  std::lock_guard lock(store.Mutex());
  // Nothing is loaded first, since a report can arise just from an attempt to write a tree that is
  // already in memory.
  return store.TakeWriteReport();
}

CString RegGetStorePath() {
  Store& store = Store::Instance();
  std::lock_guard lock(store.Mutex());
  return store.FilePath();
}
