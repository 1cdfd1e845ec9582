// The three built-in pictures of the transition preview and the cycle through them.
#pragma once

class CNativeSurface;

// Advances the process-wide picture cycle (never reset) and answers the picture it now names:
// from the start of the program 154, 156, 155, 154, ...
int NextDemoPicture();
// The cycle's counter (0, 1 or 2; 0 at the start of the program).
int DemoPictureCounter();

// Decodes the built-in picture and draws it into the buffer when it has exactly the buffer's
// size; false (the buffer unchanged) otherwise. A fault of the decoder passes to the caller.
bool DrawDemoPicture(int pictureId, CNativeSurface& buffer);
