// Helpers of the host tests: a scratch folder, files, PNG decoding, scripted runs.
#pragma once

#if __has_include(<png.h>)  // not in the WebAssembly build, whose suites read no PNG files
#include <png.h>
#endif
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/run.h"

namespace host_test {

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "mapx-host-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t ppu_x = 0, ppu_y = 0;  // pHYs
  int unit = -1;
  bool operator==(const Png&) const = default;
};

#if __has_include(<png.h>)
// Decodes an RGB PNG; an empty result when the file is no readable PNG.
inline Png read_png(const std::string& path) {
  Png p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return Png{};
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  // The pHYs chunk, found by walking the chunks.
  const std::string d = read_file(path);
  auto be32 = [&](size_t i) {
    return (uint32_t{static_cast<uint8_t>(d[i])} << 24) |
           (uint32_t{static_cast<uint8_t>(d[i + 1])} << 16) |
           (uint32_t{static_cast<uint8_t>(d[i + 2])} << 8) |
           uint32_t{static_cast<uint8_t>(d[i + 3])};
  };
  for (size_t i = 8; i + 8 <= d.size();) {
    const uint32_t n = be32(i);
    if (d.compare(i + 4, 4, "pHYs") == 0 && n == 9 && i + 17 <= d.size()) {
      p.ppu_x = be32(i + 8);
      p.ppu_y = be32(i + 12);
      p.unit = static_cast<uint8_t>(d[i + 16]);
    }
    i += 12 + n;
  }
  return p;
}
#endif

struct RunResult {
  int status = -1;
  std::string transcript;
};

// Runs `program` headless on a fresh machine from the script text, in which "@/"
// stands for the scratch folder.
inline RunResult run_script(const TempDir& dir, std::string script, const host::Program& program,
                            pcv::Adapter adapter = pcv::Adapter::vga) {
  for (size_t at = script.find("@/"); at != std::string::npos; at = script.find("@/", at))
    script.replace(at, 2, dir.path().string() + "/");
  host::Options o;
  o.config.adapter = adapter;
  o.headless_script = dir.file("script.txt");
  o.transcript_path = dir.file("transcript.txt");
  write_file(o.headless_script, script);
  RunResult r;
  r.status = host::run(o, program);
  r.transcript = read_file(o.transcript_path);
  return r;
}

}  // namespace host_test
