#include "ui/windows/CloseSelectWindow.h"

// Everything lives in the header; this file keeps the class's place in the library.
