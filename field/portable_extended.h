#pragma once
// The 80-bit extended arithmetic in plain integers: each operation is the
// exact result rounded once to a 64-bit significand, to nearest even, over
// the x87's exponent range with its subnormals, and with the x87's zeros,
// infinities and NaNs. It needs no hardware extended type and no library, so
// it runs anywhere (ARM, WebAssembly); on an x87 machine the tests hold it to
// the hardware.

#include "field/extended_parts.h"

namespace field {

ExtParts PortableAdd(const ExtParts& a, const ExtParts& b);  // a + b, rounded to nearest even
ExtParts PortableSub(const ExtParts& a, const ExtParts& b);  // a - b, rounded to nearest even
ExtParts PortableMul(const ExtParts& a, const ExtParts& b);  // a x b, rounded to nearest even
ExtParts PortableDiv(const ExtParts& a, const ExtParts& b);  // a / b, rounded to nearest even
ExtParts PortableSqrt(const ExtParts& a);                    // square root, rounded to nearest even

}  // namespace field
