#pragma once

namespace mirelo::win32 {

// A program of the Windows GUI subsystem starts without a console. Attaches to the console of
// the process that started it (a terminal), or opens a new one when there is none and a debugger
// is present, and sends to it the standard streams that lead nowhere. Streams redirected to a
// file or a pipe are kept.
void attachToConsole();

} // namespace mirelo::win32
