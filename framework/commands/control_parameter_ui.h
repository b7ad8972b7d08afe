// The controls' lookups and edits on their UI parameters now live with the parameters, where the
// operators share them.
#pragma once

#include "framework/parameters/parameter_values.h"
