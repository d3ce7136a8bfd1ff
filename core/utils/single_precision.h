#pragma once
// Included by sources whose float arithmetic must round to float after every operation,
// as written: the difficulty clamp, the stage earnings and the upgrade curves, where one
// ulp decides a whole coin (0.3 + 1.1 x 7 pays 8 in float, 9 when the sum is kept wider). Refuses at compile
// time what would widen or loosen it: excess precision (x87 without SSE, FLT_EVAL_METHOD
// other than 0) and fast-math. Fusing a product into a sum (FMA) cannot be seen here: the
// build compiles these sources with -ffp-contract=off (HEIST_SINGLE_PRECISION_SOURCES in
// the top CMakeLists.txt), and the earnings tests pin a case that fusing changes
// (0.1 + 1.1 x 9: 11 as written, 10 fused).

#include <cfloat>

static_assert(FLT_EVAL_METHOD == 0,
              "float expressions must be evaluated in float: build with SSE maths, not x87 excess precision");
#ifdef __FAST_MATH__
#error "these sources need exact IEEE float rounding: build them without -ffast-math"
#endif
