/*
 * Serves script bytes through get(), from an open regular file or from a string, so line(), rest()
 * and skip_rest() work the same over both. line() starts a line and sets in_line_ when part of it
 * is left; rest() consumes that part and clears the flag. Read errors surface as ScriptError from
 * check_read().
 */
#include "host/script_input.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "host/headless_frontend.h"

namespace host {

ScriptInput::ScriptInput(std::string text) : text_(std::move(text)) {}

ScriptInput::~ScriptInput() {
  if (file_ != nullptr) std::fclose(file_);
}

std::shared_ptr<ScriptInput> ScriptInput::open(const std::string& path) {
  // A directory opens as a stream on Linux and only its reads fail: every read is
  // checked, so anything that is not a readable file is an error with its reason.
  std::shared_ptr<ScriptInput> in(new ScriptInput());
  in->path_ = path;
  in->file_ = std::fopen(path.c_str(), "rb");
  if (in->file_ == nullptr) in->check_read();
  struct stat st{};
  if (::fstat(fileno(in->file_), &st) == 0 && S_ISREG(st.st_mode)) return in;
  // A pipe, a terminal: read once, into memory.
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, in->file_)) > 0) in->text_.append(buf, n);
  // A zero from fread means end or error, and only the open stream can tell which. If this throws,
  // the destructor closes the file.
  in->check_read();
  std::fclose(in->file_);
  // Null sends get() to text_ and keeps the destructor from closing twice.
  in->file_ = nullptr;
  return in;
}

void ScriptInput::check_read() const {
  if (file_ != nullptr && !std::ferror(file_)) return;
  throw ScriptError(shown_text(path_) + ": cannot read the script: " +
                    std::strerror(errno != 0 ? errno : EIO));
}

int ScriptInput::get() {
  // The unsigned cast keeps byte 0xFF distinct from EOF.
  if (file_ == nullptr) return at_ < text_.size() ? static_cast<unsigned char>(text_[at_++]) : EOF;
  const int c = getc_unlocked(file_);
  if (c == EOF) check_read();
  return c;
}

void ScriptInput::rewind() {
  at_ = 0;
  in_line_ = false;
  if (file_ != nullptr) {
    errno = 0;
    if (std::fseek(file_, 0, SEEK_SET) != 0) check_read();
    std::clearerr(file_);
  }
}

bool ScriptInput::line(std::string& head, bool& more) {
  if (in_line_) skip_rest();
  head.clear();
  length_ = 0;
  ended_ = false;
  int c = get();
  // Only EOF before any byte ends the text: "a\n" gives one line, and an empty line still returns
  // true.
  if (c == EOF) return false;
  for (; c != EOF; c = get()) {
    if (c == '\n') {
      ended_ = true;
      break;
    }
    head += static_cast<char>(c);
    ++length_;
    // Looking one byte ahead lets a line of exactly 65536 bytes report no more.
    if (head.size() == kHeld) {
      // Is there more than a line end?
      c = get();
      if (c == '\n') {
        ended_ = true;
      } else if (c != EOF) {
        if (file_ != nullptr)
          std::ungetc(c, file_);
        else
          --at_;
        in_line_ = true;
      }
      break;
    }
  }
  more = in_line_;
  return true;
}

std::string_view ScriptInput::rest(size_t n) {
  // Reuses the buffer, so the view returned earlier is no longer valid.
  chunk_.clear();
  while (in_line_ && chunk_.size() < n) {
    const int c = get();
    if (c == EOF || c == '\n') {
      ended_ = c == '\n';
      in_line_ = false;
      break;
    }
    chunk_ += static_cast<char>(c);
    ++length_;
  }
  return chunk_;
}

bool ScriptInput::skip_rest() {
  bool blank = true;
  for (std::string_view r = rest(4096); !r.empty(); r = rest(4096))
    for (const char ch : r) blank = blank && (ch == ' ' || ch == '\t' || ch == '\r');
  return blank;
}

}  // namespace host
