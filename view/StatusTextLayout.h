#pragma once
// The view's status text fitted to the width it is shown in. Plain C++: measured through
// the drawing surface, so the window and the command line's plot break it alike.

#include <string>

class CDC;

// The text's lines as they fit into width device pixels in the surface's selected font,
// joined by "\n". A line that fits stays as it is. One that does not is broken between its
// quantities (before "Voltage=", "Current=", "Impedance=", each line but the last ending in
// its ","), never inside a number and its unit; a piece still wider than width (a title, or
// a window narrower than one quantity) ends in "..." where it is cut, so nothing is lost
// without a sign.
std::string FitStatusText(CDC* pDC, const std::string& text, int width);
