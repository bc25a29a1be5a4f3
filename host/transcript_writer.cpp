#include "host/transcript_writer.h"

namespace host {

namespace {
// A line as a message shows it: no line end, no trailing blanks.
std::string shown_line(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
    line.pop_back();
  return line;
}
}  // namespace

TranscriptWriter::TranscriptWriter(const std::string& path) {
  if (!path.empty()) file_ = std::make_unique<LineFile>(path, "transcript");
}

void TranscriptWriter::take(std::string_view bytes) {
  if (file_) file_->write(bytes);
  size_ += bytes.size();
  digest_ = fnv1a(digest_, bytes);
  // Only the end of a very long line matters for the message.
  line_.append(bytes);
  if (line_.size() > 1024) line_.erase(0, line_.size() - 1024);
  if (line_.empty() || line_.back() != '\n') return;
  if (std::string l = shown_line(std::move(line_)); !l.empty()) {
    last_.push_back(std::move(l));
    if (last_.size() > kKept) last_.pop_front();
  }
  line_.clear();
}

std::vector<std::string> TranscriptWriter::last_lines(size_t n) const {
  std::vector<std::string> lines(last_.begin(), last_.end());
  if (std::string l = shown_line(line_); !l.empty()) lines.push_back(std::move(l));
  if (lines.size() > n) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(n));
  return lines;
}

std::string as_shown(std::string_view line) {
  std::string out;
  size_t col = 0;
  const auto put = [&](char c) {
    if (out.size() <= col) out.resize(col + 1, ' ');
    out[col++] = c;
  };
  for (size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == 0x1B) {
      // ESC [ params letter: a move forward (C) moves the cursor on; any other is
      // left out, as a console with a driver for them shows none of its bytes.
      size_t j = i + 1;
      if (j < line.size() && line[j] == '[') {
        size_t n = 0;
        for (++j; j < line.size() && ((line[j] >= '0' && line[j] <= '9') || line[j] == ';'); ++j)
          if (line[j] != ';' && n < 1000) n = n * 10 + static_cast<size_t>(line[j] - '0');
        if (j < line.size() && line[j] == 'C') col += n == 0 ? 1 : n;
        i = j;
      }
      continue;
    }
    if (c == '\b') {
      if (col > 0) --col;
    } else if (c == '\r') {
      col = 0;
    } else if (c == '\t') {
      col = (col / 8 + 1) * 8;
    } else if (c >= 0x20 && c != 0x7F) {
      put(static_cast<char>(c));
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::vector<std::string> TranscriptWriter::shown_lines(size_t n) const {
  std::vector<std::string> lines;
  for (const std::string& l : last_lines(kKept + 1))
    if (std::string shown = as_shown(l); !shown.empty()) lines.push_back(std::move(shown));
  if (lines.size() > n) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(n));
  return lines;
}

void TranscriptWriter::finish() {
  if (file_) file_->close();
}

}  // namespace host
