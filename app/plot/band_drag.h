#pragma once
// Shaping the bands with the mouse: the hit test of a press on a band's rectangle, one
// drag step per mouse move (limits in pixels, pixels back to band values, the strips to
// repaint), and the end of a drag. The window reports the mouse here in client pixels.

class DesignCycle;

enum class MouseButton { Left, Right };

// A press at (x, y). The left button with Ctrl counts as the right button. A press on a
// band handle starts a drag and marks the results stale; elsewhere nothing happens.
void pressOnPlot(DesignCycle& cycle, int x, int y, MouseButton button, bool ctrl);

// The mouse moved to (x, y) while a button is held: one drag step when a drag is active.
// With Shift the adjacent band's edge moves along.
void moveOnPlot(DesignCycle& cycle, int x, int y, bool shift);

// A button was released: ends an active drag, with a design pass when auto-compute is on
// and the requested size is one the program designs (ProgramTraits::leastSize).
void releaseOnPlot(DesignCycle& cycle);
