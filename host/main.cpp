#include <cstdio>

int main() {
  std::puts("map-explorer: host not built yet");
  return 0;
}
