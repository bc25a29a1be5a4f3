// MAPEXP.COM: the explorer as a DOS program. The entry stub calls this.
#include "explorer/menu.h"

extern "C" int dos_main() { return explorer::main(); }
