#pragma once

// Telling assistive technology of something that happened where nothing takes the keyboard (a
// preview that ended in the preview area): a screen reader reads the text out as it reads a
// desktop notification, and finds it in the window's accessible tree afterwards.

#include <string>

namespace kit {

class Window;

// The text is read once now; each call replaces the one before.
void announce(Window& window, const std::string& text);

}  // namespace kit
