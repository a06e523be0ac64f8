#pragma once

#include "core/failure.h"

#include <QString>

namespace mirelo::youtube {

// "Cette vidéo n’existe pas ou a été supprimée.", of kind unavailable: YouTube knows no video
// of that id (an empty answer, an error status without any detail).
Failure unknownVideo();

// "Cette chaîne n’existe pas.", of kind unavailable.
Failure unknownChannel();

// The failure a refusal to play a video stands for, from the playability `status` and the
// English `reason` YouTube gave: its own French message, of kind unavailable (private, removed,
// blocked in the country, for adults, for members, a live not started, a closed account), of
// kind request limit for a bot check, of kind other for a reason not known here. The English
// text goes to the log only.
Failure videoRefusal(const QString& status, const QString& reason);

// The failure an error alert of YouTube stands for (a closed or missing channel, or a refusal
// not known here, of kind other). The English text goes to the log only.
Failure alertRefusal(const QString& text);

} // namespace mirelo::youtube
