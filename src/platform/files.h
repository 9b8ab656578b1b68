// Text files of one directory (the current directory when the logger runs). Names are matched
// without regard to letter case, as the station, log and texts files were named by hand on
// systems that ignore case. Lines are written with CR LF; they are read with CR LF, LF or CR alone
// as the line end, and the UTF-8 byte-order marks at the start of a file are passed over.
//
// Every operation opens, works and closes; nothing stays open but the station lock. Appending
// reaches the disk before it returns (a logged QSO survives a crash right after it), and a rewrite
// goes to a temporary file that is synced and renamed into place, so a crash or a full disk never
// leaves half a file as the only copy. Names are plain file names: anything that would reach
// outside the directory (a '/', "." or "..", an empty name, control characters) is refused with
// EINVAL.
//
// A symbolic link under a name is neither followed nor written through: appending to it, copying
// it or reading it fails with ELOOP (the shared lists that are read only may ask to follow one),
// and a rewrite puts a plain file in its place. A rewrite keeps the access mode of the file it
// replaces (made writable for its owner); a new file gets 0666 less the umask.
//
// The temporary file of a name is "." + name + "." and six characters (TemporaryPattern);
// RemoveTemporaries clears the ones a crash left behind.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cwlog {

// The steps a file operation is made of, as the fault hook sees them.
enum class FileOp {
  kRead,             // reading a file
  kAppend,           // opening a file to append to it
  kRewrite,          // creating the temporary file of a rewrite, a copy or a new file
  kWrite,            // writing data to an open file
  kSync,             // syncing an open file to the disk
  kRename,           // a rename, or putting a temporary file in its place
  kLink,             // a hard link: the backup of a log, a new file put in place
  kDelete,           // removing a file
  kClearAttributes,  // making a file writable
  kLock,             // taking the station lock
  kCreate,           // the probe that shows the directory can be written
};

// What stands under a name in the directory; a symbolic link is a link, whatever it names.
enum class FileKind { kMissing, kPlain, kDirectory, kLink, kOther };

// Whether a read may follow a symbolic link to the file it names.
enum class Links { kRefuse, kFollow };

// A file as the file system knows it, under whatever name: its device and inode, and its size in
// bytes and the time of its last change (ns since the epoch) when it was last looked at.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modifiedNs = 0;

  // The same file, unchanged since both were taken.
  bool operator==(const FileIdentity&) const = default;
};

// The outcome of a file operation: 0 or the errno value that made it fail.
struct FileStatus {
  int error = 0;

  bool ok() const { return error == 0; }
  bool notFound() const { return error == ENOENT; }
  // The file could not be opened at all (missing, not permitted, not a plain file, a name that is
  // refused), as opposed to a failure while reading or writing it.
  bool openFailed() const {
    return error == ENOENT || error == EACCES || error == EPERM || error == EISDIR ||
           error == EINVAL || error == ENAMETOOLONG;
  }
  // Lock: another process holds it.
  bool inUse() const { return error == EWOULDBLOCK; }
  std::string Reason() const;
};

// The lines of a rewrite, handed over one at a time as they are made: they gather in one buffer,
// which goes to the file whenever it is full, so a file of any size is written without being held
// whole. After a failed write the lines that follow are dropped; the rewrite then fails with it.
class LineWriter {
 public:
  // Adds `line` and its CR LF.
  void Line(std::string_view line);
  void Lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) Line(line);
  }

 private:
  friend class Files;
  explicit LineWriter(int fd);
  // Writes what the buffer holds; the first error stays in error_.
  void Flush();

  int fd_;
  int error_ = 0;
  std::string buffer_;
};

class Files {
 public:
  // `directory` is where the files live; "." for the current directory.
  explicit Files(std::string directory);
  // Lets go of the station lock.
  ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;

  // Reads all lines of a plain file. A missing file gives ENOENT and no lines; a directory
  // EISDIR, anything else that is not a plain file (a pipe, a device) EINVAL, without waiting; a
  // symbolic link ELOOP unless `links` lets the read follow it.
  FileStatus ReadLines(const std::string& name, std::vector<std::string>* lines,
                       Links links = Links::kRefuse);
  // Reads the file as ReadLines does, but in pieces: each line goes to `line` as soon as it is
  // whole (a view that lasts only for the call), and the file is never held whole. Reading stops
  // early, successfully, once `line` returns false.
  FileStatus ReadEachLine(const std::string& name,
                          const std::function<bool(std::string_view line)>& line,
                          Links links = Links::kRefuse);
  // Appends each line with CR LF; synced to disk. An append that fails leaves the file as it was,
  // without any part of the lines (a full disk takes some bytes before it refuses the rest). A
  // file that does not exist is created holding `head` and then the lines: written whole under a
  // temporary name and linked into place, so that the name never stands for a file without its
  // head, and when two writers create it at once only one head is written and the other's lines
  // are appended after it.
  //
  // With `identity` holding a file, only that file is appended to: the one under the name with its
  // device and inode and at least the size it had. Another file under the name (one put in its
  // place, a link, one cut shorter) gives ESTALE and none ENOENT, and nothing is written or
  // created. After an append `identity` holds the file as the append left it.
  FileStatus AppendLines(const std::string& name, const std::vector<std::string>& lines,
                         const std::vector<std::string>& head = {},
                         std::optional<FileIdentity>* identity = nullptr);
  // Replaces the file's whole contents (temporary file, sync, rename); `written`, when given,
  // gets the new file.
  FileStatus RewriteFile(const std::string& name, const std::vector<std::string>& lines,
                         std::optional<FileIdentity>* written = nullptr);
  // The same rewrite with the lines made while they are written: `write` hands them to the
  // LineWriter one by one, and they go to the temporary file through one buffer.
  FileStatus RewriteFile(const std::string& name, const std::function<void(LineWriter&)>& write,
                         std::optional<FileIdentity>* written = nullptr);
  // Makes `to` an exact copy of `from`, replacing a file already called `to`, and never removes
  // or changes `from`: a hard link under a temporary name renamed over `to`, or, where the file
  // system has no hard links, a byte copy with the mode of `from` written to a temporary file,
  // synced and renamed. At every instant `to` is either its old self or the whole copy. A `from`
  // that is a symbolic link is not copied (ELOOP).
  FileStatus CopyFile(const std::string& from, const std::string& to);
  // Whether the file under `name` is `identity`: OK when it is that file, at least as long as it
  // was; ENOENT when nothing stands under the name; ESTALE when another file does (a link
  // included).
  FileStatus CheckIdentity(const std::string& name, const FileIdentity& identity);
  // The file under `name` as it is now (a symbolic link followed only with `links`).
  FileStatus Identify(const std::string& name, FileIdentity* identity,
                      Links links = Links::kRefuse);
  FileStatus Delete(const std::string& name);
  // Renames `from` to `to`, replacing a file already called `to`.
  FileStatus Rename(const std::string& from, const std::string& to);
  // Makes the file writable again (the read-only attribute of the old systems).
  FileStatus ClearAttributes(const std::string& name);
  bool Exists(const std::string& name);
  FileKind KindOf(const std::string& name);
  // Names of the regular files whose name ends with `suffix` (letter case ignored), in the order
  // the directory lists them.
  std::vector<std::string> FindBySuffix(const std::string& suffix);
  // Removes the temporary files that rewrites of `name` left behind when they were cut short.
  // Only call it while nothing else can be rewriting `name` (the station lock is held).
  FileStatus RemoveTemporaries(const std::string& name);
  // Removes the probe files of CheckWritable that a start cut short left behind. A probe of a
  // start going on meanwhile may go too: its check does not depend on removing it.
  FileStatus RemoveStaleProbes();

  // Takes the exclusive lock file `name` (a hidden file, created when missing) and keeps it for
  // as long as this object lives or until another name is locked; it holds this process's ID.
  // The system lets go of it when the process ends, however it ends. When another process holds
  // it, fails with EWOULDBLOCK and sets `*holder` to that process's ID (0 when unknown). Locking
  // the name already held does nothing.
  FileStatus Lock(const std::string& name, long* holder);
  // Lets go of the lock and removes its file.
  void Unlock();

  // Creates and removes a probe file: whether files can be written in the directory at all.
  FileStatus CheckWritable();
  const std::string& directory() const { return directory_; }
  // The directory as an absolute path, for messages.
  std::string AbsoluteDirectory() const;

  // For tests: a hook asked before every step of an operation; a non-zero return is the errno
  // with which that step then fails, without touching the disk.
  using FaultHook = std::function<int(FileOp, const std::string& name)>;
  void SetFaultHook(FaultHook hook) { faultHook_ = std::move(hook); }

 private:
  // The path of the file in the directory that `name` names: an existing file whose name matches
  // without regard to case, else `name` itself.
  std::string Resolve(const std::string& name);
  int Fault(FileOp op, const std::string& name);
  void SyncDirectory();
  // Creates a new temporary file for `name` with `mode` (as WriteTemporary gives it): its
  // descriptor, with its path in `*temp`, or minus the errno.
  int OpenTemporary(const std::string& name, std::string* temp, int mode);
  // Writes `data` to a new temporary file for `name` and syncs it; its path goes to `*temp`. The
  // file gets `mode`, or 0666 less the umask when `mode` is negative; `written`, when given, gets
  // the file.
  int WriteTemporary(const std::string& name, const std::string& data, std::string* temp,
                     int mode = -1, FileIdentity* written = nullptr);
  // The same with the data made by `write` while it is written.
  int WriteTemporary(const std::string& name, const std::function<void(LineWriter&)>& write,
                     std::string* temp, int mode, FileIdentity* written);
  // The mode a rewrite gives the file under `path`: that file's own, writable for its owner, when
  // a plain file stands there; -1 (a new file's) otherwise.
  static int ModeToKeep(const std::string& path);
  // Removes the plain files whose names begin with `prefix` (letter case ignored) followed by
  // exactly `length` more characters.
  FileStatus RemoveMatching(const std::string& prefix, std::size_t length);
  // Writes `data` to the open file `fd` and syncs it.
  int WriteAndSync(int fd, const std::string& name, const std::string& data);
  // Appends `data` to the open file `fd` and syncs it; when that fails, the file is cut back to
  // the size it had, so no part of `data` stays.
  int AppendAndSync(int fd, const std::string& name, const std::string& data);
  // Renames the temporary file over `path` and syncs the directory; the temporary file is gone
  // afterwards whatever the outcome.
  int PutInPlace(const std::string& temp, const std::string& path, const std::string& name);
  // Links the whole new file `temp` under `path` only when nothing stands there (EEXIST).
  // Without links the file is written there anew, and `written` gets that file.
  int PutNewInPlace(const std::string& temp, const std::string& path, const std::string& name,
                    const std::string& data, FileIdentity* written);
  // A name for a temporary file of `name` that does not exist yet.
  std::string TemporaryPath(const std::string& name);

  std::string directory_;
  FaultHook faultHook_;
  int lockFd_ = -1;
  std::string lockName_;
  std::string lockPath_;
  unsigned temporaryCounter_ = 0;
};

// True when `name` is a plain name that stays in the directory.
bool IsPlainFileName(const std::string& name);

// The name of the temporary files through which a rewrite of `name` goes, with "XXXXXX" for the
// six characters that make each one new: ".Q1ABC.log.XXXXXX". A temporary that is still there
// when no rewrite runs was left by one that was cut short.
std::string TemporaryPattern(const std::string& name);

}  // namespace cwlog
