#include "host/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace host {

std::string follow_links(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path p(path);
  for (int depth = 0; depth < 40; ++depth) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec)) || ec) break;
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p.string();
}

int open_output(const std::string& path, int flags, unsigned mode) {
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK, static_cast<mode_t>(mode));
  struct stat st{};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::string open_reason(int error) {
  if (error == ENXIO) return "no program reads this pipe (start its reader first)";
  return std::strerror(error);
}

namespace {

// A file as the session would write it: its device and inode when it is there, else
// the place it would be made at.
struct Place {
  std::string what;  // for the message: "the record (rec.txt)"
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  std::string made_at;
};

// Empty for a device, which outputs may share.
std::optional<Place> place(const std::string& what, const std::string& path) {
  Place p;
  p.what = what + " (" + path + ")";
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return std::nullopt;
    p.exists = true;
    p.dev = st.st_dev;
    p.ino = st.st_ino;
    return p;
  }
  std::error_code ec;
  const std::filesystem::path real =
      std::filesystem::weakly_canonical(std::filesystem::absolute(follow_links(path), ec), ec);
  p.made_at = ec ? path : real.string();
  return p;
}

bool same(const Place& a, const Place& b) {
  if (a.exists != b.exists) return false;
  return a.exists ? a.dev == b.dev && a.ino == b.ino : a.made_at == b.made_at;
}

[[noreturn]] void clash(const Place& output, const Place& kept) {
  throw ScriptError(output.what + " would overwrite " + kept.what + ": give it another file");
}

}  // namespace

CommandCheck output_check(const Options& options, const std::string& script_path,
                          const std::string& script_name) {
  std::vector<Place> kept;  // the script, then the session's own outputs
  const std::pair<const char*, const std::string*> files[] = {
      {"the script", &script_path},
      {"the record", &options.record_path},
      {"the transcript", &options.transcript_path}};
  for (const auto& [what, path] : files) {
    if (path->empty()) continue;
    const std::optional<Place> p = place(what, *path);
    if (!p) continue;
    for (const Place& k : kept)
      if (same(*p, k)) clash(*p, k);
    kept.push_back(*p);
  }
  // A script's pictures and dumps may be written again and again, but never over the
  // files above.
  return [kept, file = script_name.empty() ? script_path : script_name](const Command& c) {
    if (c.op != Command::Op::shot && c.op != Command::Op::vram) return;
    const std::string what = shown_text(file) + ":" + std::to_string(c.line) + ": " +
                             (c.op == Command::Op::shot ? "shot" : "vram");
    const std::optional<Place> p = place(what, c.path);
    if (!p) return;
    for (const Place& k : kept)
      if (same(*p, k)) clash(*p, k);
  };
}

void check_outputs(const Options& options, const std::string& script_path,
                   const std::optional<Script>& script) {
  // Messages name the script as it calls itself.
  const CommandCheck check = output_check(options, script_path, script ? script->file : "");
  if (!script) return;
  // (A script checked as it was read holds no commands: they were checked then.)
  for (const Command& c : script->commands) check(c);
}

}  // namespace host
