#include "host/vram_dump.h"

#include "host/output_file.h"

namespace host {

std::vector<uint8_t> vram_bytes(const pcv::Machine& m) {
  std::vector<uint8_t> out;
  out.reserve(4 * pcv::EgaVga::kPlaneSize + m.mono.vram.size() + m.cga.vram.size());
  if (m.ega.present()) {
    for (int p = 0; p < 4; ++p)
      for (uint32_t off = 0; off < pcv::EgaVga::kPlaneSize; ++off)
        out.push_back(m.ega.plane(p, off));
  }
  if (m.mono.present()) {
    const size_t size = m.mono.hercules() ? m.mono.vram.size() : 0x1000;
    out.insert(out.end(), m.mono.vram.begin(),
               m.mono.vram.begin() + static_cast<std::ptrdiff_t>(size));
  }
  if (m.cga.present()) out.insert(out.end(), m.cga.vram.begin(), m.cga.vram.end());
  return out;
}

void write_vram(const std::string& path, const pcv::Machine& m) {
  const std::vector<uint8_t> bytes = vram_bytes(m);
  OutputFile file(path);
  file.write(bytes.data(), bytes.size());
  file.commit();
}

}  // namespace host
