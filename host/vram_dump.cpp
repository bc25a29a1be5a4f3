/*
 * Appends the memory of each adapter present to one buffer, which write_vram writes to a file in
 * one piece and then commits.
 */
#include "host/vram_dump.h"

#include "host/output_file.h"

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
  OutputFile file(path);
  file.write(bytes.data(), bytes.size());
  file.commit();
}

}  // namespace host
