#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cwlog {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The probe file of CheckWritable, with the six characters of a temporary file after it.
constexpr std::string_view kProbeName = ".cwlog-probe";
// mkostemp requires these six X at the end of its pattern, and TemporaryPath and RemoveTemporaries
// count back by their length.
constexpr std::string_view kTemporaryMark = "XXXXXX";

// Writes all of `data` to `fd`, going on after short writes and interrupted calls.
int WriteAll(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// The last line gets its line end too, so a later append starts on a fresh line.
std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string data;
  for (const std::string& line : lines) {
    data += line;
    data += "\r\n";
  }
  return data;
}

// Closes `fd`, keeping the first error seen.
int CloseKeepingError(int fd, int error) {
  // close may report a write error that was held back, so its result counts when nothing failed
  // earlier.
  if (::close(fd) != 0 && error == 0) return errno;
  return error;
}

// An open file that is not a plain file (a directory, a pipe, a device) is not read or written.
int PlainFileError(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  if (S_ISREG(st.st_mode)) return 0;
  return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}

// Opens the plain file at `path` for reading: its descriptor, or minus the errno. A symbolic link
// there is followed only with `follow`. Opening does not wait, so a pipe standing under the name
// fails at once instead of hanging the program.
int OpenForReading(const std::string& path, bool follow) {
  int fd = ::open(path.c_str(),
                  O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) return -errno;
  if (int error = PlainFileError(fd)) {
    ::close(fd);
    return -error;
  }
  return fd;
}

// Reads the open file `fd` to its end in pieces of up to 64 KiB, handing each to `piece` until it
// returns false; closes the file. 0, or the error of the read or the close.
int ReadEachPiece(int fd, const std::function<bool(std::string_view piece)>& piece) {
  int error = 0;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (n == 0 || !piece(std::string_view(buffer, static_cast<std::size_t>(n)))) break;
  }
  return CloseKeepingError(fd, error);
}

// The whole contents of the plain file at `path` (OpenForReading).
int ReadAll(const std::string& path, std::string* data, bool follow = false) {
  data->clear();
  int fd = OpenForReading(path, follow);
  if (fd < 0) return -fd;
  return ReadEachPiece(fd, [data](std::string_view piece) {
    data->append(piece);
    return true;
  });
}

FileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
          static_cast<int64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// 0 when `st` is the file `identity` was taken of and no shorter than it was then; ESTALE when it
// is another file.
int IdentityError(const struct stat& st, const FileIdentity& identity) {
  bool same = static_cast<uint64_t>(st.st_dev) == identity.device &&
              static_cast<uint64_t>(st.st_ino) == identity.inode &&
              static_cast<int64_t>(st.st_size) >= identity.size;
  return same ? 0 : ESTALE;
}

// The open file `fd` as it is now.
int IdentifyOpen(int fd, FileIdentity* identity) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  *identity = IdentityOf(st);
  return 0;
}

// The first `c` in `from`..`end`, or `end`.
const char* Find(const char* from, const char* end, char c) {
  const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
  return found == nullptr ? end : static_cast<const char*>(found);
}

// Splits text, handed over in pieces, at CR LF, LF or CR alone, after the byte-order marks at its
// start (an editor that adds one to a file that had one leaves two), and hands each line on as
// soon as it is whole. A last line without a line end counts as a line.
class LineSplitter {
 public:
  explicit LineSplitter(const std::function<bool(std::string_view)>& line) : line_(line) {}

  // The next piece of the text; false once the receiver of the lines wants no more.
  bool Take(std::string_view piece) {
    const char* at = piece.data();
    const char* end = at + piece.size();
    // The next CR and the next LF of the piece, each looked for again only once passed, so that a
    // piece is searched through once for each whatever its line ends.
    const char* lf = Find(at, end, '\n');
    const char* cr = Find(at, end, '\r');
    while (at < end) {
      if (lfEndsLine_) {
        lfEndsLine_ = false;
        if (*at == '\n') ++at;
        continue;
      }
      if (lf < at) lf = Find(at, end, '\n');
      if (cr < at) cr = Find(at, end, '\r');
      const char* stop = std::min(lf, cr);
      if (stop == end) {
        partial_.append(at, static_cast<std::size_t>(end - at));
        return true;
      }
      lfEndsLine_ = *stop == '\r';
      bool more = Hand(std::string_view(at, static_cast<std::size_t>(stop - at)));
      at = stop + 1;
      if (!more) return false;
    }
    return true;
  }
  // The end of the text: a last line without its line end.
  void End() {
    ended_ = true;
    if (!partial_.empty()) Hand({});
  }

 private:
  // Hands on the line that `tail` ends (what came in earlier pieces first).
  bool Hand(std::string_view tail) {
    std::string_view whole = tail;
    if (!partial_.empty()) {
      partial_.append(tail);
      whole = partial_;
    }
    if (first_) {
      first_ = false;
      while (whole.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        whole.remove_prefix(kByteOrderMark.size());
      }
      // A text of byte-order marks alone holds no line.
      if (whole.empty() && ended_) return true;
    }
    bool more = line_(whole);
    partial_.clear();
    return more;
  }
  const std::function<bool(std::string_view)>& line_;
  std::string partial_;
  bool lfEndsLine_ = false;
  bool first_ = true;
  bool ended_ = false;
};

// Errors with which a file system says it has no hard links (or none for this file).
bool LinksUnsupported(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == EMLINK || error == ENOSYS ||
         error == EXDEV;
}

// The process ID written in a lock file; 0 when it holds none.
long ReadHolder(int fd) {
  // The buffer is zeroed and one byte is kept back, so the text is terminated; "1234\n" gives
  // 1234.
  char text[32] = {};
  ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  long pid = std::strtol(text, &end, 10);
  return end != text && pid > 0 ? pid : 0;
}

// Device and inode identify a file independently of its name. The answer is also false when the
// name is gone.
bool SameFile(int fd, const std::string& path) {
  struct stat held, named;
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

std::string FileStatus::Reason() const {
  if (ok()) return "no error";
  // The two errors the file layer itself gives a name it will not write through.
  if (error == ELOOP) return "it is a symbolic link, which cwlog neither follows nor replaces";
  if (error == ESTALE) return "another file stands under its name";
  return std::strerror(error);
}

// The buffer of a rewrite goes to the file in pieces of this size.
constexpr std::size_t kWriteBufferSize = 1 << 16;

LineWriter::LineWriter(int fd) : fd_(fd) { buffer_.reserve(kWriteBufferSize + 128); }

void LineWriter::Line(std::string_view line) {
  if (error_ != 0) return;
  buffer_.append(line).append("\r\n");
  if (buffer_.size() >= kWriteBufferSize) Flush();
}

void LineWriter::Flush() {
  if (error_ == 0) error_ = WriteAll(fd_, buffer_);
  buffer_.clear();
}

// With no slash, and with "." and ".." refused, the joined path names an entry of the directory
// itself. The cast lets bytes above 127 through, which a signed char would make smaller than 32.
bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || static_cast<unsigned char>(c) < 32 || c == 127) return false;
  }
  return true;
}

// LOG.TXT gives .LOG.TXT.XXXXXX; the leading dot keeps such files out of FindBySuffix.
std::string TemporaryPattern(const std::string& name) {
  return "." + name + "." + std::string(kTemporaryMark);
}

Files::Files(std::string directory) : directory_(std::move(directory)) {}

Files::~Files() { Unlock(); }

// The name is judged before the hook is asked, so a bad name gives EINVAL in either case; 0 means
// go on.
int Files::Fault(FileOp op, const std::string& name) {
  if (!IsPlainFileName(name)) return EINVAL;
  return faultHook_ ? faultHook_(op, name) : 0;
}

// The exact spelling wins; otherwise the first entry in directory order that differs only in case
// is taken. A name found nowhere comes back as given, which lets callers create it.
std::string Files::Resolve(const std::string& name) {
  std::string exact = directory_ + "/" + name;
  struct stat st;
  // lstat does not follow links, so a symbolic link counts as present even when its target is
  // missing.
  if (::lstat(exact.c_str(), &st) == 0) return exact;
  DIR* dir = ::opendir(directory_.c_str());
  if (dir == nullptr) return exact;
  std::string found = exact;
  while (dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = directory_ + "/" + entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// A new name is stored in the directory, so syncing the file alone may not carry it through a
// power failure. This is best effort: errors are not reported.
void Files::SyncDirectory() {
  int fd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Only makes up a name and creates nothing, because linkat needs a target that does not exist yet.
std::string Files::TemporaryPath(const std::string& name) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  auto ticks =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  // The counter changes the mix even when two calls see the same tick, and the process ID sets two
  // programs apart.
  unsigned long long mix = ticks ^ (static_cast<unsigned long long>(::getpid()) << 32) ^
                           (++temporaryCounter_ * 0x9E3779B97F4A7C15ull);
  std::string path = directory_ + "/" + TemporaryPattern(name);
  // Replaces the six X with base 62 digits of the mix, lowest first: remainder 0 gives A, 61 gives
  // 9.
  for (std::size_t i = path.size() - kTemporaryMark.size(); i < path.size(); ++i) {
    path[i] = kAlphabet[mix % kAlphabet.size()];
    mix /= kAlphabet.size();
  }
  return path;
}

// The sync must succeed before the file gets its real name, or a crash could leave that name on
// incomplete contents. Closing fd is left to the caller.
int Files::WriteAndSync(int fd, const std::string& name, const std::string& data) {
  int error = Fault(FileOp::kWrite, name);
  if (error == 0) error = WriteAll(fd, data);
  if (error == 0) error = Fault(FileOp::kSync, name);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  return error;
}

int Files::AppendAndSync(int fd, const std::string& name, const std::string& data) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  int error = WriteAndSync(fd, name, data);
  // A disk that fills up takes part of the data before it refuses the rest: the file goes back to
  // where it ended, so that it never holds half a line for a reader to take as whole, or for the
  // next append to run on from.
  if (error != 0 && ::ftruncate(fd, st.st_size) == 0) ::fsync(fd);
  return error;
}

int Files::ModeToKeep(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int>((st.st_mode & 0777) | S_IRUSR | S_IWUSR);
}

int Files::OpenTemporary(const std::string& name, std::string* temp, int mode) {
  if (int error = Fault(FileOp::kRewrite, name)) return -error;
  // Created as any new file is, 0666 less the umask; a file that replaces another then takes its
  // mode, so that a rewrite never opens a private file to other users.
  int fd = -1;
  for (int tries = 0; fd < 0; ++tries) {
    *temp = TemporaryPath(name);
    fd = ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && (errno != EEXIST || tries >= 100)) return -errno;
  }
  // A file system without modes refuses the change; the file is then as the system made it.
  if (mode >= 0) ::fchmod(fd, static_cast<mode_t>(mode));
  return fd;
}

int Files::WriteTemporary(const std::string& name, const std::string& data, std::string* temp,
                          int mode, FileIdentity* written) {
  int fd = OpenTemporary(name, temp, mode);
  if (fd < 0) return -fd;
  int error = WriteAndSync(fd, name, data);
  if (error == 0 && written != nullptr) error = IdentifyOpen(fd, written);
  error = CloseKeepingError(fd, error);
  if (error != 0) ::unlink(temp->c_str());
  return error;
}

int Files::WriteTemporary(const std::string& name, const std::function<void(LineWriter&)>& write,
                          std::string* temp, int mode, FileIdentity* written) {
  int fd = OpenTemporary(name, temp, mode);
  if (fd < 0) return -fd;
  int error = Fault(FileOp::kWrite, name);
  if (error == 0) {
    LineWriter writer(fd);
    try {
      write(writer);
    } catch (...) {
      // Whatever stopped the lines (no memory left for them) leaves no temporary behind.
      ::close(fd);
      ::unlink(temp->c_str());
      throw;
    }
    writer.Flush();
    error = writer.error_;
  }
  if (error == 0) error = Fault(FileOp::kSync, name);
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (error == 0 && written != nullptr) error = IdentifyOpen(fd, written);
  error = CloseKeepingError(fd, error);
  if (error != 0) ::unlink(temp->c_str());
  return error;
}

int Files::PutInPlace(const std::string& temp, const std::string& path, const std::string& name) {
  int error = Fault(FileOp::kRename, name);
  // rename replaces an existing target in one step, so the name is never without a file in
  // between.
  if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  // After a failure the temporary file goes; after a rename between two links to one file (a
  // backup that already was the log) both names stay, and the temporary one goes too.
  ::unlink(temp.c_str());
  if (error == 0) SyncDirectory();
  return error;
}

int Files::PutNewInPlace(const std::string& temp, const std::string& path, const std::string& name,
                         const std::string& data, FileIdentity* written) {
  int error = Fault(FileOp::kLink, name);
  if (error == 0 && ::link(temp.c_str(), path.c_str()) != 0) error = errno;
  ::unlink(temp.c_str());
  if (LinksUnsupported(error)) {
    // Without links the file is created exclusively and written in place.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
      error = errno;
    } else {
      error = WriteAndSync(fd, name, data);
      if (error == 0) error = IdentifyOpen(fd, written);
      error = CloseKeepingError(fd, error);
    }
  }
  if (error == 0) SyncDirectory();
  return error;
}

FileStatus Files::ReadLines(const std::string& name, std::vector<std::string>* lines, Links links) {
  lines->clear();
  return ReadEachLine(
      name,
      [lines](std::string_view line) {
        lines->emplace_back(line);
        return true;
      },
      links);
}

FileStatus Files::ReadEachLine(const std::string& name,
                               const std::function<bool(std::string_view line)>& line,
                               Links links) {
  if (int error = Fault(FileOp::kRead, name)) return {error};
  int fd = OpenForReading(Resolve(name), links == Links::kFollow);
  if (fd < 0) return {-fd};
  LineSplitter splitter(line);
  bool stopped = false;
  int error = ReadEachPiece(fd, [&](std::string_view piece) {
    stopped = !splitter.Take(piece);
    return !stopped;
  });
  // The last line may lack its line end; a read that failed or was stopped hands on no more.
  if (error == 0 && !stopped) splitter.End();
  return {error};
}

FileStatus Files::AppendLines(const std::string& name, const std::vector<std::string>& lines,
                              const std::vector<std::string>& head,
                              std::optional<FileIdentity>* identity) {
  if (int error = Fault(FileOp::kAppend, name)) return {error};
  std::string path = Resolve(name);
  const bool checked = identity != nullptr && identity->has_value();
  // Another writer may create the file between the two steps (then it is appended to) or remove
  // it again; a name that keeps vanishing fails after a few rounds.
  for (int round = 0; round < 3; ++round) {
    int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd >= 0) {
      struct stat st;
      int error = ::fstat(fd, &st) == 0 ? PlainFileError(fd) : errno;
      if (error == 0 && checked) error = IdentityError(st, **identity);
      if (error == 0) error = AppendAndSync(fd, name, JoinCrLf(lines));
      FileIdentity after;
      if (error == 0 && identity != nullptr && (error = IdentifyOpen(fd, &after)) == 0) {
        *identity = after;
      }
      return {CloseKeepingError(fd, error)};
    }
    // A link put where the file was is another file.
    if (errno == ELOOP && checked) return {ESTALE};
    if (errno != ENOENT || checked) return {errno};
    std::vector<std::string> whole = head;
    whole.insert(whole.end(), lines.begin(), lines.end());
    std::string data = JoinCrLf(whole);
    std::string temp;
    FileIdentity created;
    if (int error = WriteTemporary(name, data, &temp, -1, &created)) return {error};
    int error = PutNewInPlace(temp, path, name, data, &created);
    if (error == 0 && identity != nullptr) *identity = created;
    if (error != EEXIST) return {error};
  }
  return {ENOENT};
}

FileStatus Files::RewriteFile(const std::string& name, const std::vector<std::string>& lines,
                              std::optional<FileIdentity>* written) {
  return RewriteFile(
      name, [&lines](LineWriter& writer) { writer.Lines(lines); }, written);
}

FileStatus Files::RewriteFile(const std::string& name,
                              const std::function<void(LineWriter&)>& write,
                              std::optional<FileIdentity>* written) {
  std::string path = Resolve(name);
  std::string temp;
  FileIdentity identity;
  if (int error = WriteTemporary(name, write, &temp, ModeToKeep(path), &identity)) return {error};
  int error = PutInPlace(temp, path, name);
  if (error == 0 && written != nullptr) *written = identity;
  return {error};
}

FileStatus Files::CopyFile(const std::string& from, const std::string& to) {
  if (!IsPlainFileName(from)) return {EINVAL};
  std::string source = Resolve(from);
  std::string target = Resolve(to);
  struct stat st;
  if (::lstat(source.c_str(), &st) != 0) return {errno};
  if (S_ISLNK(st.st_mode)) return {ELOOP};
  std::string temp;
  int error = Fault(FileOp::kLink, to);
  for (int tries = 0; error == 0; ++tries) {
    temp = TemporaryPath(to);
    if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, temp.c_str(), 0) == 0) break;
    error = errno == EEXIST && tries < 100 ? 0 : errno;
  }
  // The link is of what stands under the name now: a link swapped in since the look above would
  // make the copy a link itself.
  struct stat linked;
  if (error == 0 && (::lstat(temp.c_str(), &linked) != 0 ||
                     IdentityError(linked, IdentityOf(st)) != 0 || !S_ISREG(linked.st_mode))) {
    ::unlink(temp.c_str());
    return {ELOOP};
  }
  if (LinksUnsupported(error)) {
    std::string data;
    error = Fault(FileOp::kRead, from);
    if (error == 0) error = ReadAll(source, &data);
    if (error == 0) error = WriteTemporary(to, data, &temp, static_cast<int>(st.st_mode & 0777));
  }
  if (error != 0) return {error};
  return {PutInPlace(temp, target, to)};
}

FileStatus Files::CheckIdentity(const std::string& name, const FileIdentity& identity) {
  if (!IsPlainFileName(name)) return {EINVAL};
  struct stat st;
  if (::lstat(Resolve(name).c_str(), &st) != 0) return {errno};
  if (S_ISLNK(st.st_mode)) return {ESTALE};
  return {IdentityError(st, identity)};
}

FileStatus Files::Identify(const std::string& name, FileIdentity* identity, Links links) {
  if (!IsPlainFileName(name)) return {EINVAL};
  struct stat st;
  std::string path = Resolve(name);
  int result = links == Links::kFollow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (result != 0) return {errno};
  *identity = IdentityOf(st);
  return {};
}

FileStatus Files::Delete(const std::string& name) {
  if (int error = Fault(FileOp::kDelete, name)) return {error};
  if (::unlink(Resolve(name).c_str()) != 0) return {errno};
  return {};
}

FileStatus Files::Rename(const std::string& from, const std::string& to) {
  if (int error = Fault(FileOp::kRename, from)) return {error};
  // Fault has seen only the old name.
  if (!IsPlainFileName(to)) return {EINVAL};
  std::string source = Resolve(from);
  std::string target = Resolve(to);
  if (::rename(source.c_str(), target.c_str()) != 0) return {errno};
  SyncDirectory();
  return {};
}

FileStatus Files::ClearAttributes(const std::string& name) {
  if (int error = Fault(FileOp::kClearAttributes, name)) return {error};
  std::string path = Resolve(name);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return {errno};
  // chmod would change the file a link names.
  if (S_ISLNK(st.st_mode)) return {ELOOP};
  if (::chmod(path.c_str(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR) != 0) return {errno};
  return {};
}

FileKind Files::KindOf(const std::string& name) {
  if (!IsPlainFileName(name)) return FileKind::kMissing;
  struct stat st;
  if (::lstat(Resolve(name).c_str(), &st) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? FileKind::kMissing : FileKind::kOther;
  }
  if (S_ISREG(st.st_mode)) return FileKind::kPlain;
  if (S_ISLNK(st.st_mode)) return FileKind::kLink;
  return S_ISDIR(st.st_mode) ? FileKind::kDirectory : FileKind::kOther;
}

bool Files::Exists(const std::string& name) { return KindOf(name) == FileKind::kPlain; }

// Letter case is ignored and the names come in directory order, unsorted. A directory that cannot
// be opened gives an empty list.
std::vector<std::string> Files::FindBySuffix(const std::string& suffix) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory_.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = ::readdir(dir)) {
    std::string entryName = entry->d_name;
    // The length test protects the subtraction below, which would wrap around for a name shorter
    // than the suffix.
    if (entryName.size() < suffix.size() || entryName[0] == '.') continue;
    if (::strcasecmp(entryName.c_str() + entryName.size() - suffix.size(), suffix.c_str()) != 0) {
      continue;
    }
    struct stat st;
    std::string path = directory_ + "/" + entryName;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(entryName);
  }
  ::closedir(dir);
  return names;
}

FileStatus Files::RemoveMatching(const std::string& prefix, std::size_t length) {
  std::vector<std::string> stale;
  DIR* dir = ::opendir(directory_.c_str());
  if (dir == nullptr) return {errno};
  while (dirent* entry = ::readdir(dir)) {
    std::string entryName = entry->d_name;
    if (entryName.size() != prefix.size() + length ||
        ::strncasecmp(entryName.c_str(), prefix.c_str(), prefix.size()) != 0) {
      continue;
    }
    struct stat st;
    std::string path = directory_ + "/" + entryName;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) stale.push_back(entryName);
  }
  ::closedir(dir);
  FileStatus status;
  for (const std::string& temp : stale) {
    int error = Fault(FileOp::kDelete, temp);
    if (error == 0 && ::unlink((directory_ + "/" + temp).c_str()) != 0) error = errno;
    if (status.ok()) status.error = error;
  }
  return status;
}

FileStatus Files::RemoveTemporaries(const std::string& name) {
  const std::string pattern = TemporaryPattern(name);
  return RemoveMatching(pattern.substr(0, pattern.size() - kTemporaryMark.size()),
                        kTemporaryMark.size());
}

FileStatus Files::RemoveStaleProbes() {
  return RemoveMatching(std::string(kProbeName) + ".", kTemporaryMark.size());
}

FileStatus Files::Lock(const std::string& name, long* holder) {
  if (holder != nullptr) *holder = 0;
  // Asking again for the lock already held must stop here: flock through a second descriptor would
  // be refused even within one process.
  if (lockFd_ >= 0 && ::strcasecmp(lockName_.c_str(), name.c_str()) == 0) return {};
  if (int error = Fault(FileOp::kLock, name)) return {error};
  std::string path = Resolve(name);
  for (;;) {
    // Opened without truncating, because the file may carry the process ID of the present holder,
    // which is read below.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
    if (fd < 0) return {errno};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int error = errno;
      if (holder != nullptr && error == EWOULDBLOCK) *holder = ReadHolder(fd);
      ::close(fd);
      return {error};
    }
    // The holder before may have removed the file as it let go: the lock counts only on the
    // file that stands under the name now.
    if (!SameFile(fd, path)) {
      ::close(fd);
      continue;
    }
    std::string pid = std::to_string(::getpid()) + "\n";
    // The old text is cut off first, so that a shorter ID does not keep trailing digits of a
    // longer one.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
      int error = errno;
      ::close(fd);
      return {error};
    }
    // An earlier lock is given up only now, so a failed attempt leaves it in force.
    Unlock();
    lockFd_ = fd;
    lockName_ = name;
    lockPath_ = path;
    return {};
  }
}

void Files::Unlock() {
  // Without a lock this does nothing, so the destructor can follow an explicit Unlock.
  if (lockFd_ < 0) return;
  // Removed while still held, so that a start waiting on the old file finds it gone.
  ::unlink(lockPath_.c_str());
  ::close(lockFd_);
  lockFd_ = -1;
  lockName_.clear();
  lockPath_.clear();
}

FileStatus Files::CheckWritable() {
  if (int error = Fault(FileOp::kCreate, std::string(kProbeName))) return {error};
  std::string probe =
      directory_ + "/" + std::string(kProbeName) + "." + std::string(kTemporaryMark);
  int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) return {errno};
  ::close(fd);
  // Another start in the directory may have cleared it away as a stale probe.
  if (::unlink(probe.c_str()) != 0 && errno != ENOENT) return {errno};
  return {};
}

std::string Files::AbsoluteDirectory() const {
  char resolved[PATH_MAX];
  // A directory that cannot be resolved is returned as it was given.
  if (::realpath(directory_.c_str(), resolved) == nullptr) return directory_;
  return resolved;
}

}  // namespace cwlog
