// The frame-hook stage. Hook modules and the custom hook are still to be written.
#include "Transcoder.h"

void TCustomTranscoder::ReleaseFrameHooks()
{
}
