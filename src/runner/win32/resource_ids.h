#pragma once

// The application icon's group in mirelo.exe, the icon Explorer and the taskbar show.
#define MIRELO_ICON_GROUP 101
