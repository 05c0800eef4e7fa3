#pragma once

// The layer shell's generated header names an argument "namespace", which C++ reserves.
#define namespace namespace_
#include <wlr-layer-shell-unstable-v1-client-protocol.h>
#undef namespace
