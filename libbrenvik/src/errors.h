// The library's last error text. Every failing operation sets it through fail(); BvError reads it.
// The text is owned here and stays valid until the next failure.
#pragma once

#include <string>

namespace bv {

void setLastError(std::string text);
const char *lastError();

}  // namespace bv
