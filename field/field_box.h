#pragma once
// The field on the screen, edges included: the workbench paints it, and the
// tracer plots the points strictly inside it and ends a trace beyond it.

namespace field {

inline constexpr int kFieldLeft = 20, kFieldRight = 620, kFieldTop = 40, kFieldBottom = 400;

}  // namespace field
