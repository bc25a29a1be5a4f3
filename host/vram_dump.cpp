#include "host/vram_dump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace host {

std::vector<uint8_t> vram_bytes(const pcv::Machine& m) {
  std::vector<uint8_t> out;
  m.for_each_card([&](const auto& card) {
    if (card.present()) card.dump(out);
  });
  return out;
}

void write_vram(const std::string& path, const pcv::Machine& m) {
  const std::vector<uint8_t> bytes = vram_bytes(m);
  std::FILE* fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) throw std::runtime_error(path + ": " + std::strerror(errno));
  const bool written =
      bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
  const bool closed = std::fclose(fp) == 0;
  if (!written || !closed) {
    std::remove(path.c_str());
    throw std::runtime_error(path + ": write failed");
  }
}

}  // namespace host
