#pragma once
// Files written without harm to what is there: a device or FIFO is written
// through (so /dev/stdout works) and never replaced; a regular file is
// replaced only by a complete new one, made exclusively under an
// unpredictable name in the same folder and renamed over it. A symbolic
// link to a regular file writes that file, the same way, in its folder.
// Every failure carries the system's reason.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace os {

// What writing a file came to.
struct WriteResult {
  std::string path;   // the file written, absolute (on failure: the one tried)
  std::string error;  // the reason, e.g. "No such file or directory"; set on failure
  explicit operator bool() const { return error.empty(); }
};

// Where writing a path goes.
struct WriteTarget {
  std::string path;     // absolute: a symbolic link is resolved to its regular file
  bool direct = false;  // a device or FIFO: written through, never replaced
};
// The target of path, or (nullopt) the reason it cannot be written. Nothing
// is created or opened.
std::optional<WriteTarget> FindWriteTarget(const std::string& path, std::string& error);

// Whether path can be written, tried without touching what is there: a
// temporary file is made and removed in the target's folder, a device or
// FIFO is checked for write permission. "" when it can, else the reason.
std::string CheckWritable(const std::string& path);

struct SafeFileOptions {
  // false: never replace a file of the target's name (Commit fails with
  // "File exists" instead); for names that must be new.
  bool replace = true;
  // "": the temporary file gets an unpredictable name, and is removed if
  // the file is never committed. Otherwise it is the target's name plus
  // this, created exclusively (a leftover is refused, not reused), and kept
  // when the file is never committed, so that what was written survives.
  std::string kept_suffix;
};

class SafeFile {
 public:
  // nullptr, with error set to the reason, when it cannot be opened.
  static std::unique_ptr<SafeFile> Open(const std::string& path, std::string& error,
                                        const SafeFileOptions& options = {});
  ~SafeFile();
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Writes all of data in one go; false when the system refused (see error()).
  bool Write(std::string_view data);
  // Makes the file what was written: flushed to the disk and renamed over
  // the target (or, written through, closed). Nothing more may be written.
  WriteResult Commit();
  // Removes the temporary file; the target is left as it was.
  void Discard();

  // Where the bytes go until Commit: the temporary file, or the target.
  const std::string& writing_path() const { return temp_.empty() ? target_.path : temp_; }
  // The first write failure, "" while there was none.
  const std::string& error() const { return error_; }

 private:
  SafeFile() = default;
  WriteTarget target_;
  SafeFileOptions options_;
  std::string temp_;  // empty when written through
  int fd_ = -1;
  std::string error_;
};

// Writes contents to path as SafeFile does.
WriteResult WriteFileSafely(const std::string& path, std::string_view contents,
                            const SafeFileOptions& options = {});

}  // namespace os
