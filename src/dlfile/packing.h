#pragma once
// The packed container, the packer and the unpacker (src/packing) with the header
// checksum, for the files that still take them from one place.

#include "dlfile/header_checksum.h"
#include "packing/container.h"
#include "packing/packer.h"
#include "packing/unpacker.h"
