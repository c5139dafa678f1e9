#include "os/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace os {

namespace {

std::string Reason(int err) { return std::strerror(err); }

// The path made absolute, spelled as std::filesystem's absolute() and
// lexically_normal() spell it (without the library, which would be most of
// what the web build links): "." components and repeated slashes go, a
// trailing slash stays; with a ".." anywhere nothing goes (after a symbolic
// link, ".." is not where the text says). The path as given when the working
// folder is gone.
std::string Absolute(const std::string& path) {
  if (path.empty()) return path;
  std::string p;
  if (path.front() != '/') {
    const std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    if (!cwd) return path;
    p = cwd.get();
    if (p.back() != '/') p += '/';
  }
  p += path;
  std::string normal;
  std::string_view part;
  for (std::size_t start = 0; start <= p.size();) {
    const std::size_t end = std::min(p.find('/', start), p.size());
    part = std::string_view(p).substr(start, end - start);
    if (part == "..") return p;
    if (!part.empty() && part != ".") {
      normal += '/';
      normal += part;
    }
    start = end + 1;
  }
  // part is the last component: a folder's trailing slash or "." keeps a slash.
  if (normal.empty() || part.empty() || part == ".") normal += '/';
  return normal;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A new file beside target, exclusively, under an unpredictable name, with
// the mode a new file gets; -1 and the reason when it cannot be made.
int MakeTemporary(const std::string& target, std::string& temp, std::string& error) {
  // The folder with one slash before the name, as std::filesystem's
  // parent_path() / name spells it.
  const std::size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  while (folder.size() > 1 && folder[folder.size() - 2] == '/') folder.pop_back();
  std::string name = target.substr(folder.empty() ? 0 : slash + 1);
  if (name.size() > 200) name.resize(200);  // room for the suffix within NAME_MAX
  constexpr std::string_view kSuffix = ".part";
  std::string pattern = folder + name + ".XXXXXX" + std::string(kSuffix);
  const int fd = ::mkostemps(pattern.data(), static_cast<int>(kSuffix.size()), O_CLOEXEC);
  if (fd < 0) {
    error = Reason(errno);
    return -1;
  }
  if (::fchmod(fd, NewFileMode()) != 0) {
    error = Reason(errno);
    ::close(fd);
    ::unlink(pattern.c_str());
    return -1;
  }
  temp = pattern;
  return fd;
}

// rename() that never replaces: renameat2 where the system and the file
// system have it, else a hard link, which fails on an existing name too.
int RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
  if (::link(from.c_str(), to.c_str()) != 0) return -1;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

std::optional<WriteTarget> FindWriteTarget(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = Reason(ENOENT);
    return std::nullopt;
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return WriteTarget{Absolute(path), false};  // a new file
    error = Reason(errno);
    return std::nullopt;
  }
  if (S_ISLNK(st.st_mode)) {
    if (::stat(path.c_str(), &st) != 0) {
      error = errno == ENOENT ? "it is a symbolic link to nothing" : Reason(errno);
      return std::nullopt;
    }
    if (S_ISREG(st.st_mode)) {
      char real[PATH_MAX];
      if (!::realpath(path.c_str(), real)) {
        error = Reason(errno);
        return std::nullopt;
      }
      return WriteTarget{real, false};
    }
  }
  if (S_ISREG(st.st_mode)) return WriteTarget{Absolute(path), false};
  if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
    return WriteTarget{Absolute(path), true};
  }
  error = S_ISDIR(st.st_mode) ? Reason(EISDIR) : "it is not a file, device or FIFO";
  return std::nullopt;
}

std::string CheckWritable(const std::string& path) {
  std::string error;
  const std::optional<WriteTarget> target = FindWriteTarget(path, error);
  if (!target) return error;
  if (target->direct) return ::access(target->path.c_str(), W_OK) == 0 ? "" : Reason(errno);
  std::string temp;
  const int fd = MakeTemporary(target->path, temp, error);
  if (fd < 0) return error;
  ::close(fd);
  ::unlink(temp.c_str());
  return "";
}

std::unique_ptr<SafeFile> SafeFile::Open(const std::string& path, std::string& error,
                                         const SafeFileOptions& options) {
  std::optional<WriteTarget> target = FindWriteTarget(path, error);
  if (!target) return nullptr;
  std::unique_ptr<SafeFile> f(new SafeFile);
  f->target_ = std::move(*target);
  f->options_ = options;
  if (f->target_.direct) {
    // Opened as named, so that /dev/stdout reaches whatever standard output is.
    f->fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (f->fd_ < 0) {
      error = Reason(errno);
      return nullptr;
    }
    struct stat st {};
    if (::fstat(f->fd_, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
      error = "it changed while it was being opened";
      return nullptr;
    }
  } else if (options.kept_suffix.empty()) {
    f->fd_ = MakeTemporary(f->target_.path, f->temp_, error);
    if (f->fd_ < 0) return nullptr;
  } else {
    const std::string temp = f->target_.path + options.kept_suffix;
    // O_EXCL: neither a leftover nor a symbolic link planted there is used.
    f->fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (f->fd_ < 0) {
      error = errno == EEXIST ? temp + " is there already" : Reason(errno);
      return nullptr;
    }
    f->temp_ = temp;
  }
  return f;
}

SafeFile::~SafeFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty() && options_.kept_suffix.empty()) ::unlink(temp_.c_str());
}

bool SafeFile::Write(std::string_view data) {
  if (!error_.empty()) return false;
  if (fd_ < 0) {
    error_ = Reason(EBADF);
    return false;
  }
  while (!data.empty()) {
    const ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0) {
      // EINTR too: a signal must be able to end a write to a FIFO nobody reads.
      error_ = Reason(errno);
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

WriteResult SafeFile::Commit() {
  if (fd_ < 0) return {target_.path, Reason(EBADF)};
  if (!error_.empty()) return {target_.path, error_};
  const int fd = fd_;
  fd_ = -1;
  if (target_.direct) {
    if (::close(fd) != 0) return {target_.path, Reason(errno)};
    return {target_.path, ""};
  }
  auto fail = [this](std::string why) {
    if (options_.kept_suffix.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    error_ = why;
    return WriteResult{target_.path, why};
  };
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    return fail(Reason(err));
  }
  if (::close(fd) != 0) return fail(Reason(errno));
  // What came there meanwhile is replaced only if it is a regular file too.
  struct stat st {};
  if (::lstat(target_.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    return fail("it is no longer a regular file");
  }
  const int renamed = options_.replace ? ::rename(temp_.c_str(), target_.path.c_str())
                                       : RenameNoReplace(temp_, target_.path);
  if (renamed != 0) return fail(Reason(errno));
  temp_.clear();
  return {target_.path, ""};
}

void SafeFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

WriteResult WriteFileSafely(const std::string& path, std::string_view contents,
                            const SafeFileOptions& options) {
  std::string error;
  const std::unique_ptr<SafeFile> file = SafeFile::Open(path, error, options);
  if (!file) return {Absolute(path), error};
  file->Write(contents);
  return file->Commit();
}

}  // namespace os
