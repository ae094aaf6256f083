// Beside the protocol core, which must not see the program's entry: this file must not compile.
#include "app/options.h"
#include "exchange/packet.h"
