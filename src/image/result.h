// The builder's result type moved to pe/pe_result.h, the lowest layer; this forward stays only
// while work begun before the move still includes it here.
#pragma once

#include "pe/pe_result.h"
