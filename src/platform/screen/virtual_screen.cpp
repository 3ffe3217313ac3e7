#include "platform/screen/virtual_screen.h"

namespace skelmar::screen {

VirtualScreen& Vs() {
  static VirtualScreen vs;
  return vs;
}

}  // namespace skelmar::screen
