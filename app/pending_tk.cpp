// Stand-in bodies for the window methods that other areas are still building, so
// the program links and runs meanwhile. Each area deletes its own block as it
// provides the real methods in its own files.
#include "app/dornel_app.h"

namespace karvel {



}  // namespace karvel
