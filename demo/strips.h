#pragma once
// Flat pieces a few pixels high: gauges, chains, ropes, arrows, spikes, fences, ledges.

#include "demo/canvas.h"
#include "demo/rng.h"

namespace demo {

enum class StripKind { Gauge, Chain, Rope, Arrow, Spikes, Fence, Ledge };

void drawStrip(Canvas& canvas, StripKind kind, Rng& rng);

}  // namespace demo
