// Text files of one directory (the current directory when the logger runs). Names are matched
// without regard to letter case, as the station, log and texts files were named by hand on
// systems that ignore case. Lines are written with CR LF and read with or without the CR.
//
// Every operation opens, works and closes; nothing stays open. Appending reaches the disk before
// it returns (a logged QSO survives a crash right after it), and a rewrite goes to a temporary
// file that is synced and renamed into place, so a crash or a full disk never leaves half a file
// as the only copy. Names are plain file names: anything that would reach outside the directory
// (a '/', "." or "..", an empty name, control characters) is refused with EINVAL.
#pragma once

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace cwlog {

enum class FileOp { kRead, kAppend, kRewrite, kDelete, kRename, kClearAttributes };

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
  std::string Reason() const;
};

class Files {
 public:
  // `directory` is where the files live; "." for the current directory.
  explicit Files(std::string directory);

  // Reads all lines of a file. A missing file gives ENOENT and no lines.
  FileStatus ReadLines(const std::string& name, std::vector<std::string>* lines);
  // Appends each line with CR LF, creating the file when it does not exist; synced to disk.
  FileStatus AppendLines(const std::string& name, const std::vector<std::string>& lines);
  // Replaces the file's whole contents (temporary file, sync, rename).
  FileStatus RewriteFile(const std::string& name, const std::vector<std::string>& lines);
  FileStatus Delete(const std::string& name);
  // Renames `from` to `to`, replacing a file already called `to`.
  FileStatus Rename(const std::string& from, const std::string& to);
  // Makes the file writable again (the read-only attribute of the old systems).
  FileStatus ClearAttributes(const std::string& name);
  bool Exists(const std::string& name);
  // Names of the regular files whose name ends with `suffix` (letter case ignored), in the order
  // the directory lists them.
  std::vector<std::string> FindBySuffix(const std::string& suffix);

  const std::string& directory() const { return directory_; }

  // For tests: a hook asked before every operation; a non-zero return is the errno with which the
  // operation then fails, without touching the disk.
  using FaultHook = std::function<int(FileOp, const std::string& name)>;
  void SetFaultHook(FaultHook hook) { faultHook_ = std::move(hook); }

 private:
  // The path of the file in the directory that `name` names: an existing file whose name matches
  // without regard to case, else `name` itself.
  std::string Resolve(const std::string& name);
  int Fault(FileOp op, const std::string& name);
  void SyncDirectory();

  std::string directory_;
  FaultHook faultHook_;
};

// True when `name` is a plain name that stays in the directory.
bool IsPlainFileName(const std::string& name);

}  // namespace cwlog
