#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cwlog {
namespace {

// Writes all of `data` to `fd`, going on after short writes and interrupted calls.
int WriteAll(int fd, const std::string& data) {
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
  if (::close(fd) != 0 && error == 0) return errno;
  return error;
}

}  // namespace

std::string FileStatus::Reason() const { return ok() ? "no error" : std::strerror(error); }

bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || static_cast<unsigned char>(c) < 32 || c == 127) return false;
  }
  return true;
}

Files::Files(std::string directory) : directory_(std::move(directory)) {}

int Files::Fault(FileOp op, const std::string& name) {
  if (!IsPlainFileName(name)) return EINVAL;
  return faultHook_ ? faultHook_(op, name) : 0;
}

std::string Files::Resolve(const std::string& name) {
  std::string exact = directory_ + "/" + name;
  struct stat st;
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

void Files::SyncDirectory() {
  int fd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

FileStatus Files::ReadLines(const std::string& name, std::vector<std::string>* lines) {
  lines->clear();
  if (int error = Fault(FileOp::kRead, name)) return {error};
  int fd = ::open(Resolve(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {errno};
  std::string data;
  char buffer[65536];
  int error = 0;
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  error = CloseKeepingError(fd, error);
  if (error != 0) return {error};
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::size_t stop = end;
    if (stop > start && data[stop - 1] == '\r') --stop;
    lines->push_back(data.substr(start, stop - start));
    start = end + 1;
  }
  return {};
}

FileStatus Files::AppendLines(const std::string& name, const std::vector<std::string>& lines) {
  if (int error = Fault(FileOp::kAppend, name)) return {error};
  std::string path = Resolve(name);
  bool existed = ::access(path.c_str(), F_OK) == 0;
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return {errno};
  int error = WriteAll(fd, JoinCrLf(lines));
  if (error == 0 && ::fdatasync(fd) != 0) error = errno;
  error = CloseKeepingError(fd, error);
  if (error == 0 && !existed) SyncDirectory();
  return {error};
}

FileStatus Files::RewriteFile(const std::string& name, const std::vector<std::string>& lines) {
  if (int error = Fault(FileOp::kRewrite, name)) return {error};
  std::string path = Resolve(name);
  std::string temp = directory_ + "/." + name + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return {errno};
  ::fchmod(fd, 0644);
  int error = WriteAll(fd, JoinCrLf(lines));
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  error = CloseKeepingError(fd, error);
  if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return {error};
  }
  SyncDirectory();
  return {};
}

FileStatus Files::Delete(const std::string& name) {
  if (int error = Fault(FileOp::kDelete, name)) return {error};
  if (::unlink(Resolve(name).c_str()) != 0) return {errno};
  return {};
}

FileStatus Files::Rename(const std::string& from, const std::string& to) {
  if (int error = Fault(FileOp::kRename, from)) return {error};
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
  if (::stat(path.c_str(), &st) != 0) return {errno};
  if (::chmod(path.c_str(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR) != 0) return {errno};
  return {};
}

bool Files::Exists(const std::string& name) {
  if (!IsPlainFileName(name)) return false;
  struct stat st;
  return ::stat(Resolve(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> Files::FindBySuffix(const std::string& suffix) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory_.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = ::readdir(dir)) {
    std::string entryName = entry->d_name;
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

}  // namespace cwlog
