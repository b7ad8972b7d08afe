// Forwards to the host archive interface of kernel/base/typed_archive.h.
#pragma once

// The host archive interface lives with the geometry base; one definition serves both layers.
#include "kernel/base/typed_archive.h"
