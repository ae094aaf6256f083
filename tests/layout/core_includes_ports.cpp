// Beside the protocol core, which sees its own headers and the ports: this file compiles.
#include "exchange/packet.h"
#include "ports/serial_link.h"
