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

void TranscriptWriter::finish() {
  if (file_) file_->close();
}

}  // namespace host
