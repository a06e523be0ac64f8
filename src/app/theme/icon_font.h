#pragma once

namespace mirelo {

// Adds the Material icon font that ships inside the application to the font database, so that
// icons never depend on the fonts installed on the machine. Gives the font's id, or -1 when the
// font could not be read. May be called from any thread.
int registerIconFont();

} // namespace mirelo
